/*
 * Checks the E1.31 encoder and decoder against datagrams built byte by byte by the golden helpers,
 * for data packets and universe discovery pages. Each table test runs one row at a time under
 * SCOPED_TRACE, so a failure names its row. Encoding must give exactly the golden bytes, and
 * decoding the golden bytes must give back the fields put in. Each reject table starts from one
 * valid datagram and breaks a single byte, length or count. The last two tests cover the multicast
 * group formula and the sequence-number window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "LightingGolden.h"
#include "protocol/E131.h"

namespace glintra {
namespace {

using e131::Cid;
using e131::DataPacket;

// std::copy writes as many bytes as the golden array holds, so that array must be no longer than a
// Cid.
Cid goldenCid() {
    Cid cid{};
    std::copy(std::begin(golden::kGoldenCid), std::end(golden::kGoldenCid), cid.begin());
    return cid;
}

// Turns one row of golden fields into the packet the encoder takes. The same row then drives both
// the expected bytes and the packet, and decoding must give back exactly this value.
DataPacket packetOf(const golden::E131DataFields& f) {
    DataPacket p;
    p.cid = goldenCid();
    p.sourceName = std::string(f.sourceName);
    p.priority = f.priority;
    p.syncAddress = f.syncAddress;
    p.sequence = f.sequence;
    p.options = f.options;
    p.universe = f.universe;
    p.startCode = f.startCode;
    p.levels = golden::goldenSlots(f.slots);
    return p;
}

// Reads a big-endian 16-bit word. at() throws when the datagram is too short for offset + 1, so a
// short datagram fails the test instead of reading past the end.
uint16_t wordAt(const std::vector<uint8_t>& d, std::size_t offset) {
    return static_cast<uint16_t>((d.at(offset) << 8) | d.at(offset + 1));
}

struct DataCase {
    std::string what;
    golden::E131DataFields fields;
    // Each layer's flags & length word, worked out by hand from the layer offsets 16, 38, 115.
    uint16_t root, framing, dmp;
};

// Each flags & length word is 0x7000 plus the byte count from that layer's offset to the end.
// Slots begin at byte 126, so one slot gives 127 bytes. That makes root 127 − 16 = 111 = 0x6f,
// framing 127 − 38 = 89 = 0x59 and DMP 127 − 115 = 12 = 0x0c.
const std::vector<DataCase> dataCases = {
    {"one slot", {.slots = 1}, 0x706f, 0x7059, 0x700c},
    {"510 slots", {.sequence = 17, .universe = 2, .slots = 510}, 0x726c, 0x7256, 0x7209},
    {"512 slots",
     {.priority = 200, .sequence = 255, .universe = 63999, .slots = 512},
     0x726e,
     0x7258,
     0x720b},
    {"no slots", {.universe = 300}, 0x706e, 0x7058, 0x700b},
    {"stream terminated, preview, sync address",
     {.sourceName = "Desk",
      .priority = 0,
      .syncAddress = 7000,
      .options = e131::kOptionStreamTerminated | e131::kOptionPreview,
      .universe = 256,
      .slots = 3},
     0x7071,
     0x705b,
     0x700e},
    {"alternate start code", {.startCode = 0xdd, .slots = 4}, 0x7072, 0x705c, 0x700f},
};

TEST(E131Data, EncodesTheGoldenDatagramAndDecodesItBack) {
    for (const auto& c : dataCases) {
        SCOPED_TRACE(c.what);
        const auto expected = golden::e131Data(c.fields);
        const auto encoded = e131::encodeData(packetOf(c.fields));
        EXPECT_EQ(encoded, expected.data());
        EXPECT_EQ(expected.offsetOf("root"), e131::kRootPduOffset);
        EXPECT_EQ(expected.offsetOf("framing"), e131::kFramingPduOffset);
        EXPECT_EQ(expected.offsetOf("dmp"), e131::kDmpPduOffset);
        EXPECT_EQ(expected.offsetOf("slots"), e131::kDataHeaderLength);
        EXPECT_EQ(wordAt(encoded, 16), c.root);
        EXPECT_EQ(wordAt(encoded, 38), c.framing);
        EXPECT_EQ(wordAt(encoded, 115), c.dmp);

        // Decodes the golden bytes, not the encoder's output, so the decoder is checked on its own
        // even when the encoder is wrong.
        const auto decoded = e131::decodeData(expected.data());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, packetOf(c.fields));
    }
}

TEST(E131Data, RefusesToEncodeWhatNoReceiverAccepts) {
    const struct {
        std::string what;
        std::function<void(DataPacket&)> change;
    } cases[] = {
        {"universe 0", [](DataPacket& p) { p.universe = 0; }},
        {"universe 64000", [](DataPacket& p) { p.universe = 64000; }},
        {"the discovery universe", [](DataPacket& p) { p.universe = e131::kDiscoveryUniverse; }},
        {"513 slots", [](DataPacket& p) { p.levels.assign(513, 1); }},
        {"priority 201", [](DataPacket& p) { p.priority = 201; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataPacket p = packetOf({.slots = 3});
        // The unchanged packet must encode. An empty result after the change therefore comes from
        // that one change alone.
        ASSERT_FALSE(e131::encodeData(p).empty());
        c.change(p);
        // encodeData refuses by returning an empty vector.
        EXPECT_TRUE(e131::encodeData(p).empty());
    }
}

TEST(E131Data, SourceNameKeepsAClosingNulAndWholeCharacters) {
    const struct {
        std::string what;
        std::string name;
        std::string sent;
    } cases[] = {
        {"63 bytes fit", std::string(63, 'a'), std::string(63, 'a')},
        {"64 bytes lose the last", std::string(64, 'b'), std::string(63, 'b')},
        // 62 ASCII bytes then a two-byte character that would end at byte 64.
        {"a character across the cut goes whole", std::string(62, 'c') + "\xc3\xa9",
         std::string(62, 'c')},
        {"a character that fits stays", std::string(61, 'd') + "\xc3\xa9",
         std::string(61, 'd') + "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DataPacket p = packetOf({.slots = 1});
        p.sourceName = c.name;
        const auto datagram = e131::encodeData(p);
        // With one slot every datagram has the same size whatever name is given, because the name
        // field has a fixed width.
        ASSERT_EQ(datagram.size(), e131::kDataHeaderLength + 1);
        // The 64th byte of the name field stays zero, so at most 63 name bytes go out. In the
        // 62-byte row, a two-byte character that would reach byte 64 is dropped whole rather than
        // cut in half.
        EXPECT_EQ(datagram[e131::kSourceNameOffset + 63], 0);
        const auto decoded = e131::decodeData(datagram);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->sourceName, c.sent);
    }
}

// Each variant breaks one check of a valid 510-slot packet; none may decode.
TEST(E131Data, RejectsTruncatedOversizedAndWrongFields) {
    // With 510 slots the property value count is 511 = 0x01ff. Setting its low byte at 124 to 0xfe
    // gives 510, one short of the values present.
    const auto valid = golden::e131Data({.universe = 5, .slots = 510}).data();
    ASSERT_TRUE(e131::decodeData(valid).has_value());
    // Copies the valid datagram and changes a single byte. at() keeps the offset inside the
    // datagram.
    const auto set = [&](std::size_t offset, uint8_t value) {
        auto d = valid;
        d.at(offset) = value;
        return d;
    };
    const struct {
        std::string what;
        std::vector<uint8_t> datagram;
    } cases[] = {
        {"one byte short", {valid.begin(), valid.end() - 1}},
        {"header only, less one byte", {valid.begin(), valid.begin() + 125}},
        {"empty", {}},
        {"one byte more", golden::appended(valid, {0})},
        {"preamble size", set(1, 0x11)},
        {"postamble size", set(3, 0x01)},
        {"packet identifier", set(4, 'a')},
        {"identifier padding", set(15, 1)},
        {"root flags", set(16, 0x62)},
        {"root length", set(17, 0x6d)},
        {"root vector extended", set(21, 0x08)},
        {"framing flags", set(38, 0x32)},
        {"framing length", set(39, 0x57)},
        {"framing vector", set(43, 0x01)},
        {"priority 201", set(108, 201)},
        {"universe 0", golden::changed(valid, 113, {0x00, 0x00})},
        {"universe 64000", golden::changed(valid, 113, {0xfa, 0x00})},
        {"DMP flags", set(115, 0xf2)},
        {"DMP length", set(116, 0x0a)},
        {"DMP vector", set(117, 0x01)},
        {"address & data type", set(118, 0xa0)},
        {"first property address", set(120, 1)},
        {"address increment", set(122, 2)},
        {"property value count", set(124, 0xfe)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(e131::decodeData(c.datagram).has_value());
    }
}

TEST(E131Data, TakesTheNameUpToItsNulAndAllOfAnUnterminatedOne) {
    auto d = golden::e131Data({.sourceName = "ab", .slots = 2}).data();
    d[e131::kSourceNameOffset + 5] = 'x';  // after the terminating NUL: not part of the name
    EXPECT_EQ(e131::decodeData(d)->sourceName, "ab");
    // When all 64 bytes of the field are non-zero and there is no NUL, the decoder takes the whole
    // field, even though the encoder never sends more than 63.
    std::fill_n(d.begin() + e131::kSourceNameOffset, 64, uint8_t{'z'});
    EXPECT_EQ(e131::decodeData(d)->sourceName, std::string(64, 'z'));
}

// Returns count consecutive universes starting at first. The cast wraps above 65535, which no row
// reaches.
std::vector<uint16_t> run(uint16_t first, std::size_t count) {
    std::vector<uint16_t> universes(count);
    for (std::size_t i = 0; i < count; ++i) universes[i] = static_cast<uint16_t>(first + i);
    return universes;
}

TEST(E131Discovery, PagesOf512SortedUniverses) {
    const struct {
        std::string what;
        std::vector<uint16_t> universes;
        std::vector<std::vector<uint16_t>> pages;
    } cases[] = {
        {"none: one empty page", {}, {{}}},
        {"one", {7}, {{7}}},
        {"512 fill one page", run(1, 512), {run(1, 512)}},
        {"513 need a second page", run(1, 513), {run(1, 512), {513}}},
        {"unsorted, repeated and impossible numbers",
         {9, 3, 9, 0, 64000, 63999, 3},
         {{3, 9, 63999}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "glintra test";
        // The rows require encodeDiscovery to sort, drop repeats and drop universes outside 1 to
        // 63999, then split the rest into pages of 512. No universes still gives one empty page.
        const auto datagrams = e131::encodeDiscovery(goldenCid(), name, c.universes);
        ASSERT_EQ(datagrams.size(), c.pages.size());
        // Every page carries the index of the last page, which is count − 1. For example, 513
        // universes give pages 0 and 1, and both say last is 1.
        const auto last = static_cast<uint8_t>(c.pages.size() - 1);
        for (std::size_t i = 0; i < c.pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            const auto page = static_cast<uint8_t>(i);
            const auto expected = golden::e131Discovery(name, page, last, c.pages[i]);
            EXPECT_EQ(datagrams[i], expected.data());
            EXPECT_EQ(expected.offsetOf("discovery"), e131::kDiscoveryPduOffset);
            EXPECT_EQ(expected.offsetOf("list"), e131::kDiscoveryHeaderLength);
            const auto decoded = e131::decodeDiscovery(expected.data());
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, (e131::DiscoveryPage{goldenCid(), name, page, last, c.pages[i]}));
        }
    }
}

TEST(E131Discovery, FlagsAndLengthOfEachLayer) {
    // A full page of 512 universes is the longest datagram, 1144 bytes.
    const auto full = e131::encodeDiscovery(goldenCid(), "x", run(1, 512)).at(0);
    // 120 header bytes plus 512 two-byte universes make 1144.
    ASSERT_EQ(full.size(), e131::kMaxDiscoveryLength);
    // Each word is 0x7000 plus the bytes from the layer's offset to the end: 1144 − 16 = 1128,
    // 1144 − 38 = 1106, 1144 − 112 = 1032.
    EXPECT_EQ(wordAt(full, 16), 0x7000 | 1128);
    EXPECT_EQ(wordAt(full, 38), 0x7000 | 1106);
    EXPECT_EQ(wordAt(full, 112), 0x7000 | 1032);
    const auto empty = e131::encodeDiscovery(goldenCid(), "x", {}).at(0);
    // An empty page is the 120-byte header alone, so the lengths are 104 = 0x68, 82 = 0x52 and 8.
    EXPECT_EQ(wordAt(empty, 16), 0x7068);
    EXPECT_EQ(wordAt(empty, 38), 0x7052);
    EXPECT_EQ(wordAt(empty, 112), 0x7008);
}

TEST(E131Discovery, RejectsTruncatedOversizedAndWrongFields) {
    // This is page 1 with last page 2, listing 4, 5 and 900. The page index is at byte 118 and the
    // last page at 119. The universes are words at 120, 122 and 124, so set(121, 0) turns 4 into 0
    // and set(123, 4) turns 5 into 4.
    const auto valid = golden::e131Discovery("src", 1, 2, {4, 5, 900}).data();
    ASSERT_TRUE(e131::decodeDiscovery(valid).has_value());
    const auto set = [&](std::size_t offset, uint8_t value) {
        auto d = valid;
        d.at(offset) = value;
        return d;
    };
    // Every layer's length made to agree with the datagram's size again.
    const auto withLengths = [](std::vector<uint8_t> d) {
        // Rewrites every layer's length so that a size mismatch cannot be what rejects the
        // datagram. The odd-list row must then fail on the half universe, and the 513 row on the
        // count.
        for (std::size_t offset : {16u, 38u, 112u}) {
            const std::size_t length = d.size() - offset;
            // Puts flags 0x7 in the high nibble and the length's upper bits below them.
            d[offset] = static_cast<uint8_t>(0x70 | (length >> 8));
            d[offset + 1] = static_cast<uint8_t>(length & 0xFF);
        }
        return d;
    };
    const struct {
        std::string what;
        std::vector<uint8_t> datagram;
    } cases[] = {
        {"one byte short", {valid.begin(), valid.end() - 1}},
        {"header less one byte", {valid.begin(), valid.begin() + 119}},
        {"one byte more", golden::appended(valid, {0})},
        {"odd list, lengths agreeing", withLengths(golden::appended(valid, {0}))},
        {"513 universes",
         withLengths(golden::appended(golden::e131Discovery("src", 0, 0, run(1, 512)).data(),
                                      {0x02, 0x01}))},
        {"root vector data", set(21, 0x04)},
        {"framing vector", set(43, 0x01)},
        {"discovery vector", set(117, 0x02)},
        {"discovery flags", set(112, 0x60)},
        {"discovery length", set(113, 0x0f)},
        {"page after last page", set(118, 3)},
        {"universe 0 in the list", set(121, 0)},
        {"list not ascending", set(123, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(e131::decodeDiscovery(c.datagram).has_value());
    }
    // Each decoder refuses the other kind: discovery bytes fail as data, and data bytes fail as
    // discovery.
    EXPECT_FALSE(e131::decodeData(valid).has_value());
    EXPECT_FALSE(e131::decodeDiscovery(golden::e131Data({.slots = 8}).data()).has_value());
}

TEST(E131, MulticastGroupIsHighAndLowByteOfTheUniverse) {
    using Group = std::array<uint8_t, 4>;
    // The group is 239.255 followed by the universe's high and low byte. For example, 256 = 0x0100
    // gives 1.0, and 250 × 256 + 214 = 64214 is the discovery universe.
    EXPECT_EQ(e131::multicastGroup(1), (Group{239, 255, 0, 1}));
    EXPECT_EQ(e131::multicastGroup(256), (Group{239, 255, 1, 0}));
    EXPECT_EQ(e131::multicastGroup(63999), (Group{239, 255, 249, 255}));
    EXPECT_EQ(e131::multicastGroup(e131::kDiscoveryUniverse), (Group{239, 255, 250, 214}));
}

TEST(E131, OutOfSequenceWithinTwentyBehind) {
    const struct {
        uint8_t last, received;
        bool dropped;
    } cases[] = {
        {10, 11, false},  {10, 10, true},  {10, 9, true},  {10, 247, true},
        {10, 246, false}, {255, 0, false}, {0, 255, true}, {10, 200, false},
    };
    // A packet is dropped when received − last, taken as a signed 8-bit difference, is in −19..0.
    // So 10 then 247 is −19 and dropped, while 10 then 246 is −20 and kept. Across the wrap, 255
    // then 0 is +1 and kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.last) + " then " + std::to_string(c.received));
        EXPECT_EQ(e131::isOutOfSequence(c.last, c.received), c.dropped);
    }
}

}  // namespace
}  // namespace glintra
