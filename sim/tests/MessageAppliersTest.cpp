/*
 * Checks the simulator's appliers for incoming configuration, network, test mode, identify and
 * bootloader messages against a simulated controller record. Helpers here use ByteWriter to build
 * each message byte by byte in the layout the program sends. Each test then either compares the
 * record's fields after a successful apply, or expects ok to be false, a non-empty reason and an
 * unchanged record for malformed, foreign or wrong-generation messages. Current and legacy
 * controllers come from the shared test support and use different appliers, so several tests feed
 * one generation's message to the other. Poll replies are built after some applies to show that
 * the new state is reported.
 */
#include "sim/MessageAppliers.h"

#include <gtest/gtest.h>

#include "model/ControllerRules.h"
#include "protocol/ByteWriter.h"
#include "sim/ReplyWriters.h"
#include "sim/tests/SimTestSupport.h"

namespace glintra::sim {
namespace {

using testing::currentController;
using testing::header;
using testing::legacyController;
using testing::text;

// Matches the MAC that currentController gives every current record, so messages built with the
// default argument are addressed to that controller.
const MacAddress kMac{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};

// A configuration message of the current layout: N outputs, D DMX512 outputs, output i with
// 100 + i pixels and start universe 200 + i, static address 10.77.0.50/24, nickname "Roof",
// fan at 55.
std::vector<uint8_t> currentConfig(uint8_t version, int n, int d, const MacAddress& mac = kMac) {
    ByteWriter out;
    writeHeader(out, Opcode::Config, version);
    out.bytes(mac);
    out.u8(0);  // static
    out.bytes(std::array<uint8_t, 4>{10, 77, 0, 50});
    out.bytes(std::array<uint8_t, 4>{255, 255, 255, 0});
    out.u8(1);  // Art-Net
    out.u8(1);  // hold last frame
    out.u8(0);  // per-output configuration
    // The per-output part takes 14 bytes for each of the N outputs (five 16-bit and four 8-bit
    // fields), so with N = 8 it runs from offset 30 to 141.
    for (int i = 0; i < n; ++i) out.u16(static_cast<uint16_t>(100 + i));
    for (int i = 0; i < n; ++i) out.u16(static_cast<uint16_t>(200 + i));
    for (int i = 0; i < n; ++i) out.u16(1);
    out.zeros(static_cast<std::size_t>(n));      // null pixels
    out.zeros(2 * static_cast<std::size_t>(n));  // zig-zag
    out.zeros(static_cast<std::size_t>(n));      // reverse
    for (int i = 0; i < n; ++i) out.u8(static_cast<uint8_t>(i % 6));
    for (int i = 0; i < n; ++i) out.u16(1);
    for (int i = 0; i < n; ++i) out.u8(80);
    // Each DMX512 output adds an on byte and a 16-bit universe, three bytes in all, which puts the
    // pixel IC at 145 when N = 8 and D = 1.
    for (int j = 0; j < d; ++j) out.u8(1);
    for (int j = 0; j < d; ++j) out.u16(static_cast<uint16_t>(500 + j));
    out.u8(2);   // pixel IC
    out.u8(1);   // RGBW
    out.u8(0);   // slow
    out.u8(1);   // condensed
    out.u8(25);  // gamma red, green, blue
    out.u8(26);
    out.u8(27);
    // The white gamma byte exists only from version 6 on, so the fixed part of the message is 78
    // bytes for version 5 and 79 after that.
    if (version >= 6) out.u8(28);
    const std::string nickname = "Roof";
    // The nickname field is always kNicknameLength bytes, zero-padded; it starts at 153 for N = 8,
    // D = 1, and the asserted total of 194 with one fan byte after it leaves 40 bytes for it.
    for (std::size_t k = 0; k < kNicknameLength; ++k) out.u8(k < nickname.size() ? nickname[k] : 0);
    out.u8(55);
    return out.take();
}

TEST(CurrentConfig, TakesEveryFieldAndTheStaticAddress) {
    // The output and DMX512 counts (8 and 1) must match the message, because a message built for
    // another output count is rejected below.
    auto c = currentController(8, 10, 7, 8, 1);
    const auto message = currentConfig(8, 8, 1);
    ASSERT_EQ(message.size(), 194u);
    EXPECT_EQ(message[145], 2);    // pixel IC where the layout puts it for N = 8, D = 1
    EXPECT_EQ(message[153], 'R');  // nickname
    ASSERT_TRUE(applyCurrentConfig(c, message).ok);
    const auto& r = c.rec;
    EXPECT_EQ(r.Protocol, 1);
    // Output i gets 100 + i pixels from the builder, so checking the last output shows that the
    // whole per-output array was read.
    EXPECT_EQ(r.NumNodes[7], 107u);
    EXPECT_EQ(r.AdvUniv[0], 200);
    // Colour orders cycle through i % 6, so output 5 holds 5.
    EXPECT_EQ(r.AdvRgbOrder[5], 5);
    EXPECT_EQ(r.Brightness[7], 80);
    EXPECT_EQ(r.DmxOutOn[0], 1);
    EXPECT_EQ(r.DmxOutUniv[0], 500);
    EXPECT_EQ(r.DriverChip, 2);
    EXPECT_EQ(r.LedType, 1);
    EXPECT_EQ(r.CondensedMode, 1);
    EXPECT_EQ(r.Gamma, (std::array<uint8_t, 4>{25, 26, 27, 28}));
    EXPECT_EQ(r.Nickname[0], u'R');
    EXPECT_EQ(r.FanTemp, 55);
    // Because the message chose a static address, the applier makes it the current address at once
    // and does not only store it.
    EXPECT_EQ(r.CurrentIP, (Ipv4{10, 77, 0, 50}));
    // The next poll reply reports the new settings.
    const auto reply = pollReply(c);
    // The subtracted sizes add up to 16 bytes of fields after the nickname plus its 40 bytes, so
    // the index lands on the nickname's first character.
    EXPECT_EQ(reply[reply.size() - 3 - 1 - 4 - 1 - 4 - 1 - 2 - 40], 'R');
}

TEST(CurrentConfig, Version5HasNoWhiteGamma) {
    auto c = currentController(5, 10, 20, 4, 0);
    // Preset so the test can see that a version 5 message, which has no white gamma byte, leaves
    // this value untouched.
    c.rec.Gamma[3] = 9;
    const auto message = currentConfig(5, 4, 0);
    // 78 fixed bytes plus 14 per output for N = 4 and D = 0 give 134.
    EXPECT_EQ(message.size(), 78u + 14 * 4);
    ASSERT_TRUE(applyCurrentConfig(c, message).ok);
    EXPECT_EQ(c.rec.Gamma, (std::array<uint8_t, 4>{25, 26, 27, 9}));
    // A correct fan value shows that the nickname, and everything after it, was read one byte
    // earlier than in version 6 and later.
    EXPECT_EQ(c.rec.FanTemp, 55);
}

TEST(CurrentConfig, RejectsWhatDoesNotFitAndChangesNothing) {
    auto truncated = currentConfig(8, 8, 1);
    truncated.pop_back();
    auto extended = currentConfig(8, 8, 1);
    extended.push_back(0);
    const MacAddress other{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x00};
    // Each case differs from a valid message in one respect: the length must match exactly, the
    // MAC must be the controller's own, and the version byte and output count must be the
    // controller's.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"one byte short", truncated},
        {"one byte over", extended},
        {"another controller's MAC", currentConfig(8, 8, 1, other)},
        {"another version byte", currentConfig(7, 8, 1)},
        {"another output count", currentConfig(8, 16, 1)},
        {"header only", header(Opcode::Config, 8)},
    };
    for (const auto& [what, message] : cases) {
        auto c = currentController(8, 10, 7, 8, 1);
        // The whole record is copied so that the comparison proves a rejected apply wrote no field
        // at all, not only the fields checked elsewhere.
        const auto before = c.rec;
        const auto applied = applyCurrentConfig(c, message);
        EXPECT_FALSE(applied.ok) << what;
        EXPECT_FALSE(applied.why.empty()) << what;
        EXPECT_EQ(c.rec, before) << what;
    }
    auto legacy = legacyController();
    // Even a well-formed current message is refused by a legacy controller, which has its own
    // applier.
    EXPECT_FALSE(applyCurrentConfig(legacy, currentConfig(8, 16, 0)).ok);
}

// The message is always filled at 338 bytes first and only resized to length at the end, so a
// shorter length cuts off the tail and a longer one pads with zeros.
std::vector<uint8_t> legacyConfig(std::size_t length = 338, uint8_t version = 2) {
    std::vector<uint8_t> m = header(Opcode::Config, version);
    m.resize(338, 0);
    const std::string model = "Glintra 16";
    // The model text occupies offsets 12 to 31, and the applier checks it against the controller's
    // output count.
    std::copy(model.begin(), model.end(), m.begin() + 12);
    m[32] = 0;    // static
    m[33] = 'Y';  // nickname
    m[74] = 170;  // pixels of output 1
    m[105] = 2;   // protocol
    m[106] = 1;   // DMX mix
    m[108] = 10, m[109] = 77, m[110] = 0, m[111] = 60;
    m[112] = m[113] = m[114] = 255;
    m[118] = 0, m[119] = 1;        // start universe
    m[122] = 4;                    // pixel IC
    // Universe fields are big-endian: 0x01 then 0x2C gives 300.
    m[126] = 0x01, m[127] = 0x2C;  // start universe of output 1: 300
    m[254] = m[255] = m[256] = 255;
    m[270] = 3;   // colour order of output 1
    m[318] = 90;  // brightness of output 1
    m[334] = 1;   // hold last frame
    m[335] = 48;  // fan
    m[336] = 1;   // condensed
    m[337] = 1;   // RGBW
    m.resize(length, 0);
    return m;
}

TEST(LegacyConfig, TakesTheFixedLayout) {
    auto c = legacyController();
    ASSERT_TRUE(applyLegacyConfig(c, legacyConfig()).ok);
    const auto& r = c.rec;
    EXPECT_EQ(r.Nickname[0], u'Y');
    EXPECT_EQ(r.NumNodes[0], 170u);
    EXPECT_EQ(r.Protocol, 2);
    EXPECT_EQ(r.DmxMix, 1);
    EXPECT_EQ(r.SacnUniv, 1);
    EXPECT_EQ(r.DriverChip, 4);
    EXPECT_EQ(r.AdvUniv[0], 300);
    EXPECT_EQ(r.RgbOrder, (std::array<uint8_t, 3>{255, 255, 255}));
    EXPECT_EQ(r.AdvRgbOrder[0], 3);
    EXPECT_EQ(r.Brightness[0], 90);
    EXPECT_EQ(r.HoldLastFrame, 1);
    EXPECT_EQ(r.FanTemp, 48);
    EXPECT_EQ(r.CondensedMode, 1);
    EXPECT_EQ(r.LedType, 1);
    EXPECT_EQ(r.CurrentIP, (Ipv4{10, 77, 0, 60}));
}

TEST(LegacyConfig, RejectsOtherLengthsVersionsAndCurrentControllers) {
    // 337 and 339 bracket the only accepted length, and 338 with version 8 fails on the version
    // byte alone.
    for (const auto& message : {legacyConfig(337), legacyConfig(339), legacyConfig(338, 8)}) {
        auto c = legacyController();
        const auto before = c.rec;
        EXPECT_FALSE(applyLegacyConfig(c, message).ok) << message.size();
        EXPECT_EQ(c.rec, before);
    }
    auto current = currentController(8);
    EXPECT_FALSE(applyLegacyConfig(current, legacyConfig()).ok);
}

// As the cases show, the text must name the record's output count exactly, the controller's own
// reply text with its suffix is not accepted, and every byte after the text must be zero.
TEST(LegacyConfig, ModelTextMustNameTheControllersOutputCount) {
    const auto withModel = [](const std::string& model) {
        auto m = legacyConfig();
        // Clears the whole 20-byte field first so that a shorter model leaves no characters of the
        // default text behind.
        std::fill(m.begin() + 12, m.begin() + 32, 0);
        std::copy(model.begin(), model.end(), m.begin() + 12);
        return m;
    };
    auto strayByte = withModel("Glintra 4");
    // Offset 31 is the last padding byte, well past the end of "Glintra 4" at 20.
    strayByte[31] = 1;
    const struct {
        const char* name;
        int outputs;
        std::vector<uint8_t> message;
        bool taken;
    } cases[] = {
        {"16 outputs", 16, withModel("Glintra 16"), true},
        {"4 outputs", 4, withModel("Glintra 4"), true},
        {"4 outputs named 16", 4, withModel("Glintra 16"), false},
        {"16 outputs named 4", 16, withModel("Glintra 4"), false},
        {"the reply's own model text", 16, withModel("Glintra 16 LR"), false},
        {"a stray byte in the padding", 4, strayByte, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = legacyController();
        controller.rec.NumStrings = static_cast<uint8_t>(c.outputs);
        const auto before = controller.rec;
        const Applied applied = applyLegacyConfig(controller, c.message);
        EXPECT_EQ(applied.ok, c.taken);
        if (!c.taken) {
            EXPECT_EQ(controller.rec, before);
            // A rejection must name the model in its reason, so a failure here points at the model
            // check rather than at the length or version checks.
            EXPECT_NE(applied.why.find("model"), std::string::npos) << applied.why;
        }
    }
}

std::vector<uint8_t> networkSettings(const MacAddress& mac, uint8_t dhcp, Ipv4 ip) {
    ByteWriter out;
    writeHeader(out, Opcode::NetworkConfig, 6);
    out.bytes(mac);
    out.u8(dhcp);
    out.bytes(ip);
    out.bytes(std::array<uint8_t, 4>{255, 255, 0, 0});
    return out.take();
}

TEST(NetworkSettings, StaticAddressTakesEffectDhcpKeepsTheAddress) {
    auto c = currentController(6);
    const auto message = networkSettings(kMac, 0, {192, 168, 0, 50});
    ASSERT_EQ(message.size(), 27u);
    ASSERT_TRUE(applyNetworkSettings(c, message).ok);
    EXPECT_EQ(c.rec.CurrentIP, (Ipv4{192, 168, 0, 50}));
    EXPECT_EQ(c.rec.CurrentSM, (Ipv4{255, 255, 0, 0}));
    EXPECT_EQ(c.rec.DHCP, 0);

    auto d = currentController(6);
    ASSERT_TRUE(applyNetworkSettings(d, networkSettings(kMac, 1, {192, 168, 0, 51})).ok);
    EXPECT_EQ(d.rec.DHCP, 1);
    EXPECT_EQ(d.rec.StaticIP, (Ipv4{192, 168, 0, 51}));
    EXPECT_EQ(d.rec.CurrentIP, (Ipv4{10, 77, 0, 11}));

    // Legacy controllers are addressed by MAC too; the program sends version byte 0.
    auto legacy = legacyController();
    auto forLegacy = networkSettings(legacy.rec.MAC, 0, {10, 77, 0, 70});
    // Offset 11 is the header's version byte.
    forLegacy[11] = 0;
    EXPECT_TRUE(applyNetworkSettings(legacy, forLegacy).ok);
    EXPECT_EQ(legacy.rec.CurrentIP, (Ipv4{10, 77, 0, 70}));

    auto e = currentController(6);
    // A message for another MAC is refused, and so is one that is a byte short; the final check
    // shows that e kept its address through both.
    EXPECT_FALSE(applyNetworkSettings(e, networkSettings({1, 2, 3, 4, 5, 6}, 0, {1, 1, 1, 1})).ok);
    auto shortMessage = networkSettings(kMac, 0, {1, 1, 1, 1});
    shortMessage.pop_back();
    EXPECT_FALSE(applyNetworkSettings(e, shortMessage).ok);
    EXPECT_EQ(e.rec.CurrentIP, (Ipv4{10, 77, 0, 11}));
}

// Test mode messages as the program builds them, by version and mode.
std::vector<uint8_t> testSet(uint8_t v, uint8_t mode, std::array<uint8_t, 4> colour, uint8_t output,
                             uint16_t pixel) {
    // Fields appear by version: the MAC from version 5, the white colour from 6, and the output
    // and pixel from 8; mode 8 sends four 255 bytes in place of the colours.
    ByteWriter out;
    writeHeader(out, Opcode::TestSet, v);
    if (v >= 5) out.bytes(kMac);
    out.u8(mode);
    if (mode == 8) {
        out.bytes(std::array<uint8_t, 4>{255, 255, 255, 255});
    } else {
        out.u8(colour[0]);
        out.u8(colour[1]);
        out.u8(colour[2]);
        if (v >= 6) out.u8(colour[3]);
    }
    if (v >= 8) {
        out.u8(output);
        out.u8(static_cast<uint8_t>(pixel >> 8));
        // Only single-pixel mode 8 sends the pixel's low byte; other modes send 0 there.
        out.u8(mode == 8 ? static_cast<uint8_t>(pixel) : 0);
    }
    return out.take();
}

TEST(TestSet, TakesTheFieldsOfItsVersionAndMode) {
    struct Case {
        const char* what;
        uint8_t controllerVersion, messageVersion, mode;
        std::size_t length;
        std::array<uint8_t, 4> cols;
        uint8_t output;
        uint16_t pixel;
    };
    // The lengths trace the builder: legacy 12 + 1 + 3 = 16, version 5 adds the 6-byte MAC for 22,
    // version 6 adds white for 23, and version 8 adds the output and two pixel bytes for 26.
    const Case cases[] = {
        // A legacy record holds version 0, whatever the controller's own version byte.
        {"legacy red", 4, 0, 2, 16, {9, 8, 7, 0}, 0, 1},
        {"version 5 set colour", 5, 5, 6, 22, {9, 8, 7, 0}, 0, 1},
        {"version 6 set colour", 6, 6, 6, 23, {9, 8, 7, 6}, 0, 1},
        // Other modes carry only the high byte of the stored pixel: it is not taken.
        {"version 8 set colour on output 3", 8, 8, 6, 26, {9, 8, 7, 6}, 3, 1},
        {"version 8 single pixel 300 on output 2", 8, 8, 8, 26, {0, 0, 0, 0}, 2, 300},
    };
    for (const auto& k : cases) {
        auto c = k.controllerVersion <= 4 ? legacyController(k.controllerVersion)
                                          : currentController(k.controllerVersion);
        c.rec.MAC = kMac;
        // Preset to 1 so that cases which must not take a pixel stand apart: the mode 6 message
        // would give 256 if its pixel bytes were read.
        c.rec.TestSinglePixelNum = 1;
        const auto message = testSet(k.messageVersion, k.mode, {9, 8, 7, 6}, k.output, 300);
        ASSERT_EQ(message.size(), k.length) << k.what;
        ASSERT_TRUE(applyTestSet(c, message).ok) << k.what;
        EXPECT_EQ(c.rec.TestMode, k.mode) << k.what;
        EXPECT_EQ(c.rec.TestModeCols, k.cols) << k.what;
        EXPECT_EQ(c.rec.TestOutputNum, k.output) << k.what;
        EXPECT_EQ(c.rec.TestSinglePixelNum, k.pixel) << k.what;
    }
}

TEST(TestSet, RejectsForeignVersionsMacsAndLengths) {
    auto truncated = testSet(8, 2, {}, 0, 1);
    truncated.pop_back();
    auto otherMac = testSet(8, 2, {}, 0, 1);
    // Offset 17 is the last MAC byte, right after the 12-byte header.
    otherMac[17] ^= 1;
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"version 7 message to a version 8 controller", testSet(7, 2, {}, 0, 1)},
        {"one byte short", truncated},
        {"another MAC", otherMac},
    };
    for (const auto& [what, message] : cases) {
        auto c = currentController(8);
        EXPECT_FALSE(applyTestSet(c, message).ok) << what;
        EXPECT_EQ(c.rec.TestMode, 0) << what;
    }
    auto legacy = legacyController();
    // A legacy controller refuses a version 8 test message.
    EXPECT_FALSE(applyTestSet(legacy, testSet(8, 2, {}, 0, 1)).ok);
}

