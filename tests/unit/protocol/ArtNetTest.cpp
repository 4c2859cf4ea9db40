/*
 * Tests the Art-Net encoders and decoders for ArtDmx, ArtPoll and ArtPollReply against golden
 * datagrams built field by field. Other tests cover the sequence counter and how output port
 * addresses come from a reply's net, sub-net and SwOut fields. A decoder is given a truncated
 * datagram, a changed field or extra trailing bytes, and each test checks whether it still accepts
 * the input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LightingGolden.h"
#include "protocol/ArtNet.h"

namespace glintra {
namespace {

using artnet::Dmx;

TEST(ArtDmx, EncodesTheGoldenDatagramAndDecodesItBack) {
    // A Dmx is built as {sequence, physical, portAddress, data}. The port address splits into
    // SubUni (low byte, offset 14) and Net (high 7 bits, offset 15); for example 0x0123 gives 0x23
    // and 0x01. An odd slot count is padded with one zero, so 511 slots send length 512.
    const struct {
        std::string what;
        Dmx dmx;
        uint16_t length;               // the length field
        std::vector<uint8_t> carried;  // the slots on the wire
        uint8_t subUni, net;           // bytes 14 and 15
    } cases[] = {
        {"one slot, padded with a zero", {1, 0, 0, {0xff}}, 2, {0xff, 0x00}, 0x00, 0x00},
        {"two slots", {2, 0, 1, {0x12, 0x34}}, 2, {0x12, 0x34}, 0x01, 0x00},
        {"511 slots padded",
         {3, 0, 0x0123, golden::goldenSlots(511)},
         512,
         golden::appended(golden::goldenSlots(511), {0}),
         0x23,
         0x01},
        {"512 slots",
         {255, 0, 0x10, golden::goldenSlots(512)},
         512,
         golden::goldenSlots(512),
         0x10,
         0x00},
        {"highest port address", {0, 0, 0x7fff, {1, 2, 3, 4}}, 4, {1, 2, 3, 4}, 0xff, 0x7f},
        {"net high bits", {9, 3, 0x5a21, {9, 9}}, 2, {9, 9}, 0x21, 0x5a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto expected = golden::artDmx(c.dmx.sequence, c.dmx.portAddress, c.length, c.carried);
        auto bytes = expected.data();
        // The golden builder leaves the physical byte at offset 13 unset, so it is copied in here.
        bytes[13] = c.dmx.physical;
        EXPECT_EQ(expected.offsetOf("length"), artnet::kDmxLengthOffset);
        EXPECT_EQ(bytes[artnet::kDmxSubUniOffset], c.subUni);
        EXPECT_EQ(bytes[artnet::kDmxNetOffset], c.net);
        EXPECT_EQ(artnet::encodeDmx(c.dmx), bytes);

        const auto decoded = artnet::decodeDmx(bytes);
        ASSERT_TRUE(decoded.has_value());
        // The decoder returns the padded slots as sent, so the expected value takes the carried
        // bytes, not the input data.
        Dmx padded = c.dmx;
        padded.data = c.carried;
        EXPECT_EQ(*decoded, padded);
    }
}

TEST(ArtDmx, RefusesToEncodeWhatNoNodeAccepts) {
    // Port address 0x8000 needs a sixteenth bit, 513 slots exceed the maximum of 512, and zero
    // slots leave nothing to send; each gives an empty result.
    EXPECT_TRUE(artnet::encodeDmx({0, 0, 0x8000, {1, 2}}).empty());
    EXPECT_TRUE(artnet::encodeDmx({0, 0, 0, std::vector<uint8_t>(513, 1)}).empty());
    EXPECT_TRUE(artnet::encodeDmx({0, 0, 0, {}}).empty());
}

TEST(ArtDmx, RejectsTruncatedAndWrongFields) {
    // Four slots with length 4 make an 18-byte header plus 4 bytes of data, which is 22 bytes.
    const auto valid = golden::artDmx(5, 0x0102, 4, {1, 2, 3, 4}).data();
    ASSERT_TRUE(artnet::decodeDmx(valid).has_value());
    // Each call copies the valid datagram and changes one byte, so each case breaks a single
    // field.
    const auto set = [&](std::size_t offset, uint8_t value) {
        auto d = valid;
        d.at(offset) = value;
        return d;
    };
    const struct {
        std::string what;
        std::vector<uint8_t> datagram;
    } cases[] = {
        {"one slot short", {valid.begin(), valid.end() - 1}},
        {"header only", {valid.begin(), valid.begin() + 18}},
        {"header less one byte", {valid.begin(), valid.begin() + 17}},
        {"ID", set(0, 'a')},
        {"ID's NUL", set(7, ' ')},
        {"opcode sent high byte first", golden::changed(valid, 8, {0x50, 0x00})},
        {"ArtPoll opcode", set(9, 0x20)},
        {"protocol version 13", set(11, 13)},
        {"net above 7 bits", set(15, 0x80)},
        {"odd length", set(17, 3)},
        {"length 0", set(17, 0)},
        {"length 514", golden::artDmx(0, 0, 514, std::vector<uint8_t>(514, 0)).data()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(artnet::decodeDmx(c.datagram).has_value());
    }
}

TEST(ArtDmx, IgnoresBytesAfterTheSlotsAndAcceptsLaterVersions) {
    auto d = golden::artDmx(5, 7, 2, {8, 9}).data();
    d.push_back(0xee);
    d[10] = 0;
    // Byte 10 set to zero and byte 11 to 15 give protocol version 15.
    d[11] = 15;
    const auto decoded = artnet::decodeDmx(d);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->data, (std::vector<uint8_t>{8, 9}));
}

TEST(ArtDmx, SequenceNumbersSkipZero) {
    EXPECT_EQ(artnet::nextSequence(0), 1);
    EXPECT_EQ(artnet::nextSequence(1), 2);
    EXPECT_EQ(artnet::nextSequence(254), 255);
    // 255 wraps to 1, so the counter never returns 0 (0 is skipped).
    EXPECT_EQ(artnet::nextSequence(255), 1);
}

TEST(ArtPoll, FourteenBytesOfProtocol14) {
    // A poll is the header with opcode 0x2000, version 14, then the bytes 0x00 and 0x10, which is
    // 14 bytes in all.
    const auto expected = golden::artHeader(0x2000).u16(14).u8(0x00).u8(0x10).data();
    EXPECT_EQ(artnet::encodePoll(), expected);
    EXPECT_TRUE(artnet::isPoll(expected));
    // Earlier versions' 12-byte polls are polls too; 11 bytes end inside the version.
    EXPECT_TRUE(artnet::isPoll({expected.begin(), expected.begin() + 12}));
    // 11 bytes hold only the high byte of the protocol version, so the poll is refused.
    EXPECT_FALSE(artnet::isPoll({expected.begin(), expected.begin() + 11}));
    EXPECT_FALSE(artnet::isPoll(golden::artDmx(0, 0, 2, {0, 0}).data()));
}

artnet::PollReply sampleReply() {
    artnet::PollReply r;
    r.address = {10, 77, 0, 21};
    r.firmwareVersion = 0x0102;
    r.netSwitch = 0x12;
    r.subSwitch = 0x03;
    r.oem = 0x2a2b;
    r.shortName = "Node A";
    r.longName = "Glintra test node A";
    r.nodeReport = "#0001 [0001] ok";
    r.numPorts = 4;
    // Port 2 has type 0x40 and is left out of the output port addresses below, while the ports
    // typed 0x80 are listed.
    r.portTypes = {0x80, 0x80, 0x40, 0x80};
    r.swIn = {0, 0, 5, 0};
    r.swOut = {0, 1, 2, 0x1f};
    r.style = 0;
    r.mac = {2, 0x47, 0x4c, 0, 0, 0x21};
    r.bindIndex = 1;
    return r;
}

// Builds the whole reply in field order; the total must equal kPollReplyLength (239 bytes). Port
// 6454 is 0x1936, so 0x36 comes first.
golden::Bytes goldenReply(const artnet::PollReply& r) {
    auto b = golden::artHeader(0x2100);
    b.raw(r.address)
        .u8(0x36)
        .u8(0x19)  // port 6454, low byte first
        .u16(r.firmwareVersion)
        .u8(r.netSwitch)
        .u8(r.subSwitch)
        .u16(r.oem)
        .u8(0)
        .u8(0)
        .u16(0)  // UBEA version, Status1, ESTA manufacturer
        .text(r.shortName, 18)
        .text(r.longName, 64)
        .text(r.nodeReport, 64)
        .mark("numPorts")
        .u16(r.numPorts)
        .raw(r.portTypes)
        .fill(8, 0)  // GoodInput, GoodOutputA
        .raw(r.swIn)
        .mark("swOut")
        .raw(r.swOut)
        .fill(6, 0)  // AcnPriority, SwMacro, SwRemote, spare
        .u8(r.style)
        .raw(r.mac)
        .raw(r.address)  // BindIp
        .u8(r.bindIndex)
        .fill(27, 0);  // Status2 to the filler
    return b;
}

TEST(ArtPollReply, EncodesTheGoldenDatagramAndDecodesItBack) {
    const auto r = sampleReply();
    const auto expected = goldenReply(r);
    ASSERT_EQ(expected.size(), artnet::kPollReplyLength);
    // Header, address, port, firmware, switches, OEM, three status bytes and the three name fields
    // add up to 172.
    EXPECT_EQ(expected.offsetOf("numPorts"), 172u);
    EXPECT_EQ(expected.offsetOf("swOut"), 190u);
    EXPECT_EQ(artnet::encodePollReply(r), expected.data());
    EXPECT_EQ(artnet::decodePollReply(expected.data()), r);
}

TEST(ArtPollReply, OutputPortAddressesJoinNetSubNetAndSwOut) {
    const auto r = sampleReply();
    // Net 0x12 fills the high byte, sub-net 0x03 the next nibble and SwOut the low nibble: 0x1200
    // | 0x30 | 0x0 = 0x1230.
    EXPECT_EQ(r.outputPortAddress(0), 0x1230);
    // SwOut keeps only its low nibble; port 2 is an input.
    EXPECT_EQ(r.outputPortAddresses(), (std::vector<uint16_t>{0x1230, 0x1231, 0x123f}));
    auto two = r;
    two.numPorts = 2;
    // Only the first numPorts ports are considered, so port 3 (0x1f) drops out.
    EXPECT_EQ(two.outputPortAddresses(), (std::vector<uint16_t>{0x1230, 0x1231}));
}

// With SwOut at 190, the spare bytes bring the style to 200, the MAC to 201-206, the bind IP to
// 207-210 and the bind index to 211. Fields beyond a short reply's end decode as zero, and 198
// bytes is the shortest length the decoder accepts.
TEST(ArtPollReply, ShortRepliesOfEarlierVersionsAndWhatFails) {
    const auto full = goldenReply(sampleReply()).data();
    const struct {
        std::string what;
        std::size_t length;
        bool decodes;
        uint8_t bindIndex;
        uint8_t macLast;
    } cases[] = {
        {"whole", 239, true, 1, 0x21},
        {"ends after the bind index", 212, true, 1, 0x21},
        {"ends before the bind index", 211, true, 0, 0x21},
        {"ends inside the MAC", 206, true, 0, 0},
        {"shortest accepted", 198, true, 0, 0},
        {"one byte shorter", 197, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto decoded = artnet::decodePollReply({full.begin(), full.begin() + c.length});
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (!decoded) continue;
        EXPECT_EQ(decoded->shortName, "Node A");
        EXPECT_EQ(decoded->swOut, sampleReply().swOut);
        EXPECT_EQ(decoded->bindIndex, c.bindIndex);
        EXPECT_EQ(decoded->mac[5], c.macLast);
    }
    auto longer = full;
    longer.resize(260, 0xee);  // fields a later version may add are not read
    EXPECT_EQ(artnet::decodePollReply(longer), sampleReply());
    auto wrongOpcode = full;
    wrongOpcode[9] = 0x20;
    EXPECT_FALSE(artnet::decodePollReply(wrongOpcode).has_value());
    auto wrongId = full;
    // Byte 3 lies inside the eight-byte ID, so changing it makes the reply unknown.
    wrongId[3] = '_';
    EXPECT_FALSE(artnet::decodePollReply(wrongId).has_value());
}

}  // namespace
}  // namespace glintra
