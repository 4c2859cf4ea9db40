/*
 * Checks ConfigDraft, the editable copy of a controller record, and the two functions that copy an
 * edited record back onto a target. makeConfigDraft reads the record to decide which options the
 * dialog offers. For legacy controllers (protocol version 4 here) the firmware version and model
 * name decide; for current ones the protocol version and driver tables decide. The choices in
 * draft.leds start from the record and set the pixel and output limits. applyConfiguration and
 * applyNetworkSettings then decide which fields of the draft's record reach the target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "rules/config/ConfigDraft.h"

namespace glintra::config {
namespace {

// A legacy record with no driver tables; outputs go into NumStrings and the model name can be
// overridden.
TGlintraCtrl legacyController(const char16_t* firmware, int outputs = 16,
                              const char16_t* model = u"Glintra 16") {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 4;
    c.Firmware = firmware;
    c.Model = model;
    c.NumStrings = static_cast<uint8_t>(outputs);
    c.HwRev = 5;
    return c;
}

// A current controller of protocol version `version` with one chip per DriverExpandable entry.
TGlintraCtrl currentController(uint8_t version, int outputs,
                               std::vector<uint8_t> expandable = {0}) {
    // Each chip gets driver type 2 and speed 3, which the chip table reads as RGB or RGBW and as
    // slow or fast. MaxPixels 680 is the base that the pixel limits below divide.
    TGlintraCtrl c;
    c.QuorvaneProtVer = version;
    c.Firmware = u"V2.1.4";
    c.NumStrings = static_cast<uint8_t>(outputs);
    c.MaxPixels = 680;
    c.DriverExpandable = expandable;
    c.DriverType.assign(expandable.size(), 2);
    c.DriverSpeed.assign(expandable.size(), 3);
    c.NumDrivers = static_cast<uint8_t>(expandable.size());
    c.HwRev = 5;
    // A fan temperature other than 255, which together with HwRev 5 leaves fan control available.
    c.FanTemp = 45;
    return c;
}

// What a legacy controller's dialog offers at each firmware threshold the flows test: the last
// firmware without an option and the first with it.
TEST(ConfigDraft, LegacyOptionsFollowTheFirmware) {
    // Each row is the last firmware without an option or the first with it. Versions compare by
    // number, so V1.4.10 comes after V1.4.9 and is the first to get the 8 test modes.
    const struct {
        const char16_t* firmware;
        bool colourOrderChoice, dmx, speed, perOutputOrders, protocol, holdFrame, question, bnm;
        int testModes;
    } cases[] = {
        {u"V1.2.3", false, false, false, false, false, false, false, false, 0},
        {u"V1.2.4", true, false, false, false, false, false, false, false, 0},
        {u"V1.2.8", true, false, false, false, false, false, false, false, 0},
        {u"V1.2.9", true, true, false, false, false, false, false, false, 0},
        {u"V1.3.0", true, true, true, false, false, false, false, false, 0},
        {u"V1.3.1", true, true, true, true, false, false, false, false, 0},
        {u"V1.4.0", true, true, true, true, true, false, false, false, 0},
        {u"V1.4.4", true, true, true, true, true, true, false, false, 0},
        {u"V1.4.5", true, true, true, true, true, true, true, false, 0},
        {u"V1.4.6", true, true, true, true, true, true, true, true, 0},
        {u"V1.4.9", true, true, true, true, true, true, true, true, 0},
        {u"V1.4.10", true, true, true, true, true, true, true, true, 8},
        {u"V1.4.11", true, true, true, true, true, true, true, true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.firmware, c.firmware + std::char_traits<char16_t>::length(c.firmware)));
        // "Tavrel 16" is used so bnmProtocol can become true; under "Glintra 16" it stays false,
        // as the next test shows.
        const ConfigDraft d = makeConfigDraft(legacyController(c.firmware, 16, u"Tavrel 16"));
        EXPECT_TRUE(d.legacy());
        EXPECT_EQ(d.colourOrderChoice(), c.colourOrderChoice);
        EXPECT_EQ(d.dmxOutputs() > 0, c.dmx);
        EXPECT_EQ(d.legacySpeedChoice(), c.speed);
        EXPECT_EQ(d.perOutputColourOrdersOffered(), c.perOutputOrders);
        EXPECT_EQ(d.protocolChoice(), c.protocol);
        EXPECT_EQ(d.holdLastFrame(), c.holdFrame);
        EXPECT_EQ(d.asksAboutNetwork(), c.question);
        EXPECT_EQ(d.bnmProtocol(), c.bnm);
        EXPECT_EQ(d.testModes(), c.testModes);
        // Every legacy row offers three gamma colours and no clock speed row, whatever the
        // firmware.
        EXPECT_EQ(d.gammaColours(), 3);
        EXPECT_FALSE(d.clockSpeedRow());
    }
}

// Each record has 16 outputs, so the model name alone decides. Only "Tavrel 16" gets the BNM
// protocol, "Long Range" loses the output mode and voltage group, and the Plug & Play and 4-output
// names lose DMX and fan control.
TEST(ConfigDraft, LegacyModelsTakeTheirOwnExceptions) {
    const struct {
        const char16_t* model;
        bool bnm, outputMode, voltageGroup;
        int dmx;
        bool fan;
    } cases[] = {
        {u"Glintra 16", false, true, true, 4, true},
        {u"Tavrel 16", true, true, true, 4, true},
        {u"Glintra 16 Long Range", false, false, false, 4, true},
        {u"Glintra 16 Plug & Play", false, true, true, 0, false},
        {u"Glintra 4 Rugged", false, true, true, 0, false},
        {u"Glintra 4 Pro", false, true, true, 0, false},
    };
    for (const auto& c : cases) {
        const ConfigDraft d = makeConfigDraft(legacyController(u"V1.4.11", 16, c.model));
        // Traces by model length, since the model is a UTF-16 string.
        SCOPED_TRACE(d.record.Model.size());
        EXPECT_EQ(d.bnmProtocol(), c.bnm);
        EXPECT_EQ(d.outputModeChoice(), c.outputMode);
        EXPECT_EQ(d.voltageGroup(), c.voltageGroup);
        EXPECT_EQ(d.dmxOutputs(), c.dmx);
        EXPECT_EQ(d.fanControl(), c.fan);
    }
}

// A legacy 16-output controller gets 4 DMX outputs at hardware revision 3 but 1 at revision 2, and
// a legacy 4-output one gets 1. A current controller's own count is used, capped at 4, so 6 gives
// 4.
TEST(ConfigDraft, DmxOutputsByGenerationHardwareAndOutputs) {
    const struct {
        const char* name;
        TGlintraCtrl record;
        int outputs;
    } cases[] = {
        {"legacy 16 outputs, revision 3",
         [] {
             auto c = legacyController(u"V1.4.11");
             c.HwRev = 3;
             return c;
         }(),
         4},
        {"legacy 16 outputs, revision 2",
         [] {
             auto c = legacyController(u"V1.4.11");
             c.HwRev = 2;
             return c;
         }(),
         1},
        {"legacy 4 outputs", legacyController(u"V1.4.11", 4), 1},
        {"current without",
         [] {
             auto c = currentController(8, 16);
             c.DMXOutputs = 0;
             return c;
         }(),
         0},
        {"current with 2",
         [] {
             auto c = currentController(8, 16);
             c.DMXOutputs = 2;
             return c;
         }(),
         2},
        {"current reporting 6",
         [] {
             auto c = currentController(8, 16);
             c.DMXOutputs = 6;
             return c;
         }(),
         4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(makeConfigDraft(c.record).dmxOutputs(), c.outputs);
    }
}

// Current limits start from MaxPixels 680. RGBW takes three quarters (510), an expanded chip
// halves it (340), and both together give 255. A condensed chip, or a chip the tables do not list,
// keeps 680. With the alternative mode on every output is usable; without it half are, rounded up
// (5 gives 3). Legacy rows use all outputs and allow 680 RGB and 512 RGBW on 4 outputs, and 340
// and 256 on 16.
TEST(ConfigDraft, LimitsFollowTheChosenChipLedTypeAndMode) {
    const struct {
        const char* name;
        TGlintraCtrl record;
        uint8_t chip, ledType, condensed;
        int32_t pixels;
        int usable;
    } cases[] = {
        {"current RGB", currentController(8, 16, {0, 1}), 0, 0, 0, 680, 8},
        {"current RGBW", currentController(8, 16, {0, 1}), 0, 1, 0, 510, 8},
        {"current expanded", currentController(8, 16, {0, 1}), 1, 0, 1, 340, 16},
        {"current expanded RGBW", currentController(8, 16, {0, 1}), 1, 1, 1, 255, 16},
        {"current condensed", currentController(8, 16, {0, 2}), 1, 0, 1, 680, 16},
        {"current 5 outputs, normal", currentController(8, 5, {1}), 0, 0, 0, 680, 3},
        {"current 5 outputs, expanded", currentController(8, 5, {1}), 0, 0, 1, 340, 5},
        {"current chip outside the tables", currentController(8, 16, {1}), 3, 0, 1, 680, 16},
        {"legacy 16 outputs RGB", legacyController(u"V1.4.11", 16), 4, 0, 1, 340, 16},
        {"legacy 16 outputs RGBW", legacyController(u"V1.4.11", 16), 12, 1, 0, 256, 16},
        {"legacy 4 outputs RGB", legacyController(u"V1.4.11", 4), 4, 0, 0, 680, 4},
        {"legacy 4 outputs RGBW", legacyController(u"V1.4.11", 4), 12, 1, 0, 512, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigDraft d = makeConfigDraft(c.record);
        d.leds = {
            .chip = c.chip, .fourColour = c.ledType == 1, .alternativeMode = c.condensed == 1};
        EXPECT_EQ(d.maxPixelsPerOutput(), c.pixels);
        EXPECT_EQ(d.usableOutputs(), c.usable);
        // sixteenOutputs holds only for a legacy record whose NumStrings is 16.
        EXPECT_EQ(d.sixteenOutputs(), d.legacy() && c.record.NumStrings == 16);
    }
}

// Gamma gains a fourth colour from version 6, and test mode 9 and output tests arrive with version
// 8.
TEST(ConfigDraft, CurrentOptionsFollowTheProtocolVersion) {
    const struct {
        uint8_t version;
        int gamma, testModes;
        bool outputTests;
    } cases[] = {
        {5, 3, 8, false},
        {6, 4, 8, false},
        {7, 4, 8, false},
        {8, 4, 9, true},
    };
    for (const auto& c : cases) {
        // int{} makes the trace print the version as a number rather than as a character.
        SCOPED_TRACE(int{c.version});
        const ConfigDraft d = makeConfigDraft(currentController(c.version, 16));
        EXPECT_FALSE(d.legacy());
        EXPECT_EQ(d.gammaColours(), c.gamma);
        EXPECT_EQ(d.testModes(), c.testModes);
        EXPECT_EQ(d.outputTests(), c.outputTests);
        EXPECT_TRUE(d.protocolChoice());
        EXPECT_TRUE(d.asksAboutNetwork());
        EXPECT_TRUE(d.perOutputColourOrdersOffered());
        EXPECT_TRUE(d.clockSpeedRow());
        EXPECT_FALSE(d.legacySpeedChoice());
        EXPECT_FALSE(d.sixteenOutputs());
    }
}

TEST(ConfigDraft, SpeedTablesBnmFanAndVoltagesOfACurrentController) {
    TGlintraCtrl c = currentController(8, 16, {0, 0});
    // Speed code 4 makes chip 0 adjustable. Chip 2 has no table entry, so it is not adjustable,
    // and its driverSpeed, like that of index -1, is absent.
    c.DriverSpeed = {4, 3};
    c.NumBanks = 2;
    // Brand 1 turns the BNM protocol on for this current record.
    c.Brand = 1;
    ConfigDraft d = makeConfigDraft(c);
    EXPECT_TRUE(d.adjustableClock(0));
    EXPECT_FALSE(d.adjustableClock(1));
    EXPECT_FALSE(d.adjustableClock(2));
    EXPECT_EQ(d.driverSpeed(2), std::nullopt);
    EXPECT_EQ(d.driverSpeed(-1), std::nullopt);
    EXPECT_TRUE(d.bnmProtocol());
    EXPECT_TRUE(d.voltageGroup());
    // With two banks only index 1 and below are shown, and kMaxBanks lies past every bank.
    EXPECT_TRUE(d.voltageBankShown(1));
    EXPECT_FALSE(d.voltageBankShown(2));
    EXPECT_FALSE(d.voltageBankShown(kMaxBanks));
    EXPECT_TRUE(d.fanControl());
    // FanTemp 255 switches fan control off, and hardware revision 4 has none even with a normal
    // fan temperature.
    d.record.FanTemp = 255;
    EXPECT_FALSE(d.fanControl()) << "fan control switched off";
    d.record.FanTemp = 45;
    d.record.HwRev = 4;
    EXPECT_FALSE(d.fanControl()) << "hardware without a fan";
    // With no banks the voltage group disappears.
    d.record.NumBanks = 0;
    EXPECT_FALSE(d.voltageGroup());
}

// A current controller's chips are what its driver tables say; a legacy controller's follow
// from the chip's index and the firmware, whatever tables its record holds.
TEST(ConfigDraft, ChipOptionsFromTheTablesOrTheLegacyRules) {
    TGlintraCtrl current = currentController(8, 16, {1, 2});
    current.DriverType = {1, 2};
    current.DriverSpeed = {4, 0};
    TGlintraCtrl legacy = legacyController(u"V1.4.10");
    // These legacy tables hold codes a current controller would decode differently; the expected
    // results show they are ignored.
    legacy.DriverType = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    legacy.DriverExpandable.assign(13, 1);
    legacy.NumDrivers = 13;
    const struct {
        const char* name;
        TGlintraCtrl record;
        int chip;
        ChipLedTypes types;
        ChipSpeed speed;
        ChipAlternativeMode mode;
    } cases[] = {
        {"current, first chip", current, 0, ChipLedTypes::RgbwOnly, ChipSpeed::AdjustableClock,
         ChipAlternativeMode::Expanded},
        {"current, second chip", current, 1, ChipLedTypes::RgbOrRgbw, ChipSpeed::None,
         ChipAlternativeMode::Condensed},
        {"current, chip it does not list", current, 2, ChipLedTypes::Unlisted, ChipSpeed::Unlisted,
         ChipAlternativeMode::None},
        {"legacy RGBW chip", legacy, 12, ChipLedTypes::RgbwOnly, ChipSpeed::Unlisted,
         ChipAlternativeMode::Condensed},
        {"legacy chip 5", legacy, 5, ChipLedTypes::RgbOnly, ChipSpeed::Unlisted,
         ChipAlternativeMode::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ConfigDraft d = makeConfigDraft(c.record);
        EXPECT_EQ(d.ledTypes(c.chip), c.types);
        EXPECT_EQ(d.speed(c.chip), c.speed);
        EXPECT_EQ(d.alternativeMode(c.chip), c.mode);
        // adjustableClock must agree with speed() in every row.
        EXPECT_EQ(d.adjustableClock(c.chip), c.speed == ChipSpeed::AdjustableClock);
    }
}

TEST(ConfigDraft, MacCaptionOnlyForCurrentControllers) {
    TGlintraCtrl current = currentController(8, 16);
    current.MAC = {0x02, 0x47, 0x4c, 0x00, 0xab, 0x09};
    TGlintraCtrl legacy = legacyController(u"V1.4.11");
    legacy.MAC = current.MAC;
    // A current caption shows the MAC as lowercase hex joined by dashes; the legacy one is empty
    // even with the same MAC.
    EXPECT_EQ(makeConfigDraft(current).macCaption(), "MAC: 02-47-4c-00-ab-09");
    EXPECT_EQ(makeConfigDraft(legacy).macCaption(), "");
}

TEST(ConfigDraft, LegacySuppliesShownWhereTheControllerHasThem) {
    TGlintraCtrl c = legacyController(u"V1.4.11", 4);
    // Index 1 reads 0 and index 2 reads 0xFFFF; both must be hidden, while indices 0 and 3 are
    // shown.
    c.Voltage = {120, 0, 0xFFFF, 118};
    const ConfigDraft d = makeConfigDraft(c);
    EXPECT_TRUE(d.voltageBankShown(0));
    EXPECT_FALSE(d.voltageBankShown(1)) << "supply 2 only on sixteen outputs";
    EXPECT_FALSE(d.voltageBankShown(2));
    EXPECT_TRUE(d.voltageBankShown(3));
}

TEST(ConfigDraft, ChoicesStartFromTheRecord) {
    TGlintraCtrl c = currentController(8, 16, {0, 1});
    // Chip 1's expandable code is 1 (expanded), so with four colours the limit is 680 halved to
    // 340, then three quarters of that, 255.
    c.DriverChip = 1;
    c.LedType = 1;
    c.CondensedMode = 1;
    const ConfigDraft d = makeConfigDraft(c);
    EXPECT_EQ(d.leds.chip, 1);
    EXPECT_TRUE(d.fourColour());
    EXPECT_TRUE(d.leds.alternativeMode);
    EXPECT_EQ(d.maxPixelsPerOutput(), 255);
    // A record that never sets LedType starts without four colours.
    EXPECT_EQ(makeConfigDraft(currentController(8, 16, {0, 1})).fourColour(), false);
}

TEST(ConfigDraft, SimpleOutputsAsEachGenerationRecordsThem) {
    TGlintraCtrl current = currentController(8, 16);
    // A current record keeps the simple start in slot 0 of the advanced arrays and ignores
    // SacnUniv. A legacy one uses SacnUniv, SacnChan and NumNodes[0], and is simple whenever its
    // start universe is not 0, whatever SimpleConfig holds.
    current.AdvUniv[0] = 3;
    current.AdvChan[0] = 4;
    current.NumNodes[0] = 50;
    current.SacnUniv = 9;
    TGlintraCtrl legacy = legacyController(u"V1.4.11");
    legacy.SacnUniv = 7;
    legacy.SacnChan = 10;
    legacy.NumNodes[0] = 60;
    const struct {
        const char* name;
        TGlintraCtrl record;
        uint8_t simpleConfig;
        bool simple;
        SimpleStart start;
    } cases[] = {
        {"current, bit 0 set", current, 0x01, true, {3, 4, 50}},
        {"current, other bits only", current, 0xFE, false, {3, 4, 50}},
        {"legacy with a start universe", legacy, 0, true, {7, 10, 60}},
        {"legacy, start universe 0",
         [&] {
             // Copies the captured legacy record and zeroes its start universe.
             auto c = legacy;
             c.SacnUniv = 0;
             return c;
         }(),
         1,
         false,
         {0, 10, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGlintraCtrl record = c.record;
        record.SimpleConfig = c.simpleConfig;
        const ConfigDraft d = makeConfigDraft(record);
        EXPECT_EQ(d.simpleOutputs(), c.simple);
        const SimpleStart start = d.recordedSimpleStart();
        EXPECT_EQ(start.universe, c.start.universe);
        EXPECT_EQ(start.channel, c.start.channel);
        EXPECT_EQ(start.pixels, c.start.pixels);
    }
}

TEST(ConfigDraft, StoringSimpleOrPerOutputKeepsTheOtherSimpleConfigBits) {
    // Choosing simple sets only bit 0 (0x00 gives 0x01, 0xFE gives 0xFF). Choosing per output
    // clears the bits 0x39, so 0xFF gives 0xC6 and 0x39 gives 0x00.
    const struct {
        uint8_t received;
        bool simple;
        uint8_t stored;
    } cases[] = {
        {0x00, true, 0x01},
        {0xFE, true, 0xFF},
        {0xFF, false, 0xC6},
        {0x39, false, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.received});
        TGlintraCtrl record = currentController(8, 16);
        record.SimpleConfig = c.received;
        ConfigDraft d = makeConfigDraft(record);
        d.storeSimpleOutputs(c.simple);
        EXPECT_EQ(d.record.SimpleConfig, c.stored);
    }
    ConfigDraft legacy = makeConfigDraft(legacyController(u"V1.4.11"));
    legacy.record.SimpleConfig = 0x5A;
    legacy.storeSimpleOutputs(false);
    EXPECT_EQ(legacy.record.SimpleConfig, 0x5A) << "a legacy record has no such bits";
}

TEST(ConfigDraft, PerOutputColourOrdersAsEachGenerationRecordsThem) {
    // A current record counts as per output when any of its first NumUsableOutputs AdvRgbOrder
    // entries differ. A legacy record counts when RgbOrder is all 0xFF, and its AdvRgbOrder is
    // ignored.
    const struct {
        const char* name;
        TGlintraCtrl record;
        std::array<uint8_t, 3> legacyOrder;
        std::array<uint8_t, 4> orders;
        uint8_t usable;
        bool perOutput;
    } cases[] = {
        {"current, all the same", currentController(8, 4), {}, {2, 2, 2, 2}, 4, false},
        {"current, one differs", currentController(8, 4), {}, {2, 2, 5, 2}, 4, true},
        {"current, differs beyond the outputs in use",
         currentController(8, 4),
         {},
         {2, 2, 5, 2},
         2,
         false},
        {"legacy, marked",
         legacyController(u"V1.4.11"),
         {0xFF, 0xFF, 0xFF},
         {0, 1, 2, 3},
         16,
         true},
        {"legacy, one order", legacyController(u"V1.4.11"), {2, 1, 0}, {0, 1, 2, 3}, 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGlintraCtrl record = c.record;
        // Overwrites RgbOrder on current records too, with zeros from the empty braces.
        record.RgbOrder = c.legacyOrder;
        std::copy(c.orders.begin(), c.orders.end(), record.AdvRgbOrder.begin());
        record.NumUsableOutputs = c.usable;
        EXPECT_EQ(makeConfigDraft(record).recordsPerOutputColourOrders(), c.perOutput);
    }
}

// The controller's own readings (temperature, test mode, current IP) must keep the target's
// values. Edited settings such as nickname, fan, advanced universes, usable outputs and static IP
// must be copied.
TEST(ConfigDraft, ApplyingTheEditsKeepsWhatTheControllerReportsOfItself) {
    TGlintraCtrl target = currentController(8, 16);
    target.Temperature = 300;
    target.TestMode = 6;
    target.TestModeCols = {1, 2, 3, 4};
    target.CurrentIP = {10, 0, 0, 5};
    ConfigDraft d = makeConfigDraft(target);
    d.record.Temperature = 1;
    d.record.TestMode = 0;
    d.record.CurrentIP = {1, 1, 1, 1};
    d.record.Nickname[0] = u'x';
    d.record.FanTemp = 50;
    d.record.AdvUniv[31] = 9;
    d.record.NumUsableOutputs = 8;
    d.record.StaticIP = {10, 0, 0, 9};
    // The edited record is the source and target is changed in place.
    applyConfiguration(d.record, target);
    EXPECT_EQ(target.Temperature, 300);
    EXPECT_EQ(target.TestMode, 6);
    EXPECT_EQ(target.CurrentIP, (Ipv4{10, 0, 0, 5}));
    EXPECT_EQ(target.Nickname[0], u'x');
    EXPECT_EQ(target.FanTemp, 50);
    EXPECT_EQ(target.AdvUniv[31], 9);
    EXPECT_EQ(target.NumUsableOutputs, 8);
    EXPECT_EQ(target.StaticIP, (Ipv4{10, 0, 0, 9}));
}

TEST(ConfigDraft, TheNetworkOnlyDialogAppliesTheNetworkSettingsAlone) {
    TGlintraCtrl target = currentController(8, 16);
    ConfigDraft d = makeConfigDraft(target);
    d.record.StaticIP = {10, 0, 0, 9};
    d.record.SM = {255, 0, 0, 0};
    d.record.DHCP = 1;
    d.record.FanTemp = 50;
    d.record.NumUsableOutputs = 3;
    // Only static IP, subnet mask and DHCP cross over; FanTemp keeps the helper's 45 and
    // NumUsableOutputs keeps the 0 the helper left.
    applyNetworkSettings(d.record, target);
    EXPECT_EQ(target.StaticIP, (Ipv4{10, 0, 0, 9}));
    EXPECT_EQ(target.SM, (Ipv4{255, 0, 0, 0}));
    EXPECT_EQ(target.DHCP, 1);
    EXPECT_EQ(target.FanTemp, 45);
    EXPECT_EQ(target.NumUsableOutputs, 0);
}

}  // namespace
}  // namespace glintra::config
