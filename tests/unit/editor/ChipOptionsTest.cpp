#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rules/config/ChipOptions.h"

namespace glintra::config {
namespace {

// The driver table codes a current controller reports for each chip, a code nobody knows, and
// a chip it does not list.
TEST(ChipOptions, CurrentDriverCodesDecode) {
    const struct {
        std::optional<uint8_t> code;
        ChipLedTypes ledTypes;
        ChipSpeed speed;
        ChipAlternativeMode mode;
    } cases[] = {
        {0, ChipLedTypes::RgbOnly, ChipSpeed::None, ChipAlternativeMode::None},
        {1, ChipLedTypes::RgbwOnly, ChipSpeed::FixedSlow, ChipAlternativeMode::Expanded},
        {2, ChipLedTypes::RgbOrRgbw, ChipSpeed::FixedFast, ChipAlternativeMode::Condensed},
        {3, ChipLedTypes::Unlisted, ChipSpeed::SlowOrFast, ChipAlternativeMode::None},
        {4, ChipLedTypes::Unlisted, ChipSpeed::AdjustableClock, ChipAlternativeMode::None},
        {5, ChipLedTypes::Unlisted, ChipSpeed::Unlisted, ChipAlternativeMode::None},
        {0xFF, ChipLedTypes::Unlisted, ChipSpeed::Unlisted, ChipAlternativeMode::None},
        {std::nullopt, ChipLedTypes::Unlisted, ChipSpeed::Unlisted, ChipAlternativeMode::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code ? std::to_string(*c.code) : std::string("not listed"));
        EXPECT_EQ(chipLedTypes(c.code), c.ledTypes);
        EXPECT_EQ(chipSpeed(c.code), c.speed);
        EXPECT_EQ(chipAlternativeMode(c.code), c.mode);
    }
}

// Only the RGBW chip (index 12) drives RGBW pixels: only those before the free LED type
// (V1.4.11), either from then on. Every other chip, and no chip, drives RGB pixels.
TEST(ChipOptions, LegacyLedTypesByChipAndFirmware) {
    const struct {
        int chip;
        const char16_t* firmware;
        ChipLedTypes types;
    } cases[] = {
        {12, u"V1.4.10", ChipLedTypes::RgbwOnly}, {12, u"V1.4.11", ChipLedTypes::RgbOrRgbw},
        {12, u"V2.0.0", ChipLedTypes::RgbOrRgbw}, {12, u"V1.2.0", ChipLedTypes::RgbwOnly},
        {13, u"V1.4.11", ChipLedTypes::RgbOnly},  {11, u"V1.4.10", ChipLedTypes::RgbOnly},
        {0, u"V1.4.11", ChipLedTypes::RgbOnly},   {-1, u"V1.4.11", ChipLedTypes::RgbOnly},
        {4, u"", ChipLedTypes::RgbOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.chip) + " " +
            std::string(c.firmware, c.firmware + std::char_traits<char16_t>::length(c.firmware)));
        EXPECT_EQ(legacyChipLedTypes(c.chip, c.firmware), c.types);
    }
}

}  // namespace
}  // namespace glintra::config