// Gives 19 bytes: the header, the MAC and one duration byte.
std::vector<uint8_t> identify(const MacAddress& mac, uint8_t duration = 0) {
    ByteWriter out;
    writeHeader(out, Opcode::IdentifyOrDiagnostic, 8);
    out.bytes(mac);
    out.u8(duration);
    return out.take();
}

TEST(Identify, OwnMacStartsZeroMacStopsOnlyVersion8Knows) {
    auto c = currentController(8);
    // Another controller's MAC is neither a start nor a stop: the apply fails and identify stays
    // off.
    EXPECT_FALSE(applyIdentify(c, identify({1, 2, 3, 4, 5, 6})).ok);
    EXPECT_FALSE(c.identifyOn);
    ASSERT_TRUE(applyIdentify(c, identify(kMac, 5)).ok);
    EXPECT_TRUE(c.identifyOn);
    EXPECT_EQ(c.identifyDuration, 5);
    // An all-zero MAC is accepted and turns identify off.
    ASSERT_TRUE(applyIdentify(c, identify({})).ok);
    EXPECT_FALSE(c.identifyOn);

    auto v7 = currentController(7);
    // A version 7 controller does not take identify messages at all.
    EXPECT_FALSE(applyIdentify(v7, identify(kMac)).ok);
    EXPECT_FALSE(v7.identifyOn);
    auto longer = identify(kMac);
    longer.push_back(0);
    EXPECT_FALSE(applyIdentify(c, longer).ok);  // a diagnostic message is never an identify
}

