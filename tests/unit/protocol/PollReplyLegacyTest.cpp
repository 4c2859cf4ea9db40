/*
 * Checks decodePollReplyLegacy against legacy poll replies that golden::legacyReply builds from a
 * LegacyReply description, 383 bytes long or longer. legacyRecord gives the record expected for
 * the default 16-output reply. Each test builds a reply, decodes its raw bytes, and either
 * compares the result with golden::expectSameRecord or expects no value. The tests cover the field
 * offsets, the optional tail, the seven accepted model texts, texts that must be refused, and
 * which header versions decode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenDatagrams.h"
#include "RecordExpect.h"
#include "protocol/PollReply.h"

namespace glintra {
namespace {

using golden::LegacyReply;
using golden::units;

// The record a legacy reply of 383 bytes makes of `r`, a 16-output model.
TGlintraCtrl legacyRecord(const LegacyReply& r) {
    // Fields not set below keep their defaults, so the comparison also requires the decoder to
    // leave them untouched, for example ModelName, LedType and NumBanks.
    TGlintraCtrl c;
    // Model and NumStrings are fixed here, not taken from `r`, so this record only fits a reply
    // whose model text decodes to "Glintra 16" with 16 outputs.
    c.Model = units("Glintra 16");
    c.NumStrings = 16;
    c.QuorvaneProtVer = 0;
    c.DmxSacnCapable = true;
    c.DmxArtNetCapable = false;
    c.CurrentIP = r.currentIp;
    c.DHCP = r.dhcp;
    c.Nickname = golden::nicknameUnits(r.nickname);
    // The 20-byte firmware field is kept whole with its zero padding: a 7-character text gets 13
    // zero units.
    c.Firmware = units(r.firmware + std::string(20 - r.firmware.size(), '\0'));
    c.MAC = r.mac;
    c.Temperature = r.temperature;
    c.Protocol = r.protocol;
    c.DmxMix = r.dmxMix;
    c.MixMode = r.mixMode;
    c.StaticIP = r.staticIp;
    c.SM = r.staticMask;
    c.DmxStart = r.dmxStart;
    c.SacnUniv = r.startUniverse;
    c.SacnChan = r.startChannel;
    c.DriverChip = r.driverChip;
    // Three gamma bytes are carried, at offsets 156 to 158; the fourth entry stays 0.
    c.Gamma = {r.gamma[0], r.gamma[1], r.gamma[2], 0};
    // A 383-byte reply carries only two bank voltages; banks 3 and 4 read as 0xFFFF unless the
    // optional tail holds them.
    c.Voltage = {r.voltage1, r.voltage2, 0xFFFF, 0xFFFF};
    // The per-output values come from golden::sampleOutput, not from `r`, and fill all 16 entries.
    for (std::size_t i = 0; i < 16; ++i) {
        const auto o = golden::sampleOutput(i);
        c.NumNodes[i] = o.nodes;
        c.AdvUniv[i] = o.universe;
        c.AdvChan[i] = o.channel;
        c.AdvNull[i] = o.nulls;
        c.AdvZig[i] = o.zigZag;
        c.AdvReverse[i] = o.reverse;
        c.AdvRgbOrder[i] = o.rgbOrder;
        c.Grouping[i] = o.grouping;
        c.Brightness[i] = o.brightness;
    }
    c.RgbOrder = r.rgbOrder;
    c.DmxOutOn = r.dmxOn;
    c.DmxOutUniv = r.dmxUniverse;
    c.HwRev = r.hwRev;
    c.ProtocolSpeed = r.protocolSpeed;
    c.HoldLastFrame = r.holdLastFrame;
    c.FanTemp = r.fanTemp;
    c.CurrentSM = r.currentMask;
    c.CondensedMode = r.condensedMode;
    c.MinHelmsaryVer = r.minProgramVersion;
    c.TestMode = r.testMode;
    return c;
}

// The offsets follow from the field widths at 16 outputs. Pixels per output runs from 106 to 138,
// which is 32 bytes or 2 per output, while null pixels runs from 227 to 243, 1 byte per output.
TEST(PollReplyLegacy, Reply383Bytes) {
    const LegacyReply r;
    const auto reply = golden::legacyReply(r, 383);
    ASSERT_EQ(reply.size(), 383u);
    const struct {
        const char* field;
        std::size_t offset;
    } layout[] = {
        {"model text", 12},
        {"current IP", 32},
        {"DHCP", 36},
        {"nickname", 38},
        {"firmware", 78},
        {"MAC", 98},
        {"temperature", 104},
        {"pixels per output", 106},
        {"protocol", 138},
        {"static IP", 141},
        {"static mask", 145},
        {"DMX start", 149},
        {"start universe", 151},
        {"start channel", 153},
        {"pixel IC", 155},
        {"gamma", 156},
        {"voltage 1", 159},
        {"voltage 2", 161},
        {"universe per output", 163},
        {"channel per output", 195},
        {"null pixels", 227},
        {"zig-zag", 243},
        {"reverse", 275},
        {"colour order", 291},
        {"DMX on", 294},
        {"DMX universe", 298},
        {"hardware revision", 306},
        {"protocol speed", 307},
        {"colour order per output", 308},
        {"grouping", 324},
        {"brightness", 356},
        {"hold last frame", 372},
        {"fan temperature", 373},
        {"current mask", 374},
        {"condensed mode", 378},
        {"program version", 379},
        {"test mode", 382},
    };
    for (const auto& f : layout) EXPECT_EQ(reply.offsetOf(f.field), f.offset) << f.field;

    const auto decoded = decodePollReplyLegacy(reply.data());
    ASSERT_TRUE(decoded.has_value());
    golden::expectSameRecord(*decoded, legacyRecord(r));
}

// Later firmware appends the LED type (384 bytes) and the voltages of banks 3 and 4 (388).
TEST(PollReplyLegacy, OptionalTail) {
    // 383 bytes carry no tail. 384 to 387 carry the LED type but not all four voltage bytes, so
    // banks 3 and 4 stay 0xFFFF. 388 carries both voltages, and the 12 extra bytes of a 400-byte
    // reply are ignored.
    const struct {
        std::size_t length;
        uint8_t ledType;
        uint16_t voltage3, voltage4;
    } cases[] = {
        {383, 0, 0xFFFF, 0xFFFF}, {384, 1, 0xFFFF, 0xFFFF}, {387, 1, 0xFFFF, 0xFFFF},
        {388, 1, 0x0102, 0x0000}, {400, 1, 0x0102, 0x0000},
    };
    for (const auto& c : cases) {
        const LegacyReply r;
        const auto reply = golden::legacyReply(r, c.length);
        ASSERT_EQ(reply.size(), c.length);
        auto want = legacyRecord(r);
        want.LedType = c.ledType;
        want.Voltage[2] = c.voltage3;
        want.Voltage[3] = c.voltage4;
        const auto decoded = decodePollReplyLegacy(reply.data());
        ASSERT_TRUE(decoded.has_value()) << c.length;
        SCOPED_TRACE(testing::Message() << c.length << " bytes");
        golden::expectSameRecord(*decoded, want);
    }
}

// The model text decides outputs and the name shown. Every model fills all 16 entries of
// each per-output group.
TEST(PollReplyLegacy, SevenModelTexts) {
    const struct {
        const char* text;
        uint8_t outputs;
        const char* shown;
    } cases[] = {
        {"Glintra 16", 16, "Glintra 16"},
        {"Glintra 4", 4, "Glintra 4"},
        {"Tavrel 16", 16, "Tavrel 16"},
        {"Glintra 16 LR", 16, "Glintra 16 Long Range"},
        {"Glintra 4 Rugged", 4, "Glintra 4 Rugged"},
        {"Glintra 4 Pro", 4, "Glintra 4 Pro"},
        {"Glintra 16 PP", 16, "Glintra 16 Plug & Play"},
    };
    // A model added to legacyModels without a matching case here fails this check.
    ASSERT_EQ(legacyModels().size(), std::size(cases));
    for (const auto& c : cases) {
        LegacyReply r;
        r.modelText = c.text;
        const auto decoded = decodePollReplyLegacy(golden::legacyReply(r).data());
        ASSERT_TRUE(decoded.has_value()) << c.text;
        EXPECT_EQ(decoded->NumStrings, c.outputs) << c.text;
        EXPECT_EQ(decoded->Model, units(c.shown)) << c.text;
        // Legacy decoding fills Model with the shown name and leaves ModelName empty.
        EXPECT_EQ(decoded->ModelName, Text()) << c.text;
        // Entry 15 is filled even for 4-output models, and entry 16, past the 16 the reply
        // carries, stays 0.
        EXPECT_EQ(decoded->NumNodes[15], golden::sampleOutput(15).nodes) << c.text;
        EXPECT_EQ(decoded->Brightness[15], golden::sampleOutput(15).brightness) << c.text;
        EXPECT_EQ(decoded->NumNodes[16], 0u) << c.text;
    }
}

TEST(PollReplyLegacy, UnknownModelTextsAreIgnored) {
    // Matching is exact and case-sensitive. A stray byte after the terminating zero, a trailing
    // character or space, a prefix of a known name, an unknown number and an empty text are each
    // refused.
    const std::string cases[] = {
        std::string("Glintra 4\0X", 11),  // stray byte after the name and its zero
        "Glintra 4X",
        "Glintra 4 ",
        "glintra 4",
        "Glintra 8",
        "Glintra",
        "",
        "Glintra 16 LR extra!",  // all 20 bytes used
    };
    for (const auto& text : cases) {
        LegacyReply r;
        r.modelText = text;
        EXPECT_FALSE(decodePollReplyLegacy(golden::legacyReply(r).data()).has_value()) << text;
    }
}

TEST(PollReplyLegacy, OnlyLegacyVersionsDecode) {
    // Header versions 0 to 4 are legacy. 5 and 8 belong to the current layout that decodePollReply
    // reads, so they must yield no value here.
    for (uint8_t version : {0, 1, 2, 3, 4, 5, 8}) {
        LegacyReply r;
        r.version = version;
        EXPECT_EQ(decodePollReplyLegacy(golden::legacyReply(r).data()).has_value(), version <= 4)
            << int(version);
    }
}

}  // namespace
}  // namespace glintra
