/*
 * Keeps legacy firmware's feature thresholds, chip list, chip groups, model exceptions and
 * three-byte colour orders as constant tables, and answers lookups against them. offers turns a
 * feature into its first firmware version and asks PixFirmwareCheck whether the firmware text
 * reaches it. legacyChipList applies offers to each chip's arrival and departure, and the chip
 * indices used elsewhere are positions in that list, so they depend on kChips order.
 */
#include "rules/config/LegacyOptions.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "model/Versions.h"

namespace glintra::config {

namespace {

struct Threshold {
    LegacyFeature feature;
    FirmwareVersion from;
};

// firstFirmwareWith takes the first row matching a feature, so each feature needs exactly one row
// here.
constexpr Threshold kThresholds[] = {
    {LegacyFeature::Mbi6020Chip, {1, 2, 3}},     {LegacyFeature::ColourOrderChoice, {1, 2, 4}},
    {LegacyFeature::TmAndMyChips, {1, 2, 7}},    {LegacyFeature::DmxOutputs, {1, 2, 9}},
    {LegacyFeature::SpeedChoice, {1, 3, 0}},     {LegacyFeature::PerOutputColourOrders, {1, 3, 1}},
    {LegacyFeature::ProtocolChoice, {1, 4, 0}},  {LegacyFeature::HoldFrameAndGrouping, {1, 4, 4}},
    {LegacyFeature::NetworkQuestion, {1, 4, 5}}, {LegacyFeature::BnmAndMy9221, {1, 4, 6}},
    {LegacyFeature::TestModes, {1, 4, 10}},      {LegacyFeature::FreeLedType, {1, 4, 11}},
};

// A chip is offered from the firmware that brings `from` (always when nothing) until the one
// that brings `until` (for ever when nothing).
struct LegacyChip {
    const char* name;
    std::optional<LegacyFeature> from;
    std::optional<LegacyFeature> until;
};

// Order matters: a chip's position among those a firmware offers is the index the controller
// stores. Firmware with SpeedChoice drops "WS2811 Slow", so "APA102" moves from index 11 to 10 and
// each later chip moves down by one.
const LegacyChip kChips[] = {
    {"TLS3001", {}, {}},
    {"SM16716", {}, {}},
    {"WS2801", {}, {}},
    {"LPD6803", {}, {}},
    {"WS2811/12", {}, {}},
    {"MBI6020", LegacyFeature::Mbi6020Chip, {}},
    {"TM1803", LegacyFeature::TmAndMyChips, {}},
    {"TM1804", LegacyFeature::TmAndMyChips, {}},
    {"TM1809", LegacyFeature::TmAndMyChips, {}},
    {"MY9231", LegacyFeature::TmAndMyChips, {}},
    {"WS2811 Slow", LegacyFeature::TmAndMyChips, LegacyFeature::SpeedChoice},
    {"APA102", LegacyFeature::HoldFrameAndGrouping, {}},
    {"MY9221", LegacyFeature::BnmAndMy9221, {}},
    {"SK6812", LegacyFeature::TestModes, {}},
    {"UCS1903", LegacyFeature::TestModes, {}},
    {"P9813", LegacyFeature::FreeLedType, {}},
};

// Indices are positions in the list a firmware offers, not in kChips; on firmware with the Test
// tab, index 12 is "SK6812" and 13 is "UCS1903".
constexpr int kSpeedChips[] = {4, 7};
constexpr int kAlternativeModeChips[] = {0, 4, 6, 7, 8, 12, 13};

template <std::size_t N>
bool oneOf(int chip, const int (&chips)[N]) {
    return std::find(std::begin(chips), std::end(chips), chip) != std::end(chips);
}

struct ModelExceptions {
    std::u16string_view model;
    LegacyModelTraits traits;
};

// Shared by three models: neither DMX512 outputs nor fan controls.
constexpr LegacyModelTraits kWithoutDmxOrFan{.dmxOutputs = false, .fanControls = false};

// Names must match exactly; the first matching row wins.
constexpr ModelExceptions kModelExceptions[] = {
    {u"Tavrel 16", {.bnmProtocol = true}},
    {u"Glintra 16 Long Range", {.outputModeChoice = false, .voltageGroup = false}},
    {u"Glintra 16 Plug & Play", kWithoutDmxOrFan},
    {u"Glintra 4 Rugged", kWithoutDmxOrFan},
    {u"Glintra 4 Pro", kWithoutDmxOrFan},
};

// Indexed by colour-order item: the channel numbers stored for it.
constexpr std::array<uint8_t, 3> kThreeByteOrders[] = {
    {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0},
};
constexpr int kLastOrderItem = 5;

}  // namespace

FirmwareVersion firstFirmwareWith(LegacyFeature feature) {
    for (const Threshold& t : kThresholds) {
        if (t.feature == feature) return t.from;
    }
    return {};
}

bool offers(const Text& firmware, LegacyFeature feature) {
    const FirmwareVersion v = firstFirmwareWith(feature);
    return PixFirmwareCheck(firmware, v.major, v.minor, v.build);
}

std::vector<std::string> legacyChipList(const Text& firmware) {
    std::vector<std::string> chips;
    for (const LegacyChip& chip : kChips) {
        const bool arrived = !chip.from || offers(firmware, *chip.from);
        const bool gone = chip.until && offers(firmware, *chip.until);
        if (arrived && !gone) chips.emplace_back(chip.name);
    }
    return chips;
}

bool legacyChipHasSpeedChoice(int chip) {
    return oneOf(chip, kSpeedChips);
}

bool legacyChipHasAlternativeMode(int chip) {
    return oneOf(chip, kAlternativeModeChips);
}

LegacyModelTraits legacyModelTraits(std::u16string_view model) {
    for (const ModelExceptions& m : kModelExceptions) {
        if (m.model == model) return m.traits;
    }
    return {};
}

std::array<uint8_t, 3> threeByteColourOrder(int item) {
    // Any item out of range, such as -1 for no choice, gets kThreeByteOrders[5], that is {2, 1,
    // 0}.
    if (item < 0 || item > kLastOrderItem) item = kLastOrderItem;
    return kThreeByteOrders[item];
}

int colourOrderItemOf(const std::array<uint8_t, 3>& order) {
    const uint8_t a = order[0];
    const uint8_t b = order[1];
    // Two numbers fix a permutation of 0, 1, 2, since the third is what remains. {1, 2, 0} has a =
    // 1 and b ≠ 0, giving 4, which is kThreeByteOrders[4]. A first number above 1 always takes the
    // last branch.
    if (a == 0) return b == 1 ? 0 : 1;
    if (a == 1) return b == 0 ? 2 : 4;
    return b == 0 ? 3 : 5;
}

}  // namespace glintra::config