// A current controller needs the 18-byte request carrying its MAC, and a legacy one needs the bare
// 12-byte header with version 2; each refuses the other's request.
TEST(Bootloader, EachGenerationByItsOwnRequest) {
    ByteWriter current;
    writeHeader(current, Opcode::Bootloader, 8);
    current.bytes(kMac);
    const auto currentRequest = current.take();
    const auto legacyRequest = header(Opcode::Bootloader, 2);

    auto c = currentController(8);
    EXPECT_FALSE(applyBootloaderRequest(c, legacyRequest).ok);
    ASSERT_TRUE(applyBootloaderRequest(c, currentRequest).ok);
    EXPECT_TRUE(isInBootloader(c.rec.Firmware));
    // In the bootloader the version 8 reply shrinks to 74 bytes plus the 10-character model name
    // and 10 bytes of firmware text.
    EXPECT_EQ(pollReply(c).size(), 74u + 10 + 10);
    ASSERT_TRUE(applyBootloaderRequest(c, currentRequest).ok);  // already there: no change
    // A second request leaves appFirmware alone, and it still holds the application text "V" plus
    // six ones that currentController makes for F = 7.
    EXPECT_EQ(c.appFirmware, text("V111111"));

    auto legacy = legacyController();
    EXPECT_FALSE(applyBootloaderRequest(legacy, currentRequest).ok);
    ASSERT_TRUE(applyBootloaderRequest(legacy, legacyRequest).ok);
    EXPECT_TRUE(isInBootloader(legacy.rec.Firmware));
    EXPECT_EQ(pollReply(legacy).size(), 388u);  // legacy replies keep their full layout

    // Leaving after an update takes the saved application text V1.4.11 and raises its last number.
    leaveBootloaderUpdated(legacy);
    EXPECT_EQ(legacy.rec.Firmware, text("V1.4.12"));
}

// The last run of digits is raised by one and any text after it is kept; text with no digits gets
// ".1" appended, as the "custom" and empty cases show.
TEST(NextFirmwareVersion, RaisesTheLastNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"V1.4.11", "V1.4.12"},         {"V3.2.9", "V3.2.10"},  {"V9", "V10"},
        {"V2.0.7 beta", "V2.0.8 beta"}, {"custom", "custom.1"}, {"", ".1"},
    };
    for (const auto& [before, after] : cases)
        EXPECT_EQ(nextFirmwareVersion(text(before)), text(after)) << before;
}

}  // namespace
}  // namespace glintra::sim
