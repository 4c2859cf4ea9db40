/*
 * Checks of the firmware- and model-dependent choices for legacy controllers. They cover which
 * chip names legacyChipList offers for a firmware string, the first firmware that offers each
 * LegacyFeature, which chip indices have a speed choice or an alternative mode, the trait flags
 * per model name, and the two-way mapping between colour-order list items and three-byte orders.
 * Firmware strings are "V" plus dotted numbers. An empty string and a non-version such as
 * "Bootloader" are also exercised.
 */
#include <gtest/gtest.h>

#include "rules/config/LegacyOptions.h"

namespace glintra::config {
namespace {

using Chips = std::vector<std::string>;

// Every firmware offers these five chips in this order, even the empty firmware string.
const Chips kFirstFive = {"TLS3001", "SM16716", "WS2801", "LPD6803", "WS2811/12"};

// Builds an expected list as the first five chips followed by the later ones, which are always
// appended in release order.
Chips firstFiveAnd(const Chips& more) {
    Chips chips = kFirstFive;
    chips.insert(chips.end(), more.begin(), more.end());
    return chips;
}

// MBI6020 arrives at V1.2.3, and the TM/MY group plus "WS2811 Slow" are present by V1.2.8. "WS2811
// Slow" is gone again at V1.3.0. After that come APA102 at V1.4.4, MY9221 at V1.4.6, SK6812 and
// UCS1903 by V1.4.10, and P9813 at V1.4.11. V2.0.0 offers the same list as V1.4.11.
TEST(LegacyChipList, GrowsWithTheFirmwareAndLosesWs2811SlowAt130) {
    // The exact V1.3.0 list: the TM/MY group without "WS2811 Slow".
    const Chips tm = {"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231"};
    const struct {
        const char16_t* firmware;
        Chips chips;
    } cases[] = {
        {u"", kFirstFive},
        {u"V1.2.2", kFirstFive},
        {u"V1.2.3", firstFiveAnd({"MBI6020"})},
        {u"V1.2.6", firstFiveAnd({"MBI6020"})},
        {u"V1.2.8",
         firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "WS2811 Slow"})},
        {u"V1.2.99",
         firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "WS2811 Slow"})},
        {u"V1.3.0", firstFiveAnd(tm)},
        {u"V1.4.4", firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "APA102"})},
        {u"V1.4.6",
         firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "APA102", "MY9221"})},
        {u"V1.4.10", firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "APA102",
                                   "MY9221", "SK6812", "UCS1903"})},
        {u"V1.4.11", firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "APA102",
                                   "MY9221", "SK6812", "UCS1903", "P9813"})},
        {u"V2.0.0", firstFiveAnd({"MBI6020", "TM1803", "TM1804", "TM1809", "MY9231", "APA102",
                                  "MY9221", "SK6812", "UCS1903", "P9813"})},
    };
    for (const auto& c : cases) {
        // Widens the UTF-16 firmware text one unit at a time into a std::string for the trace,
        // which reads correctly only for ASCII text.
        SCOPED_TRACE(
            std::string(c.firmware, c.firmware + std::char_traits<char16_t>::length(c.firmware)));
        EXPECT_EQ(legacyChipList(c.firmware), c.chips);
    }
}

// Each row gives the last firmware without the feature and the first with it. Every feature must
// still be offered at V2.0.0 and never for a non-version string such as "Bootloader".
TEST(LegacyFeatures, EachComesWithItsFirmwareAndStays) {
    const struct {
        LegacyFeature feature;
        const char16_t* before;
        const char16_t* from;
    } cases[] = {
        {LegacyFeature::Mbi6020Chip, u"V1.2.2", u"V1.2.3"},
        {LegacyFeature::ColourOrderChoice, u"V1.2.3", u"V1.2.4"},
        {LegacyFeature::TmAndMyChips, u"V1.2.6", u"V1.2.7"},
        {LegacyFeature::DmxOutputs, u"V1.2.8", u"V1.2.9"},
        {LegacyFeature::SpeedChoice, u"V1.2.9", u"V1.3.0"},
        {LegacyFeature::PerOutputColourOrders, u"V1.3.0", u"V1.3.1"},
        {LegacyFeature::ProtocolChoice, u"V1.3.9", u"V1.4.0"},
        {LegacyFeature::HoldFrameAndGrouping, u"V1.4.3", u"V1.4.4"},
        {LegacyFeature::NetworkQuestion, u"V1.4.4", u"V1.4.5"},
        {LegacyFeature::BnmAndMy9221, u"V1.4.5", u"V1.4.6"},
        // 10 after 9: the numbers compare as numbers, not as text.
        {LegacyFeature::TestModes, u"V1.4.9", u"V1.4.10"},
        {LegacyFeature::FreeLedType, u"V1.4.10", u"V1.4.11"},
    };
    for (const auto& c : cases) {
        // Failures are tagged with the enumerator's integer value.
        SCOPED_TRACE(static_cast<int>(c.feature));
        EXPECT_FALSE(offers(c.before, c.feature));
        EXPECT_TRUE(offers(c.from, c.feature));
        EXPECT_TRUE(offers(u"V2.0.0", c.feature));
        EXPECT_FALSE(offers(u"Bootloader", c.feature));
    }
}

