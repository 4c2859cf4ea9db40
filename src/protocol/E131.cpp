/*
 * Encodes and decodes two E1.31 datagrams: data packets carrying one universe's levels, and
 * discovery pages listing the universes a source sends. Both share a root layer and a framing
 * layer whose flags-and-length words count from the word to the datagram's end. Each encoder
 * therefore works out the total length first and passes it to every layer writer. Decoders take
 * the total from the datagram, read each layer's fields with ByteReader, and then check the fixed
 * values, the length words and ok() together.
 */
#include "protocol/E131.h"

#include <algorithm>

#include "protocol/ByteReader.h"
#include "protocol/ByteWriter.h"

namespace glintra::e131 {

namespace {

constexpr uint16_t kPreambleSize = 0x0010;
constexpr uint16_t kPostambleSize = 0x0000;
constexpr std::array<uint8_t, 12> kPacketIdentifier = {0x41, 0x53, 0x43, 0x2d, 0x45, 0x31,
                                                       0x2e, 0x31, 0x37, 0x00, 0x00, 0x00};
constexpr uint16_t kFlags = 0x7000;
constexpr uint16_t kLengthMask = 0x0FFF;
constexpr uint16_t kFirstPropertyAddress = 0x0000;
constexpr uint16_t kAddressIncrement = 0x0001;
constexpr std::size_t kDiscoveryReserved = 4;

// These asserts tie the framing and discovery offsets to the field sizes between them, so no
// layout constant can change alone.
static_assert(kSourceNameOffset == kFramingPduOffset + 2 + 4);
static_assert(kPriorityOffset == kSourceNameOffset + kSourceNameLength);
static_assert(kDiscoveryPduOffset == kPriorityOffset + kDiscoveryReserved);
static_assert(kDiscoveryHeaderLength == kDiscoveryPduOffset + 2 + 4 + 1 + 1);

// A 32-bit value goes as two 16-bit words, high word first: 0x00000004 goes as 00 00 00 04.
void u32(ByteWriter& out, uint32_t value) {
    out.u16(static_cast<uint16_t>(value >> 16));
    out.u16(static_cast<uint16_t>(value & 0xFFFF));
}

uint32_t u32(ByteReader& in) {
    const uint32_t high = in.u16();
    // high is already 32 bits wide before the shift, so the upper word survives.
    return (high << 16) | in.u16();
}

// A PDU's flags & length word: the length counts from the word itself to the end of the
// datagram, which is at most 1144 bytes, so it always fits the 12 bits.
uint16_t flagsAndLength(std::size_t total, std::size_t pduOffset) {
    // Example: a PDU at offset 38 in a 638-byte datagram gets 0x7000 | 600 = 0x7258.
    return static_cast<uint16_t>(kFlags | ((total - pduOffset) & kLengthMask));
}

bool flagsAndLengthMatch(uint16_t word, std::size_t total, std::size_t pduOffset) {
    // The top four bits must be exactly 0x7. The total > pduOffset test keeps the subtraction from
    // wrapping.
    return (word & ~kLengthMask) == kFlags && total > pduOffset &&
           (word & kLengthMask) == total - pduOffset;
}

// At most 63 bytes, so a NUL always ends the name; never cuts a UTF-8 sequence in two.
std::string_view sendableName(std::string_view name) {
    // Shorter names go whole and still leave room for at least one NUL.
    if (name.size() < kSourceNameLength) return name;
    std::size_t cut = kSourceNameLength - 1;
    while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

void writeRoot(ByteWriter& out, std::size_t total, uint32_t vector, const Cid& cid) {
    out.u16(kPreambleSize);
    out.u16(kPostambleSize);
    out.bytes(kPacketIdentifier);
    out.u16(flagsAndLength(total, kRootPduOffset));
    u32(out, vector);
    out.bytes(cid);
}

void writeFramingStart(ByteWriter& out, std::size_t total, uint32_t vector,
                       std::string_view sourceName) {
    out.u16(flagsAndLength(total, kFramingPduOffset));
    u32(out, vector);
    const std::string_view name = sendableName(sourceName);
    for (char ch : name) out.u8(static_cast<uint8_t>(ch));
    out.zeros(kSourceNameLength - name.size());
}

// The root layer up to the CID, checked; the CID is copied out.
bool readRoot(ByteReader& in, std::size_t total, uint32_t vector, Cid& cid) {
    // Every field is read before any test, so a short datagram fails through in.ok() and no
    // comparison relies on a half-read value.
    const bool preamble = in.u16() == kPreambleSize;
    const bool postamble = in.u16() == kPostambleSize;
    std::array<uint8_t, kPacketIdentifier.size()> identifier{};
    in.bytes(identifier);
    const uint16_t word = in.u16();
    const bool rootVector = u32(in) == vector;
    in.bytes(cid);
    return in.ok() && preamble && postamble && identifier == kPacketIdentifier &&
           flagsAndLengthMatch(word, total, kRootPduOffset) && rootVector;
}

bool readFramingStart(ByteReader& in, std::size_t total, uint32_t vector, std::string& name) {
    const uint16_t word = in.u16();
    const bool framingVector = u32(in) == vector;
    const auto field = in.view(kSourceNameLength);
    // A name with no NUL fills the whole field; on a short datagram the view is empty and the name
    // comes back empty.
    const auto end = std::find(field.begin(), field.end(), uint8_t{0});
    name.assign(field.begin(), end);
    return in.ok() && flagsAndLengthMatch(word, total, kFramingPduOffset) && framingVector;
}

bool isUniverse(uint16_t universe) {
    return universe >= kFirstUniverse && universe <= kLastUniverse;
}

}  // namespace

std::vector<uint8_t> encodeData(const DataPacket& packet) {
    if (!isUniverse(packet.universe) || packet.levels.size() > kMaxSlots ||
        packet.priority > kMaxPriority) {
        return {};
    }
    // The total is fixed before any layer is written, because every flags-and-length word below
    // depends on it.
    const std::size_t total = kDataHeaderLength + packet.levels.size();
    ByteWriter out;
    writeRoot(out, total, kVectorRootData, packet.cid);
    writeFramingStart(out, total, kVectorFramingData, packet.sourceName);
    out.u8(packet.priority);
    out.u16(packet.syncAddress);
    out.u8(packet.sequence);
    out.u8(packet.options);
    out.u16(packet.universe);
    out.u16(flagsAndLength(total, kDmpPduOffset));
    out.u8(kVectorDmpSetProperty);
    out.u8(kDmpAddressDataType);
    out.u16(kFirstPropertyAddress);
    out.u16(kAddressIncrement);
    // The property count includes the start code, so 512 levels give 513.
    out.u16(static_cast<uint16_t>(1 + packet.levels.size()));
    out.u8(packet.startCode);
    out.bytes(packet.levels);
    return out.take();
}

std::optional<DataPacket> decodeData(std::span<const uint8_t> datagram) {
    const std::size_t total = datagram.size();
    // Bounding the total first rejects datagrams too short for the header, or longer than the
    // largest data packet, before any field is read.
    if (total < kDataHeaderLength || total > kMaxDataLength) return std::nullopt;
    ByteReader in(datagram);
    DataPacket packet;
    if (!readRoot(in, total, kVectorRootData, packet.cid)) return std::nullopt;
    if (!readFramingStart(in, total, kVectorFramingData, packet.sourceName)) return std::nullopt;
    packet.priority = in.u8();
    packet.syncAddress = in.u16();
    packet.sequence = in.u8();
    packet.options = in.u8();
    packet.universe = in.u16();
    const uint16_t dmpWord = in.u16();
    const uint8_t dmpVector = in.u8();
    const uint8_t addressType = in.u8();
    const uint16_t firstAddress = in.u16();
    const uint16_t increment = in.u16();
    const uint16_t count = in.u16();
    packet.startCode = in.u8();
    if (!in.ok() || packet.priority > kMaxPriority || !isUniverse(packet.universe) ||
        !flagsAndLengthMatch(dmpWord, total, kDmpPduOffset) || dmpVector != kVectorDmpSetProperty ||
        addressType != kDmpAddressDataType || firstAddress != kFirstPropertyAddress ||
        increment != kAddressIncrement || count != total - kStartCodeOffset) {
        return std::nullopt;
    }
    const auto slots = in.view(in.remaining());
    packet.levels.assign(slots.begin(), slots.end());
    return packet;
}

std::vector<std::vector<uint8_t>> encodeDiscovery(const Cid& cid, std::string_view sourceName,
                                                  std::span<const uint16_t> universes) {
    std::vector<uint16_t> list;
    // Invalid universes are dropped. Sorting and unique then leave each valid universe once, in
    // ascending order, which is the order decodeDiscovery requires.
    std::copy_if(universes.begin(), universes.end(), std::back_inserter(list), isUniverse);
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());

