#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "GoldenBytes.h"

// Expected sACN and Art-Net datagrams built field by field, without the program's encoders,
// shared by the unit tests and the fuzz seeds.
namespace glintra::golden {

inline constexpr uint8_t kGoldenCid[16] = {0x47, 0x4c, 0x49, 0x4e, 0x54, 0x52, 0x41, 0x00,
                                           0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

// The slot values the golden data packets carry: slot i holds (i * 7 + 3) & 0xFF.
inline std::vector<uint8_t> goldenSlots(std::size_t count) {
    std::vector<uint8_t> slots(count);
    for (std::size_t i = 0; i < count; ++i) slots[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
    return slots;
}

// `datagram` with `bytes` written from `offset` on.
inline std::vector<uint8_t> changed(std::vector<uint8_t> datagram, std::size_t offset,
                                    std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) datagram.at(offset++) = b;
    return datagram;
}

// `datagram` with `bytes` added at its end.
inline std::vector<uint8_t> appended(std::vector<uint8_t> datagram,
                                     std::initializer_list<uint8_t> bytes) {
    datagram.insert(datagram.end(), bytes);
    return datagram;
}

inline Bytes& e131Root(Bytes& b, std::size_t total, uint32_t vector) {
    b.u16(0x0010)                                                     // preamble size
        .u16(0x0000)                                                  // postamble size
        .raw({'A', 'S', 'C', '-', 'E', '1', '.', '1', '7', 0, 0, 0})  // ACN packet identifier
        .mark("root")
        .u16(static_cast<uint16_t>(0x7000 | (total - 16)))  // flags & length from octet 16
        .u16(static_cast<uint16_t>(vector >> 16))
        .u16(static_cast<uint16_t>(vector & 0xFFFF))
        .raw(kGoldenCid);
    return b;
}

struct E131DataFields {
    std::string_view sourceName = "glintra test";
    uint8_t priority = 100;
    uint16_t syncAddress = 0;
    uint8_t sequence = 0;
    uint8_t options = 0;
    uint16_t universe = 1;
    uint8_t startCode = 0;
    std::size_t slots = 0;
};

inline Bytes e131Data(const E131DataFields& f) {
    const std::size_t total = 126 + f.slots;
    Bytes b;
    e131Root(b, total, 0x00000004)
        .mark("framing")
        .u16(static_cast<uint16_t>(0x7000 | (total - 38)))  // flags & length from octet 38
        .u16(0x0000)
        .u16(0x0002)  // VECTOR_E131_DATA_PACKET
        .text(f.sourceName, 64)
        .u8(f.priority)
        .u16(f.syncAddress)
        .u8(f.sequence)
        .u8(f.options)
        .u16(f.universe)
        .mark("dmp")
        .u16(static_cast<uint16_t>(0x7000 | (total - 115)))  // flags & length from octet 115
        .u8(0x02)                                            // VECTOR_DMP_SET_PROPERTY
        .u8(0xa1)                                            // address & data type
        .u16(0x0000)                                         // first property address
        .u16(0x0001)                                         // address increment
        .u16(static_cast<uint16_t>(1 + f.slots))             // property value count
        .u8(f.startCode)
        .mark("slots")
        .raw(goldenSlots(f.slots));
    return b;
}

inline Bytes e131Discovery(std::string_view sourceName, uint8_t page, uint8_t lastPage,
                           const std::vector<uint16_t>& universes) {
    const std::size_t total = 120 + 2 * universes.size();
    Bytes b;
    e131Root(b, total, 0x00000008)
        .mark("framing")
        .u16(static_cast<uint16_t>(0x7000 | (total - 38)))
        .u16(0x0000)
        .u16(0x0002)  // VECTOR_E131_EXTENDED_DISCOVERY
        .text(sourceName, 64)
        .fill(4, 0)  // reserved
        .mark("discovery")
        .u16(static_cast<uint16_t>(0x7000 | (total - 112)))  // flags & length from octet 112
        .u16(0x0000)
        .u16(0x0001)  // VECTOR_UNIVERSE_DISCOVERY_UNIVERSE_LIST
        .u8(page)
        .u8(lastPage)
        .mark("list");
    for (uint16_t universe : universes) b.u16(universe);
    return b;
}

inline Bytes artHeader(uint16_t opcode) {
    Bytes b;
    b.raw({'A', 'r', 't', '-', 'N', 'e', 't', 0})
        .u8(static_cast<uint8_t>(opcode & 0xFF))  // opcode, low byte first
        .u8(static_cast<uint8_t>(opcode >> 8));
    return b;
}

// An ArtDmx whose length field says `length` and which carries `carried` slots.
inline Bytes artDmx(uint8_t sequence, uint16_t portAddress, uint16_t length,
                    const std::vector<uint8_t>& carried) {
    Bytes b = artHeader(0x5000);
    b.u16(14)  // protocol version, high byte first
        .u8(sequence)
        .u8(0)                                         // physical
        .u8(static_cast<uint8_t>(portAddress & 0xFF))  // SubUni
        .u8(static_cast<uint8_t>(portAddress >> 8))    // Net
        .mark("length")
        .u16(length)
        .raw(carried);
    return b;
}

}  // namespace glintra::golden