// Scans indices −1 to 16, so indices outside the chip list on either side must answer false. In
// the V1.4.10 list, index 4 is "WS2811/12" and index 7 is "TM1804", the only two with a speed
// choice. SK6812 sits at position 12 there, which is where kLegacyRgbwChip must point.
TEST(LegacyChips, SpeedChoiceAndAlternativeModeByIndex) {
    std::vector<int> speed;
    std::vector<int> alternative;
    for (int chip = -1; chip <= 16; ++chip) {
        if (legacyChipHasSpeedChoice(chip)) speed.push_back(chip);
        if (legacyChipHasAlternativeMode(chip)) alternative.push_back(chip);
    }
    EXPECT_EQ(speed, (std::vector<int>{4, 7}));
    EXPECT_EQ(alternative, (std::vector<int>{0, 4, 6, 7, 8, 12, 13}));
    EXPECT_EQ(legacyChipList(u"V1.4.10")[kLegacyRgbwChip], "SK6812");
}

// A default-built LegacyModelTraits is the plain set, and each listed model differs only in the
// fields named in its row. Matching is on the exact model name, so the short form "Glintra 16 LR"
// gets the plain traits.
TEST(LegacyModelTraits, OnlyTheListedModelsDiffer) {
    const LegacyModelTraits plain{};
    const LegacyModelTraits noDmxOrFan{.dmxOutputs = false, .fanControls = false};
    const struct {
        const char16_t* model;
        LegacyModelTraits traits;
    } cases[] = {
        {u"Glintra 16", plain},
        {u"Glintra 4", plain},
        {u"Tavrel 16", {.bnmProtocol = true}},
        {u"Glintra 16 Long Range", {.outputModeChoice = false, .voltageGroup = false}},
        {u"Glintra 16 Plug & Play", noDmxOrFan},
        {u"Glintra 4 Rugged", noDmxOrFan},
        {u"Glintra 4 Pro", noDmxOrFan},
        // The reply's own text for the model is not the model name.
        {u"Glintra 16 LR", plain},
    };
    // Each of the five flags is compared on its own, so a failure names the field that differs.
    for (const auto& c : cases) {
        const LegacyModelTraits t = legacyModelTraits(c.model);
        EXPECT_EQ(t.bnmProtocol, c.traits.bnmProtocol);
        EXPECT_EQ(t.outputModeChoice, c.traits.outputModeChoice);
        EXPECT_EQ(t.voltageGroup, c.traits.voltageGroup);
        EXPECT_EQ(t.dmxOutputs, c.traits.dmxOutputs);
        EXPECT_EQ(t.fanControls, c.traits.fanControls);
    }
}

// Items 0–5 and the six orders map to each other in both directions. Items outside 0–5 give item
// 5's order {2, 1, 0}.
TEST(ThreeByteColourOrder, EveryItemRoundTrips) {
    using Order = std::array<uint8_t, 3>;
    const Order orders[] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0}};
    for (int item = 0; item < 6; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(threeByteColourOrder(item), orders[item]);
        EXPECT_EQ(colourOrderItemOf(orders[item]), item);
    }
    EXPECT_EQ(threeByteColourOrder(-1), (Order{2, 1, 0}));
    EXPECT_EQ(threeByteColourOrder(6), (Order{2, 1, 0}));
    // Orders no item writes: the first two numbers decide.
    EXPECT_EQ(colourOrderItemOf({255, 255, 255}), 5);
    EXPECT_EQ(colourOrderItemOf({7, 0, 0}), 3);
    EXPECT_EQ(colourOrderItemOf({0, 0, 0}), 1);
    EXPECT_EQ(colourOrderItemOf({1, 1, 1}), 4);
}

}  // namespace
}  // namespace glintra::config
