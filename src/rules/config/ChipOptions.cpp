/*
 * Decodes the chip entries a controller reports into the option enums the configuration rules use.
 * A current controller's DriverType, DriverSpeed and DriverExpandable codes map one to one onto
 * enum values. A legacy chip is judged by its index in the firmware's chip list and by the
 * firmware's features. An absent entry and an unknown code end in the same Unlisted or None
 * result, so callers never need a separate check for a chip the controller does not list.
 */
#include "rules/config/ChipOptions.h"

#include "rules/config/LegacyOptions.h"

namespace glintra::config {

namespace {

// DriverType codes.
constexpr uint8_t kRgbOnly = 0;
constexpr uint8_t kRgbwOnly = 1;
constexpr uint8_t kRgbOrRgbw = 2;
// DriverSpeed codes.
constexpr uint8_t kNoSpeed = 0;
constexpr uint8_t kFixedSlow = 1;
constexpr uint8_t kFixedFast = 2;
constexpr uint8_t kSlowOrFast = 3;
constexpr uint8_t kAdjustableClock = 4;
// DriverExpandable codes.
constexpr uint8_t kExpandable = 1;
constexpr uint8_t kCondensable = 2;

}  // namespace

ChipLedTypes chipLedTypes(std::optional<uint8_t> driverType) {
    if (!driverType) return ChipLedTypes::Unlisted;
    switch (*driverType) {
        case kRgbOnly:
            return ChipLedTypes::RgbOnly;
        case kRgbwOnly:
            return ChipLedTypes::RgbwOnly;
        case kRgbOrRgbw:
            return ChipLedTypes::RgbOrRgbw;
        default:
            return ChipLedTypes::Unlisted;
    }
}

ChipSpeed chipSpeed(std::optional<uint8_t> driverSpeed) {
    if (!driverSpeed) return ChipSpeed::Unlisted;
    switch (*driverSpeed) {
        case kNoSpeed:
            return ChipSpeed::None;
        case kFixedSlow:
            return ChipSpeed::FixedSlow;
        case kFixedFast:
            return ChipSpeed::FixedFast;
        case kSlowOrFast:
            return ChipSpeed::SlowOrFast;
        case kAdjustableClock:
            return ChipSpeed::AdjustableClock;
        default:
            return ChipSpeed::Unlisted;
    }
}

ChipAlternativeMode chipAlternativeMode(std::optional<uint8_t> driverExpandable) {
    // An optional that holds nothing compares unequal to any code, so an unlisted chip falls
    // through to None without its own check; any code other than the two, such as 0, also gives
    // None.
    if (driverExpandable == kExpandable) return ChipAlternativeMode::Expanded;
    if (driverExpandable == kCondensable) return ChipAlternativeMode::Condensed;
    return ChipAlternativeMode::None;
}

ChipLedTypes legacyChipLedTypes(int chip, const Text& firmware) {
    // Every other index gives RgbOnly whatever the firmware, including -1 while no chip is chosen.
    if (chip != kLegacyRgbwChip) return ChipLedTypes::RgbOnly;
    return offers(firmware, LegacyFeature::FreeLedType) ? ChipLedTypes::RgbOrRgbw
                                                        : ChipLedTypes::RgbwOnly;
}

ChipAlternativeMode legacyChipAlternativeMode(int chip) {
    return legacyChipHasAlternativeMode(chip) ? ChipAlternativeMode::Condensed
                                              : ChipAlternativeMode::None;
}

}  // namespace glintra::config
