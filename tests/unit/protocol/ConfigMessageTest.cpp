/*
 * Tests the configuration encoder against a layout built from its field table, and the fixed
 * legacy layout against a list of byte offsets. A sample record fills every per-output and DMX
 * entry with distinct values, so an extra entry, a missing entry or a swapped field gives a wrong
 * byte. Named marks in the golden builder pin each field's offset, and lengths follow from the
 * output count N and the DMX count D. Other tests check that values are cut to their low bits, and
 * that versions above 8 or counts above capacity return nullopt.
 */
#include "protocol/ConfigMessages.h"

#include <gtest/gtest.h>

#include <vector>

#include "GoldenBytes.h"
#include "RecordExpect.h"

namespace glintra {
namespace {

// A record with every per-output and DMX512 entry set, so an entry sent beyond the counts
// (or, in the legacy message, beyond the sixteenth) shows up as a wrong byte. Neighbouring
// fields hold different values so a swapped field shows too.
TGlintraCtrl sampleRecord(uint8_t version, uint8_t outputs, uint8_t dmx) {
    // The output and DMX counts decide how many entries the current message sends; the loop below
    // fills all kMaxOutputs entries either way.
    TGlintraCtrl c;
    c.QuorvaneProtVer = version;
    c.NumStrings = outputs;
    c.DMXOutputs = dmx;
    c.CurrentIP = {192, 168, 0, 50};
    c.MAC = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    c.DHCP = 0;
    c.StaticIP = {192, 168, 0, 51};
    c.SM = {255, 255, 0, 0};
    c.Protocol = 2;
    c.HoldLastFrame = 1;
    c.SimpleConfig = 3;
    for (std::size_t i = 0; i < kMaxOutputs; ++i) {
        const auto n = static_cast<uint16_t>(i);
        c.NumNodes[i] = 0x0100u + 10 * n;
        c.AdvUniv[i] = static_cast<uint16_t>(0x0201 + n);
        c.AdvChan[i] = static_cast<uint16_t>(0x0103 + 17 * n);
        c.AdvNull[i] = static_cast<uint8_t>(i);
        c.AdvZig[i] = static_cast<uint16_t>(0x0300 + n);
        c.AdvReverse[i] = static_cast<uint8_t>(i % 2);
        c.AdvRgbOrder[i] = static_cast<uint8_t>(i % 6);
        c.Grouping[i] = static_cast<uint16_t>(0x0400 + n);
        c.Brightness[i] = static_cast<uint8_t>(100 - i);
    }
    c.DmxOutOn = {1, 0, 1, 1};
    c.DmxOutUniv = {0x0105, 0x0206, 0x0307, 0x0408};
    c.DriverChip = 5;
    c.LedType = 1;
    c.ProtocolSpeed = 3;
    c.CondensedMode = 2;
    c.Gamma = {22, 23, 24, 25};
    c.Nickname = golden::nicknameUnits("Stage left");
    c.FanTemp = 45;
    // Carried by other messages only.
    c.SacnUniv = 0x7777;
    c.RgbOrder = {9, 9, 9};
    c.TestModeCols = {1, 2, 3, 4};
    return c;
}

// The configuration message written from its table: header, fixed fields, nine per-output
// blocks of N entries, D DMX on/off bytes, D universes, chip and options, gamma (white from
// version 6), 40 nickname bytes, fan temperature.
golden::Bytes expectedConfig(const TGlintraCtrl& c) {
    // The fixed part is 30 bytes before the per-output blocks (header 12, MAC 6, DHCP 1, address
    // 4, mask 4, three option bytes). The blocks take 14 bytes per output and 3 per DMX output,
    // followed by 4 option bytes, 3 or 4 gamma bytes, 40 nickname bytes and the fan byte.
    const std::size_t n = c.NumStrings;
    const std::size_t d = c.DMXOutputs;
    golden::Bytes b;
    b.header(0x0005, c.QuorvaneProtVer);
    b.mark("MAC").raw(c.MAC);
    b.mark("DHCP").u8(c.DHCP);
    b.mark("static IP").raw(c.StaticIP);
    b.mark("static mask").raw(c.SM);
    b.mark("protocol").u8(c.Protocol);
    b.mark("hold last frame").u8(c.HoldLastFrame);
    b.mark("flags").u8(c.SimpleConfig);
    b.mark("pixels per output");
    // The cast keeps the low 16 bits, which is what the encoder is expected to send.
    for (std::size_t i = 0; i < n; ++i) b.u16(static_cast<uint16_t>(c.NumNodes[i]));
    b.mark("start universe");
    for (std::size_t i = 0; i < n; ++i) b.u16(c.AdvUniv[i]);
    b.mark("start channel");
    for (std::size_t i = 0; i < n; ++i) b.u16(c.AdvChan[i]);
    b.mark("null pixels");
    for (std::size_t i = 0; i < n; ++i) b.u8(c.AdvNull[i]);
    b.mark("zig-zag");
    for (std::size_t i = 0; i < n; ++i) b.u16(c.AdvZig[i]);
    b.mark("reverse");
    for (std::size_t i = 0; i < n; ++i) b.u8(c.AdvReverse[i]);
    b.mark("colour order");
    for (std::size_t i = 0; i < n; ++i) b.u8(c.AdvRgbOrder[i]);
    b.mark("grouping");
    for (std::size_t i = 0; i < n; ++i) b.u16(c.Grouping[i]);
    b.mark("brightness");
    for (std::size_t i = 0; i < n; ++i) b.u8(c.Brightness[i]);
    b.mark("DMX on");
    for (std::size_t j = 0; j < d; ++j) b.u8(c.DmxOutOn[j]);
    b.mark("DMX universe");
    for (std::size_t j = 0; j < d; ++j) b.u16(c.DmxOutUniv[j]);
    b.mark("pixel IC").u8(c.DriverChip);
    b.mark("LED type").u8(c.LedType);
    b.mark("speed").u8(c.ProtocolSpeed);
    b.mark("output mode").u8(c.CondensedMode);
    b.mark("gamma").u8(c.Gamma[0]).u8(c.Gamma[1]).u8(c.Gamma[2]);
    if (c.QuorvaneProtVer >= 6) b.mark("gamma white").u8(c.Gamma[3]);
    b.mark("nickname");
    // Each nickname unit sends only its low byte, and the loop writes all of them, padding
    // included.
    for (char16_t unit : c.Nickname) b.u8(static_cast<uint8_t>(unit));
    b.mark("fan").u8(c.FanTemp);
    return b;
}

TEST(ConfigMessage, EightOutputsOneDmxVersion8) {
    const auto record = sampleRecord(8, 8, 1);
    const auto want = expectedConfig(record);
    // 79 fixed bytes plus 14 × 8 plus 3 × 1 gives 194; the DMX block starts at 30 + 112 = 142.
    ASSERT_EQ(want.size(), 194u);
    EXPECT_EQ(want.offsetOf("DMX on"), 142u);
    EXPECT_EQ(want.offsetOf("DMX universe"), 143u);
    EXPECT_EQ(want.offsetOf("pixel IC"), 145u);
    EXPECT_EQ(want.offsetOf("nickname"), 153u);
    EXPECT_EQ(want.offsetOf("fan"), 193u);
    EXPECT_EQ(encodeConfig(record), want.data());
}

// 78 + 14N + 3D bytes for version 5 (no white gamma), 79 + 14N + 3D from version 6.
TEST(ConfigMessage, LengthAndLayoutPerVersion) {
    const struct {
        uint8_t version, outputs, dmx;
        std::size_t length, nicknameAt;
    } cases[] = {
        {5, 0, 0, 78, 37},    {6, 0, 0, 79, 38},    {7, 0, 0, 79, 38},    {8, 0, 0, 79, 38},
        {5, 16, 2, 308, 267}, {6, 16, 2, 309, 268}, {8, 32, 4, 539, 498},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " N=" << int(c.outputs)
                                        << " D=" << int(c.dmx));
        const auto record = sampleRecord(c.version, c.outputs, c.dmx);
        const auto want = expectedConfig(record);
        ASSERT_EQ(want.size(), c.length);
        EXPECT_EQ(want.offsetOf("nickname"), c.nicknameAt);
        EXPECT_EQ(encodeConfig(record), want.data());
    }
}

TEST(ConfigMessage, PixelCountSendsItsLow16Bits) {
    auto record = sampleRecord(8, 1, 0);
    // The first pixel count sits big-endian at offsets 30 and 31.
    record.NumNodes[0] = 70000;  // 4464 = 0x1170 after dropping 0x10000
    const auto bytes = encodeConfig(record);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ((*bytes)[30], 0x11);
    EXPECT_EQ((*bytes)[31], 0x70);
}

TEST(ConfigMessage, NicknameCharactersSendTheirLowByte) {
    // With no outputs and version 6, the nickname starts at 38, so unit 39 is at 77.
    auto record = sampleRecord(6, 0, 0);
    record.Nickname[0] = u'\u0141';
    record.Nickname[1] = u'\u00E9';
    record.Nickname[39] = u'\uFF5A';
    const auto bytes = encodeConfig(record);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ((*bytes)[38], 0x41);
    EXPECT_EQ((*bytes)[39], 0xE9);
    EXPECT_EQ((*bytes)[38 + 39], 0x5A);
}

TEST(ConfigMessage, NothingBeyondVersion8OrCapacities) {
    const struct {
        const char* what;
        uint8_t version, outputs, dmx;
    } cases[] = {
        {"version 9", 9, 8, 1},     {"version 255", 255, 8, 1}, {"33 outputs", 8, 33, 1},
        {"255 outputs", 8, 255, 1}, {"5 DMX outputs", 8, 8, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeConfig(sampleRecord(c.version, c.outputs, c.dmx)), std::nullopt) << c.what;
    }
}

TEST(ConfigMessageLegacy, FixedLayoutOf16Outputs) {
    // The record claims version 0 and no DMX outputs. The legacy message still writes version 2,
    // all 16 outputs and all four DMX entries.
    auto record = sampleRecord(0, 16, 0);
    record.DmxMix = 7;
    record.MixMode = 9;
    record.DmxStart = 0x0A0B;
    record.SacnUniv = 1;
    record.SacnChan = 1;
    record.NumNodes[0] = 170;
    record.AdvUniv[0] = 300;
    record.RgbOrder = {255, 255, 255};
    // U+0141 keeps its low byte 0x41, which appears as the third nickname byte below.
    record.Nickname[2] = u'\u0141';

    golden::Bytes want;
    want.header(0x0005, 2);
    // 20 bytes of model text follow the 12-byte header, so DHCP lands at 32.
    want.mark("model text").text("Glintra 16", 20);
    want.mark("DHCP").u8(record.DHCP);
    want.mark("nickname").raw({'S', 't', 0x41, 'g', 'e', ' ', 'l', 'e', 'f', 't'}).fill(30, 0);
    want.mark("pixels per output");
    for (std::size_t i = 0; i < 16; ++i) want.u16(static_cast<uint16_t>(record.NumNodes[i]));
    want.mark("protocol").u8(record.Protocol);
    want.mark("DMX mix").u8(7).mark("mix mode").u8(9);
    want.mark("static IP").raw(record.StaticIP);
    want.mark("static mask").raw(record.SM);
    want.mark("DMX start").u16(0x0A0B);
    // The start universe and channel here come from SacnUniv and SacnChan, not from the per-output
    // arrays.
    want.mark("start universe").u16(1).mark("start channel").u16(1);
    want.mark("pixel IC").u8(record.DriverChip);
    want.mark("gamma").u8(22).u8(23).u8(24);
    want.mark("universe per output");
    for (std::size_t i = 0; i < 16; ++i) want.u16(record.AdvUniv[i]);
    want.mark("channel per output");
    for (std::size_t i = 0; i < 16; ++i) want.u16(record.AdvChan[i]);
    want.mark("null pixels");
    for (std::size_t i = 0; i < 16; ++i) want.u8(record.AdvNull[i]);
    want.mark("zig-zag");
    for (std::size_t i = 0; i < 16; ++i) want.u16(record.AdvZig[i]);
    want.mark("reverse");
    for (std::size_t i = 0; i < 16; ++i) want.u8(record.AdvReverse[i]);
    // The three colour-order bytes come from RgbOrder, while the per-output orders follow the
    // speed byte.
    want.mark("colour order").raw({255, 255, 255});
    want.mark("DMX on").raw(record.DmxOutOn);
    want.mark("DMX universe");
    // All four DMX universes are written even though the record's DMXOutputs is 0.
    for (uint16_t u : record.DmxOutUniv) want.u16(u);
    want.mark("speed").u8(record.ProtocolSpeed);
    want.mark("colour order per output");
    for (std::size_t i = 0; i < 16; ++i) want.u8(record.AdvRgbOrder[i]);
    want.mark("grouping");
    for (std::size_t i = 0; i < 16; ++i) want.u16(record.Grouping[i]);
    want.mark("brightness");
    for (std::size_t i = 0; i < 16; ++i) want.u8(record.Brightness[i]);
    want.mark("hold last frame").u8(record.HoldLastFrame);
    want.mark("fan").u8(record.FanTemp);
    want.mark("output mode").u8(record.CondensedMode);
    want.mark("LED type").u8(record.LedType);

    ASSERT_EQ(want.size(), kLegacyConfigLength);
    const struct {
        const char* field;
        std::size_t offset;
    } layout[] = {
        {"DHCP", 32},
        {"nickname", 33},
        {"pixels per output", 73},
        {"protocol", 105},
        {"static IP", 108},
        {"DMX start", 116},
        {"start universe", 118},
        {"pixel IC", 122},
        {"gamma", 123},
        {"universe per output", 126},
        {"channel per output", 158},
        {"null pixels", 190},
        {"zig-zag", 206},
        {"reverse", 238},
        {"colour order", 254},
        {"DMX on", 257},
        {"DMX universe", 261},
        {"speed", 269},
        {"colour order per output", 270},
        {"grouping", 286},
        {"brightness", 318},
        {"hold last frame", 334},
        {"fan", 335},
        {"output mode", 336},
        {"LED type", 337},
    };
    for (const auto& f : layout) EXPECT_EQ(want.offsetOf(f.field), f.offset) << f.field;

    const auto bytes = encodeConfigLegacy(record);
    EXPECT_EQ(bytes, want.data());
    ASSERT_EQ(bytes.size(), 338u);
    // Pixel count 170 is 0x00AA, the first entry at offset 73.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 73, bytes.begin() + 75),
              (std::vector<uint8_t>{0x00, 0xAA}));
    // Universe 300 is 0x012C at offset 126.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 126, bytes.begin() + 128),
              (std::vector<uint8_t>{0x01, 0x2C}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 118, bytes.begin() + 122),
              (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x01}));
}

// Only the output count picks the model text, and the version byte is always 2, whatever
// version the record holds.
TEST(ConfigMessageLegacy, ModelTextFollowsOutputCount) {
    const struct {
        uint8_t outputs;
        const char* text;
    } cases[] = {{16, "Glintra 16"}, {4, "Glintra 4"}, {32, "Glintra 4"}, {0, "Glintra 4"}};
    for (const auto& c : cases) {
        // Version 9 and 32 outputs would be refused by the current encoder, but the legacy one
        // still returns all 338 bytes. Only 16 outputs selects the longer model text; 4, 32 and 0
        // all give the other one.
        auto record = sampleRecord(9, c.outputs, 4);
        const auto bytes = encodeConfigLegacy(record);
        ASSERT_EQ(bytes.size(), 338u);
        EXPECT_EQ(bytes[11], 2);
        golden::Bytes text;
        text.text(c.text, 20);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 32), text.data())
            << int(c.outputs);
    }
}

}  // namespace
}  // namespace glintra
