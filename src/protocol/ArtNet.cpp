/*
 * Builds and parses three Art-Net packets: ArtDmx, ArtPoll and ArtPollReply. Encoders append
 * fields through ByteWriter in wire order after a common header of ID and low-byte-first opcode.
 * Decoders read the same layout with ByteReader, which yields zeros once it runs past the end, so
 * each decoder reads a stretch of fields and checks ok() once before trusting them. The reply
 * decoder reads its fixed part in sequence, then reaches the trailing fields with fresh readers at
 * fixed offsets, so a short reply leaves those fields zero.
 */
#include "protocol/ArtNet.h"

#include <algorithm>
#include <string_view>

#include "protocol/ByteReader.h"
#include "protocol/ByteWriter.h"

namespace glintra::artnet {

namespace {

constexpr std::array<uint8_t, kIdLength> kId = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
constexpr uint8_t kPollFlags = 0x00;
constexpr uint8_t kPollDiagPriority = 0x10;  // DpLow
constexpr std::size_t kShortNameLength = 18;
constexpr std::size_t kLongNameLength = 64;
constexpr std::size_t kNodeReportLength = 64;
// Offsets in ArtPollReply of the fields after the port switches.
constexpr std::size_t kReplyAddressOffset = 10;
constexpr std::size_t kReplyShortNameOffset = 26;
constexpr std::size_t kReplyNumPortsOffset = 172;
constexpr std::size_t kReplySwOutOffset = 190;
constexpr std::size_t kReplyStyleOffset = 200;
constexpr std::size_t kReplyMacOffset = 201;
constexpr std::size_t kReplyBindIndexOffset = 211;

// These asserts tie each fixed offset to the sizes of the fields before it, so changing one
// constant without the others stops the build instead of shifting the wire layout.
static_assert(kDmxHeaderLength == kDmxLengthOffset + 2);
static_assert(kReplyAddressOffset == kOpcodeOffset + 2);
static_assert(kPollLength == kOpcodeOffset + 2 + 2 + 2);
static_assert(kReplyNumPortsOffset ==
              kReplyShortNameOffset + kShortNameLength + kLongNameLength + kNodeReportLength);
static_assert(kReplySwOutOffset == kReplyNumPortsOffset + 2 + 4 * kPorts);
static_assert(kReplyStyleOffset == kReplySwOutOffset + kPorts + 3 + 3);
static_assert(kReplyBindIndexOffset == kReplyMacOffset + 6 + 4);

// The ID and the opcode, which travels low byte first.
void writeHeader(ByteWriter& out, uint16_t opcode) {
    out.bytes(kId);
    out.u8(static_cast<uint8_t>(opcode & 0xFF));
    out.u8(static_cast<uint8_t>(opcode >> 8));
}

// All ten header bytes are read before the test, so a short datagram fails through in.ok() rather
// than a partial comparison. For ArtDmx (0x5000) the opcode bytes must be 0x00 then 0x50.
bool readHeader(ByteReader& in, uint16_t opcode) {
    std::array<uint8_t, kIdLength> id{};
    in.bytes(id);
    const uint8_t low = in.u8();
    const uint8_t high = in.u8();
    return in.ok() && id == kId && low == (opcode & 0xFF) && high == (opcode >> 8);
}

// A fixed-length text field: as many bytes as fit with a closing NUL, then NUL padding.
void writeText(ByteWriter& out, std::string_view text, std::size_t field) {
    // At least one NUL is always left: 20 characters in an 18-byte field send 17 characters and
    // one zero, while "abc" sends 3 characters and 15 zeros.
    const std::size_t length = std::min(text.size(), field - 1);
    for (std::size_t i = 0; i < length; ++i) out.u8(static_cast<uint8_t>(text[i]));
    out.zeros(field - length);
}

std::string readText(ByteReader& in, std::size_t field) {
    // On a short datagram the view is empty, so the name is empty; a field with no NUL yields all
    // of its bytes.
    const auto bytes = in.view(field);
    return {bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0})};
}

}  // namespace

uint8_t nextSequence(uint8_t sequence) {
    // 254 gives 255, 255 wraps to 1, and 0 gives 1, so the result is never 0.
    return sequence == 255 ? 1 : static_cast<uint8_t>(sequence + 1);
}

std::vector<uint8_t> encodeDmx(const Dmx& dmx) {
    if (dmx.portAddress > kMaxPortAddress || dmx.data.empty() || dmx.data.size() > kMaxDmxLength) {
        return {};
    }
    // Odd counts round up: 3 slots give a length of 4, and the zeros call below adds one zero
    // slot.
    const std::size_t length = dmx.data.size() + dmx.data.size() % 2;
    ByteWriter out;
    writeHeader(out, kOpDmx);
    out.u16(kProtocolVersion);
    out.u8(dmx.sequence);
    out.u8(dmx.physical);
    // A port address of 0x1234 goes as 0x34 then 0x12.
    out.u8(static_cast<uint8_t>(dmx.portAddress & 0xFF));  // SubUni
    out.u8(static_cast<uint8_t>(dmx.portAddress >> 8));    // Net
    out.u16(static_cast<uint16_t>(length));
    out.bytes(dmx.data);
    out.zeros(length - dmx.data.size());
    return out.take();
}