    const std::size_t pages =
        std::max<std::size_t>(1, (list.size() + kUniversesPerPage - 1) / kUniversesPerPage);
    std::vector<std::vector<uint8_t>> datagrams;
    datagrams.reserve(pages);
    for (std::size_t page = 0; page < pages; ++page) {
        const std::size_t first = page * kUniversesPerPage;
        const std::size_t count = std::min(kUniversesPerPage, list.size() - first);
        const std::size_t total = kDiscoveryHeaderLength + 2 * count;
        ByteWriter out;
        writeRoot(out, total, kVectorRootExtended, cid);
        writeFramingStart(out, total, kVectorFramingDiscovery, sourceName);
        out.zeros(kDiscoveryReserved);
        out.u16(flagsAndLength(total, kDiscoveryPduOffset));
        u32(out, kVectorDiscoveryList);
        out.u8(static_cast<uint8_t>(page));
        out.u8(static_cast<uint8_t>(pages - 1));
        for (std::size_t i = first; i < first + count; ++i) out.u16(list[i]);
        datagrams.push_back(out.take());
    }
    return datagrams;
}

std::optional<DiscoveryPage> decodeDiscovery(std::span<const uint8_t> datagram) {
    const std::size_t total = datagram.size();
    if (total < kDiscoveryHeaderLength || total > kMaxDiscoveryLength ||
        (total - kDiscoveryHeaderLength) % 2 != 0) {
        return std::nullopt;
    }
    ByteReader in(datagram);
    DiscoveryPage page;
    if (!readRoot(in, total, kVectorRootExtended, page.cid)) return std::nullopt;
    if (!readFramingStart(in, total, kVectorFramingDiscovery, page.sourceName)) {
        return std::nullopt;
    }
    in.skip(kDiscoveryReserved);
    const uint16_t word = in.u16();
    const uint32_t vector = u32(in);
    page.page = in.u8();
    page.lastPage = in.u8();
    if (!in.ok() || !flagsAndLengthMatch(word, total, kDiscoveryPduOffset) ||
        vector != kVectorDiscoveryList || page.page > page.lastPage) {
        return std::nullopt;
    }
    const std::size_t count = in.remaining() / 2;
    page.universes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t universe = in.u16();
        // Entries must be valid and strictly ascending, which also rejects duplicates.
        if (!isUniverse(universe) ||
            (!page.universes.empty() && universe <= page.universes.back())) {
            return std::nullopt;
        }
        page.universes.push_back(universe);
    }
    if (!in.ok()) return std::nullopt;
    return page;
}

std::array<uint8_t, 4> multicastGroup(uint16_t universe) {
    // Example: universe 300 (0x012C) maps to 239.255.1.44.
    return {239, 255, static_cast<uint8_t>(universe >> 8), static_cast<uint8_t>(universe & 0xFF)};
}

bool isOutOfSequence(uint8_t last, uint8_t received) {
    // The difference is taken modulo 256 and read as signed, so wraparound counts forward. Last
    // 250 and received 3 give +9, which is in sequence. Last 10 and received 5 give -5, which is
    // out of sequence, and so is a repeat (0). A jump back of 20 or more, such as last 10 and
    // received 200 (-66), is not flagged.
    const auto difference = static_cast<int8_t>(static_cast<uint8_t>(received - last));
    return difference <= 0 && difference > -20;
}

}  // namespace glintra::e131
