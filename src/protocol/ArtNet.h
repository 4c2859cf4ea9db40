#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Art-Net 4: the ArtDmx packet that carries one port address's slots, and the ArtPoll /
// ArtPollReply pair by which nodes make themselves known. Every packet starts with "Art-Net\0"
// and an opcode sent low byte first; most other words are high byte first (the exceptions are
// named where they occur).
namespace glintra::artnet {

inline constexpr uint16_t kPort = 6454;
inline constexpr uint16_t kProtocolVersion = 14;
inline constexpr uint16_t kOpPoll = 0x2000;
inline constexpr uint16_t kOpPollReply = 0x2100;
inline constexpr uint16_t kOpDmx = 0x5000;
inline constexpr uint16_t kMaxPortAddress = 0x7FFF;  // 15 bits: Net (7), Sub-Net (4), Universe (4)
inline constexpr std::size_t kMinDmxLength = 2;
inline constexpr std::size_t kMaxDmxLength = 512;

inline constexpr std::size_t kIdLength = 8;
inline constexpr std::size_t kOpcodeOffset = 8;
inline constexpr std::size_t kDmxSequenceOffset = 12;
inline constexpr std::size_t kDmxSubUniOffset = 14;
inline constexpr std::size_t kDmxNetOffset = 15;
inline constexpr std::size_t kDmxLengthOffset = 16;
inline constexpr std::size_t kDmxHeaderLength = 18;  // everything before the first slot
inline constexpr std::size_t kPollLength = 14;
inline constexpr std::size_t kPollReplyLength = 239;  // as sent by Art-Net 4 nodes
// Replies have grown over the protocol's versions; a receiver accepts 198 bytes or more and
// takes the missing fields as zero.
inline constexpr std::size_t kPollReplyMinLength = 198;
inline constexpr std::size_t kPorts = 4;
static_assert(kDmxHeaderLength == 18 && kPollLength == 14 && kPollReplyLength == 239);

// ArtPollReply port type bit: the port outputs data from the network.
inline constexpr uint8_t kPortTypeOutput = 0x80;

struct Dmx {
    uint8_t sequence = 0;  // 0: the sender does not number its packets
    uint8_t physical = 0;
    uint16_t portAddress = 0;
    std::vector<uint8_t> data;

    bool operator==(const Dmx&) const = default;
};

// The sequence number after `sequence`: 1 to 255 and round again, as 0 tells the node that the
// sender does not number its packets.
uint8_t nextSequence(uint8_t sequence);

// The ArtDmx datagram, or nothing when the port address is above 32767, there are more than
// 512 slots or none. An odd number of slots is padded with one zero slot, as the length must
// be even.
std::vector<uint8_t> encodeDmx(const Dmx& dmx);

// An ArtDmx, or nothing when the ID, opcode, protocol version (14 or later) or length (even,
// 2-512, no more than the datagram holds) fails. Bytes after the slots are ignored.
std::optional<Dmx> decodeDmx(std::span<const uint8_t> datagram);

// The 14-byte ArtPoll a controller sends to find nodes: flags 0 (reply to polls only) and
// the lowest diagnostics priority.
std::vector<uint8_t> encodePoll();

// True for an ArtPoll of this or a later protocol version; 12 bytes (up to the version) are
// enough, as polls of earlier versions end there.
bool isPoll(std::span<const uint8_t> datagram);

// What a monitor shows of a node's reply.
struct PollReply {
    std::array<uint8_t, 4> address{};
    uint16_t udpPort = kPort;  // sent low byte first
    uint16_t firmwareVersion = 0;
    uint8_t netSwitch = 0;  // port address bits 14-8 (7 bits)
    uint8_t subSwitch = 0;  // port address bits 7-4 (low nibble)
    uint16_t oem = 0;
    std::string shortName;   // up to 17 bytes as sent, NUL padding removed
    std::string longName;    // up to 63
    std::string nodeReport;  // up to 63
    uint16_t numPorts = 0;
    std::array<uint8_t, kPorts> portTypes{};
    std::array<uint8_t, kPorts> swIn{};
    std::array<uint8_t, kPorts> swOut{};
    uint8_t style = 0;
    std::array<uint8_t, 6> mac{};
    uint8_t bindIndex = 0;

    bool operator==(const PollReply&) const = default;

    // The 15-bit port address output port `port` (0-3) listens to.
    uint16_t outputPortAddress(std::size_t port) const;
    // The port addresses of the ports marked as outputs (port type bit 7), at most
    // min(numPorts, 4) of them.
    std::vector<uint16_t> outputPortAddresses() const;
};

// The 239-byte reply; names longer than their fields are cut to leave a NUL.
std::vector<uint8_t> encodePollReply(const PollReply& reply);

// A reply, or nothing when the ID, opcode or minimum length (198) fails. Fields the datagram
// ends before are zero.
std::optional<PollReply> decodePollReply(std::span<const uint8_t> datagram);

}  // namespace glintra::artnet