std::optional<Dmx> decodeDmx(std::span<const uint8_t> datagram) {
    ByteReader in(datagram);
    if (!readHeader(in, kOpDmx)) return std::nullopt;
    const uint16_t version = in.u16();
    Dmx dmx;
    dmx.sequence = in.u8();
    dmx.physical = in.u8();
    const uint8_t subUni = in.u8();
    const uint8_t net = in.u8();
    const uint16_t length = in.u16();
    // A Net above 0x7F would make a port address wider than 15 bits. The length is checked before
    // the view, so an odd or oversized length is rejected even when the datagram holds that many
    // bytes.
    if (!in.ok() || version < kProtocolVersion || net > (kMaxPortAddress >> 8) ||
        length < kMinDmxLength || length > kMaxDmxLength || length % 2 != 0) {
        return std::nullopt;
    }
    const auto data = in.view(length);
    if (!in.ok()) return std::nullopt;
    dmx.portAddress = static_cast<uint16_t>((net << 8) | subUni);
    dmx.data.assign(data.begin(), data.end());
    return dmx;
}

std::vector<uint8_t> encodePoll() {
    ByteWriter out;
    writeHeader(out, kOpPoll);
    out.u16(kProtocolVersion);
    out.u8(kPollFlags);
    out.u8(kPollDiagPriority);
    return out.take();
}

bool isPoll(std::span<const uint8_t> datagram) {
    ByteReader in(datagram);
    const bool header = readHeader(in, kOpPoll);
    const uint16_t version = in.u16();
    return header && in.ok() && version >= kProtocolVersion;
}

uint16_t PollReply::outputPortAddress(std::size_t port) const {
    // A port beyond the four reads universe 0 instead of indexing past swOut. Example: netSwitch
    // 1, subSwitch 2 and swOut 3 give 0x0123 (291), with bits above each field's width masked off.
    const uint8_t universe = port < kPorts ? swOut[port] : 0;
    return static_cast<uint16_t>(((netSwitch & 0x7F) << 8) | ((subSwitch & 0x0F) << 4) |
                                 (universe & 0x0F));
}

std::vector<uint16_t> PollReply::outputPortAddresses() const {
    std::vector<uint16_t> addresses;
    // numPorts comes from the wire and may exceed four, so it is clamped before indexing
    // portTypes.
    const std::size_t ports = std::min<std::size_t>(numPorts, kPorts);
    for (std::size_t port = 0; port < ports; ++port) {
        if (portTypes[port] & kPortTypeOutput) addresses.push_back(outputPortAddress(port));
    }
    return addresses;
}

std::vector<uint8_t> encodePollReply(const PollReply& reply) {
    ByteWriter out;
    writeHeader(out, kOpPollReply);
    out.bytes(reply.address);
    out.u8(static_cast<uint8_t>(reply.udpPort & 0xFF));  // low byte first
    out.u8(static_cast<uint8_t>(reply.udpPort >> 8));
    out.u16(reply.firmwareVersion);
    out.u8(reply.netSwitch);
    out.u8(reply.subSwitch);
    out.u16(reply.oem);
    out.u8(0);     // UBEA version
    out.u8(0);     // Status1
    out.zeros(2);  // ESTA manufacturer
    writeText(out, reply.shortName, kShortNameLength);
    writeText(out, reply.longName, kLongNameLength);
    writeText(out, reply.nodeReport, kNodeReportLength);
    out.u16(reply.numPorts);
    out.bytes(reply.portTypes);
    out.zeros(kPorts);  // GoodInput
    out.zeros(kPorts);  // GoodOutputA
    out.bytes(reply.swIn);
    out.bytes(reply.swOut);
    out.zeros(3);  // AcnPriority, SwMacro, SwRemote
    out.zeros(3);  // spare
    out.u8(reply.style);
    out.bytes(reply.mac);
    out.bytes(reply.address);  // BindIp: a node that is its own root
    out.u8(reply.bindIndex);
    // The writer stands at 212 bytes after the bind index, so this adds 27 zeros to reach 239.
    out.zeros(kPollReplyLength - out.size());  // Status2 onwards
    return out.take();
}

std::optional<PollReply> decodePollReply(std::span<const uint8_t> datagram) {
    // The 198-byte minimum covers every field read in sequence below, which ends at byte 194.
    if (datagram.size() < kPollReplyMinLength) return std::nullopt;
    ByteReader in(datagram);
    if (!readHeader(in, kOpPollReply)) return std::nullopt;
    PollReply reply;
    in.bytes(reply.address);
    const uint8_t portLow = in.u8();
    reply.udpPort = static_cast<uint16_t>(portLow | (in.u8() << 8));
    reply.firmwareVersion = in.u16();
    reply.netSwitch = in.u8();
    reply.subSwitch = in.u8();
    reply.oem = in.u16();
    // After the OEM code the reader is at byte 22. This skips the UBEA version, Status1 and the
    // ESTA code to reach the short name at 26.
    in.skip(kReplyShortNameOffset - in.position());
    reply.shortName = readText(in, kShortNameLength);
    reply.longName = readText(in, kLongNameLength);
    reply.nodeReport = readText(in, kNodeReportLength);
    reply.numPorts = in.u16();
    in.bytes(reply.portTypes);
    in.skip(2 * kPorts);  // GoodInput, GoodOutputA
    in.bytes(reply.swIn);
    in.bytes(reply.swOut);
    if (!in.ok()) return std::nullopt;
    // The fields from Style on came with later versions of the protocol; a reader past the
    // datagram's end yields zeros.
    reply.style = ByteReader(datagram, kReplyStyleOffset).u8();
    // Each trailing field has its own reader, so each one succeeds or fails on its own. A 198-byte
    // reply leaves all three zero. A 205-byte reply keeps the style but zero-fills the whole MAC,
    // because its six bytes do not all fit.
    ByteReader(datagram, kReplyMacOffset).bytes(reply.mac);
    reply.bindIndex = ByteReader(datagram, kReplyBindIndexOffset).u8();
    return reply;
}

}  // namespace glintra::artnet
