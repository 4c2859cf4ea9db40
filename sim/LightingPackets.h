#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The lighting data a simulated controller takes, read from the wire as a controller reads
// it: E1.31 (sACN) data packets on UDP 5568 and Art-Net ArtDmx on UDP 6454. The simulator
// writes these readers (and its own sACN source's packets) itself, so the program's encoders
// are checked against an independent reading of the same layouts.
namespace glintra::sim {

inline constexpr uint16_t kSacnPort = 5568;
inline constexpr uint16_t kArtNetPort = 6454;

// E1.31 data packet: root layer (ACN packet identifier, CID), framing layer (source name,
// priority, sequence, options, universe) and DMP layer (start code and up to 512 slots).
inline constexpr std::size_t kSacnHeaderLength = 126;  // up to and including the start code
inline constexpr std::size_t kSacnMaxLength = kSacnHeaderLength + 512;
inline constexpr std::size_t kSacnRootLayerAt = 16;
inline constexpr std::size_t kSacnFramingLayerAt = 38;
inline constexpr std::size_t kSacnDmpLayerAt = 115;
inline constexpr std::size_t kSacnSourceNameLength = 64;
inline constexpr uint8_t kSacnMaxPriority = 200;
inline constexpr uint16_t kSacnMaxUniverse = 63999;
inline constexpr uint8_t kSacnOptionPreview = 0x80;
inline constexpr uint8_t kSacnOptionTerminated = 0x40;

using Cid = std::array<uint8_t, 16>;

struct SacnFrame {
    Cid cid{};
    std::string sourceName;  // the bytes up to the first zero, all 64 without one (UTF-8 as sent)
    uint8_t priority = 0;
    uint8_t sequence = 0;
    uint8_t options = 0;
    uint16_t universe = 0;
    uint8_t startCode = 0;
    std::span<const uint8_t> levels;  // into the datagram

    bool terminated() const { return (options & kSacnOptionTerminated) != 0; }
    bool preview() const { return (options & kSacnOptionPreview) != 0; }
};

// A packet read, or why a receiver discards it.
template <typename Frame>
struct PacketRead {
    bool ok = false;
    Frame frame;
    std::string why;
};

// Reads an E1.31 data packet. Discarded: a wrong preamble, post-amble or packet identifier,
// a flags/length field that is not 0x7 or does not match the datagram, a vector that is not
// the data packet's at any layer, a DMP layer other than 0xa1 / address 0 / increment 1, a
// property count of 0 or above 513, a priority above 200, a universe outside 1 to 63999.
PacketRead<SacnFrame> readSacnData(std::span<const uint8_t> datagram);

// The datagram of an E1.31 data packet with these fields (start code 0), as the simulator's
// own source sends it. `levels` is cut at 512; the name at 63 bytes.
std::vector<uint8_t> sacnDataPacket(const Cid& cid, const std::string& sourceName,
                                    uint8_t priority, uint8_t sequence, uint8_t options,
                                    uint16_t universe, std::span<const uint8_t> levels);

// Art-Net ArtDmx: "Art-Net" and a zero byte, opcode 0x5000 (low byte first), protocol version
// (14 or later, high byte first), sequence, physical port, the 15-bit port address (SubUni
// byte then Net byte) and the data length (high byte first), 2 to 512.
inline constexpr std::size_t kArtDmxHeaderLength = 18;
inline constexpr uint16_t kArtDmxOpcode = 0x5000;
inline constexpr uint16_t kArtNetProtocolVersion = 14;

struct ArtDmxFrame {
    uint8_t sequence = 0;  // 0: the sender does not number its frames
    uint8_t physical = 0;
    uint16_t portAddress = 0;  // Net (7 bits) << 8 | Sub-Net << 4 | Universe
    std::span<const uint8_t> levels;
};

// Reads an ArtDmx packet. Discarded: a wrong ID, another opcode, a protocol version below 14,
// a Net byte with its top bit set, a length outside 1 to 512 or beyond the datagram. An odd
// length is taken (the standard asks senders for an even one; receivers are lenient).
PacketRead<ArtDmxFrame> readArtDmx(std::span<const uint8_t> datagram);

// The CID as text: 8-4-4-4-12 hexadecimal digits.
std::string cidText(const Cid& cid);

// 239.255.hi.lo: the multicast group of an sACN universe.
std::array<uint8_t, 4> sacnGroupOf(uint16_t universe);

}  // namespace glintra::sim
