/*
 * Parses E1.31 data packets and ArtDmx packets into frames whose levels point into the datagram.
 * When a packet is refused, the result carries a short reason instead. The E1.31 writer lays out
 * the same offsets the reader checks, and the static assertions tie those offsets to the field
 * sizes. Each reader pulls every header field through ByteReader first and checks its ok state
 * once. It then validates in a fixed order, so the reason given is that of the first check that
 * fails. cidText and sacnGroupOf give the text and multicast forms used in logs and group joins.
 */
#include "sim/LightingPackets.h"

#include <algorithm>

#include "protocol/ByteReader.h"
#include "protocol/ByteWriter.h"

namespace glintra::sim {

namespace {

// These are the fixed E1.31 values: readSacnData refuses any other value, and sacnDataPacket
// writes exactly these.
constexpr uint16_t kPreambleSize = 0x0010;
constexpr uint16_t kPostambleSize = 0x0000;
constexpr std::array<uint8_t, 12> kAcnPacketIdentifier = {'A', 'S', 'C', '-', 'E', '1',
                                                          '.', '1', '7', 0,   0,   0};
constexpr uint32_t kRootVectorData = 0x00000004;
constexpr uint32_t kFramingVectorData = 0x00000002;
constexpr uint8_t kDmpVectorSetProperty = 0x02;
constexpr uint8_t kDmpAddressAndDataType = 0xa1;
constexpr uint16_t kDmpFirstAddress = 0x0000;
constexpr uint16_t kDmpAddressIncrement = 0x0001;
constexpr uint16_t kPduFlags = 0x7000;
constexpr std::size_t kMaxSlots = 512;
// The slots begin right after the start code, which kSacnHeaderLength already counts.
constexpr std::size_t kSacnSlotsAt = kSacnHeaderLength;
// The DMP layer up to the slots is 11 bytes: flags/length 2, vector 1, address type 1, first
// address 2, increment 2, count 2 and start code 1.
static_assert(kSacnSlotsAt == kSacnDmpLayerAt + 11);
// The root layer's fields before the framing layer are flags/length 2, vector 4 and CID 16, which
// makes 22 bytes.
static_assert(kSacnFramingLayerAt == kSacnRootLayerAt + 22);
// The framing layer is 77 bytes: flags/length 2, vector 4, source name 64, priority 1,
// synchronization address 2, sequence 1, options 1 and universe 2.
static_assert(kSacnDmpLayerAt == kSacnFramingLayerAt + 77);

constexpr std::array<uint8_t, 8> kArtNetId = {'A', 'r', 't', '-', 'N', 'e', 't', 0};
// The ArtDmx header is 18 bytes: ID 8, opcode 2, version 2, sequence, physical, SubUni and Net 1
// each, and length 2.
static_assert(kArtDmxHeaderLength == 18);

// Two 16-bit reads, the first becoming the upper half, so the 32-bit value follows
// ByteReader::u16's byte order.
uint32_t u32(ByteReader& in) {
    const uint32_t high = in.u16();
    return high << 16 | in.u16();
}

void u32(ByteWriter& out, uint32_t value) {
    out.u16(static_cast<uint16_t>(value >> 16));
    out.u16(static_cast<uint16_t>(value & 0xFFFF));
}

// A PDU's flags and length: the flags nibble 0x7 and the length from the field's own first
// byte to the end of the datagram.
bool pduFits(uint16_t flagsAndLength, std::size_t at, std::size_t datagramLength) {
    // Each PDU's length must reach exactly to the datagram's end. For example, the root layer at
    // offset 16 of a 638-byte datagram must read 0x726E (622). Callers have already checked that
    // the datagram is at least the header's length, so datagramLength - at cannot wrap.
    return (flagsAndLength & 0xF000) == kPduFlags &&
           static_cast<std::size_t>(flagsAndLength & 0x0FFF) == datagramLength - at;
}

// A refused read: ok stays false and the frame keeps its defaults.
template <typename Frame>
PacketRead<Frame> discard(std::string why) {
    PacketRead<Frame> read;
    read.why = std::move(why);
    return read;
}

}  // namespace

PacketRead<SacnFrame> readSacnData(std::span<const uint8_t> datagram) {
    using R = PacketRead<SacnFrame>;
    const std::size_t size = datagram.size();
    // Only datagrams of 126 to 638 bytes get past these two checks.
    if (size < kSacnHeaderLength) return discard<SacnFrame>("shorter than an E1.31 data packet");
    if (size > kSacnMaxLength) return discard<SacnFrame>("longer than an E1.31 data packet");

    // A read past the end only clears the reader's ok state. That state is checked once, after
    // every field has been read.
    ByteReader in(datagram);
    const uint16_t preamble = in.u16();
    const uint16_t postamble = in.u16();
    std::array<uint8_t, 12> identifier{};
    in.bytes(identifier);
    if (preamble != kPreambleSize || postamble != kPostambleSize ||
        identifier != kAcnPacketIdentifier)
        return discard<SacnFrame>("no ACN packet identifier");

    R read;
    SacnFrame& f = read.frame;
    const uint16_t rootLength = in.u16();
    const uint32_t rootVector = u32(in);
    in.bytes(f.cid);
    const uint16_t framingLength = in.u16();
    const uint32_t framingVector = u32(in);
    const auto name = in.view(kSacnSourceNameLength);
    f.priority = in.u8();
    in.skip(2);  // synchronization address: the simulated controllers do not synchronize
    f.sequence = in.u8();
    f.options = in.u8();
    f.universe = in.u16();
    const uint16_t dmpLength = in.u16();
    const uint8_t dmpVector = in.u8();
    const uint8_t addressType = in.u8();
    const uint16_t firstAddress = in.u16();
    const uint16_t increment = in.u16();
    const uint16_t count = in.u16();
    f.startCode = in.u8();
    if (!in.ok()) return discard<SacnFrame>("cut short");

    if (!pduFits(rootLength, kSacnRootLayerAt, size))
        return discard<SacnFrame>("root layer length does not match the datagram");
    if (rootVector != kRootVectorData)
        return discard<SacnFrame>("root vector " + std::to_string(rootVector) +
                                  " is not a data packet");
    if (!pduFits(framingLength, kSacnFramingLayerAt, size))
        return discard<SacnFrame>("framing layer length does not match the datagram");
    if (framingVector != kFramingVectorData)
        return discard<SacnFrame>("framing vector " + std::to_string(framingVector) +
                                  " is not a data packet");
    if (!pduFits(dmpLength, kSacnDmpLayerAt, size))
        return discard<SacnFrame>("DMP layer length does not match the datagram");
    if (dmpVector != kDmpVectorSetProperty || addressType != kDmpAddressAndDataType ||
        firstAddress != kDmpFirstAddress || increment != kDmpAddressIncrement)
        return discard<SacnFrame>("DMP layer is not a set-property message");
    // The count includes the start code, so it must equal size - 125. A 638-byte datagram carries
    // 513 (512 slots), and a 126-byte one carries 1 (no slots).
    if (count < 1 || count > kMaxSlots + 1 || count != size - (kSacnSlotsAt - 1))
        return discard<SacnFrame>("property value count does not match the datagram");
    if (f.priority > kSacnMaxPriority)
        return discard<SacnFrame>("priority " + std::to_string(f.priority) + " above 200");
    if (f.universe < 1 || f.universe > kSacnMaxUniverse)
        return discard<SacnFrame>("universe " + std::to_string(f.universe) +
                                  " outside 1 to 63999");

    // The name ends at the first zero byte, or runs to all 64 bytes when there is none.
    const auto end = std::find(name.begin(), name.end(), uint8_t{0});
    f.sourceName.assign(name.begin(), end);
    // The levels are a view into the caller's datagram bytes, so they are only valid while that
    // buffer lives.
    f.levels = datagram.subspan(kSacnSlotsAt);
    read.ok = true;
    return read;
}

// Every PDU length is derived from the final size. Example: 170 slots give a 296-byte datagram,
// with root 0x7118, framing 0x7102 and DMP 0x70B5.
std::vector<uint8_t> sacnDataPacket(const Cid& cid, const std::string& sourceName,
                                    uint8_t priority, uint8_t sequence, uint8_t options,
                                    uint16_t universe, std::span<const uint8_t> levels) {
    // Levels beyond 512 are dropped, so the count and lengths describe only what is written.
    const std::size_t slotCount = std::min(levels.size(), kMaxSlots);
    const std::size_t size = kSacnHeaderLength + slotCount;
    auto flagsAndLength = [size](std::size_t at) {
        return static_cast<uint16_t>(kPduFlags | (size - at));
    };
    ByteWriter out;
    out.u16(kPreambleSize);
    out.u16(kPostambleSize);
    out.bytes(kAcnPacketIdentifier);
    out.u16(flagsAndLength(kSacnRootLayerAt));
    u32(out, kRootVectorData);
    out.bytes(cid);
    out.u16(flagsAndLength(kSacnFramingLayerAt));
    u32(out, kFramingVectorData);
    std::array<uint8_t, kSacnSourceNameLength> name{};  // zero-padded, always terminated
    // At most 63 bytes are copied, which leaves the array's last byte zero.
    std::copy_n(sourceName.begin(), std::min(sourceName.size(), name.size() - 1), name.begin());
    out.bytes(name);
    out.u8(priority);
    out.u16(0);  // no synchronization
    out.u8(sequence);
    out.u8(options);
    out.u16(universe);
    out.u16(flagsAndLength(kSacnDmpLayerAt));
    out.u8(kDmpVectorSetProperty);
    out.u8(kDmpAddressAndDataType);
    out.u16(kDmpFirstAddress);
    out.u16(kDmpAddressIncrement);
    // The property count covers the start code as well as the slots.
    out.u16(static_cast<uint16_t>(slotCount + 1));
    out.u8(0);  // start code: dimmer levels
    out.bytes(levels.first(slotCount));
    return out.take();
}

PacketRead<ArtDmxFrame> readArtDmx(std::span<const uint8_t> datagram) {
    // The 18 header bytes are read before any check, so a datagram too short for them is caught by
    // the one ok test below.
    ByteReader in(datagram);
    std::array<uint8_t, 8> id{};
    in.bytes(id);
    const uint8_t opcodeLow = in.u8();
    const uint8_t opcodeHigh = in.u8();
    const uint16_t version = in.u16();
    PacketRead<ArtDmxFrame> read;
    ArtDmxFrame& f = read.frame;
    f.sequence = in.u8();
    f.physical = in.u8();
    const uint8_t subUni = in.u8();
    const uint8_t net = in.u8();
    const uint16_t length = in.u16();
    if (!in.ok()) return discard<ArtDmxFrame>("shorter than an ArtDmx packet");
    if (id != kArtNetId) return discard<ArtDmxFrame>("no Art-Net ID");
    // The opcode is sent low byte first, so it is assembled by hand rather than through u16.
    const uint16_t opcode = static_cast<uint16_t>(opcodeHigh << 8 | opcodeLow);
    if (opcode != kArtDmxOpcode)
        return discard<ArtDmxFrame>("opcode " + std::to_string(opcode) + " is not ArtDmx");
    if (version < kArtNetProtocolVersion)
        return discard<ArtDmxFrame>("protocol version " + std::to_string(version) +
                                    " below 14");
    if (net & 0x80) return discard<ArtDmxFrame>("Net byte above 127");
    if (length < 1 || length > kMaxSlots)
        return discard<ArtDmxFrame>("data length " + std::to_string(length) +
                                    " outside 1 to 512");
    // Only `length` bytes are taken. Any bytes after them in the datagram are not looked at.
    f.levels = in.view(length);
    if (!in.ok()) return discard<ArtDmxFrame>("data shorter than its length");
    // Example: Net 1 and SubUni 0x23 give port address 0x0123, which is 291.
    f.portAddress = static_cast<uint16_t>(net << 8 | subUni);
    read.ok = true;
    return read;
}

// Each byte becomes two lowercase hex digits. A dash goes before bytes 4, 6, 8 and 10, which gives
// the 8-4-4-4-12 grouping.
std::string cidText(const Cid& cid) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < cid.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[cid[i] >> 4];
        text += digits[cid[i] & 0xF];
    }
    return text;
}

// Example: universe 300 (0x012C) gives the group 239.255.1.44.
std::array<uint8_t, 4> sacnGroupOf(uint16_t universe) {
    return {239, 255, static_cast<uint8_t>(universe >> 8), static_cast<uint8_t>(universe & 0xFF)};
}

}  // namespace glintra::sim
