/*
 * Checks of the pixel limits and derived labels of the output settings. They cover maximum pixels
 * per output by controller generation, LED type and mode, usable outputs when the controller is
 * expandable, repair of a typed null-pixel count against the pixel count and MaxPixels, the
 * zig-zag limit, the clock-speed caption, and Celsius to Fahrenheit conversion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/config/PixelLimits.h"

namespace glintra::config {
namespace {

// On current controllers, RGB gets MaxPixels and RGBW three quarters of it, rounded down (1023
// gives 767). The expanded mode halves either result, rounding down (767 gives 383). Legacy
// controllers ignore MaxPixels and the mode and use fixed limits: 340/256 (RGB/RGBW) with 16
// outputs and 680/512 with 4.
TEST(MaxPixelsPerOutput, ByGenerationLedTypeAndMode) {
    const struct {
        const char* name;
        PixelLimitInputs in;
        int32_t pixels;
    } cases[] = {
        {"RGB", {false, 680, false, false, false}, 680},
        {"RGBW", {false, 680, true, false, false}, 510},
        {"RGB expanded", {false, 680, false, true, false}, 340},
        {"RGBW expanded", {false, 680, true, true, false}, 255},
        {"RGBW rounds down", {false, 1023, true, false, false}, 767},
        {"RGBW expanded rounds down", {false, 1023, true, true, false}, 383},
        {"largest MaxPixels", {false, 65535, true, false, false}, 49151},
        {"legacy 16 outputs RGB", {true, 0, false, false, true}, 340},
        {"legacy 16 outputs RGBW", {true, 0, true, false, true}, 256},
        {"legacy 4 outputs RGB", {true, 0, false, false, false}, 680},
        {"legacy 4 outputs RGBW", {true, 0, true, false, false}, 512},
        {"legacy ignores the mode", {true, 999, false, true, true}, 340},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(maxPixelsPerOutput(c.in), c.pixels);
    }
}

// In the normal mode the count is halved, rounding up (5 gives 3, 32 gives 16), only when the
// expandable list contains 1. The alternative mode, or a list without 1, leaves every string
// usable. Zero strings give zero.
TEST(UsableOutputs, HalfOfAnExpandableControllerInTheNormalMode) {
    const struct {
        int strings;
        bool alternative;
        std::vector<uint8_t> expandable;
        int usable;
    } cases[] = {
        {16, false, {0, 1, 2}, 8}, {16, true, {0, 1, 2}, 16}, {5, false, {1}, 3},
        {5, true, {1}, 5},         {16, false, {0, 2}, 16},   {16, false, {}, 16},
        {32, false, {1}, 16},      {0, false, {1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.strings) + (c.alternative ? " alternative" : " normal"));
        EXPECT_EQ(usableOutputs(c.strings, c.alternative, c.expandable), c.usable);
    }
}

// Legacy controllers clamp the null count to 0..10 and never ask to lower the pixel count. Other
// controllers allow at most 255, and always less than MaxPixels (150 gives 149). If nulls plus
// pixels would exceed MaxPixels, lowerPixels gives a pixel count that makes room: 1024 − 100 =
// 924. An unreadable pixel count asks for no lowering, and a MaxPixels of 0 forces "0".
TEST(NullPixels, LimitedByGenerationAndMaxPixels) {
    const struct {
        const char* name;
        const char* typed;
        std::optional<int32_t> pixels;
        bool legacy;
        uint16_t maxPixels;
        const char* shown;
        std::optional<int32_t> lowered;
    } cases[] = {
        {"legacy upper", "11", 500, true, 0, "10", std::nullopt},
        {"legacy leaves pixels", "10", 5000, true, 100, "10", std::nullopt},
        {"legacy lower", "-1", 5, true, 0, "0", std::nullopt},
        {"at most 255", "300", 10, false, 1024, "255", std::nullopt},
        {"pixels make room", "100", 1000, false, 1024, "100", 924},
        {"pixels already fit", "100", 924, false, 1024, "100", std::nullopt},
        {"below MaxPixels", "200", 0, false, 150, "149", std::nullopt},
        {"not a number", "x", 1024, false, 1024, "0", std::nullopt},
        {"unreadable pixel count", "5", std::nullopt, false, 100, "5", std::nullopt},
        {"no pixels at all", "5", 0, false, 0, "0", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NullPixelsRepair result = repairNullPixels(c.typed, c.pixels, c.legacy, c.maxPixels);
        EXPECT_EQ(result.text, c.shown);
        EXPECT_EQ(result.lowerPixels, c.lowered);
    }
}

// One less than the legacy RGB limits above (340 and 680), or one less than MaxPixels on a current
// controller.
TEST(ZigZagLimit, ByGeneration) {
    EXPECT_EQ(zigZagLimit(true, true, 0), 339);
    EXPECT_EQ(zigZagLimit(true, false, 0), 679);
    EXPECT_EQ(zigZagLimit(false, true, 1024), 1023);
}

// An adjustable clock shows its speed after four spaces, with one decimal and the locale
// separator. Slider 0 gives 0.4 MHz, 3 gives 1.0, 9 gives 2.2, 10 gives 2.5 and 11 gives 2.9. A
// fractional slider of 2.5 shows 0.8. A fixed clock shows only the bare label.
TEST(ClockSpeedCaption, NamesTheStepOfAnAdjustableClock) {
    const struct {
        bool adjustable;
        double slider;
        const char* separator;
        const char* caption;
    } cases[] = {
        {true, 10, ".", "Clock Speed:    2.5MHz"}, {true, 3, ".", "Clock Speed:    1.0MHz"},
        {true, 0, ".", "Clock Speed:    0.4MHz"},  {true, 9, ".", "Clock Speed:    2.2MHz"},
        {true, 11, ",", "Clock Speed:    2,9MHz"}, {true, 2.5, ".", "Clock Speed:    0.8MHz"},
        {false, 10, ".", "Clock Speed:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        EXPECT_EQ(clockSpeedCaption(c.adjustable, c.slider, c.separator), c.caption);
    }
}

// Uses F = C × 9/5 + 32 rounded to the nearest degree: 11 °C is 51.8 and gives 52, and 12 °C is
// 53.6 and gives 54. fahrenheitText appends a space and "°F".
TEST(Fahrenheit, RoundedToTheNearestDegree) {
    const struct {
        int64_t celsius, fahrenheit;
    } cases[] = {{10, 50}, {35, 95}, {60, 140}, {45, 113}, {11, 52}, {12, 54}, {-40, -40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.celsius);
        EXPECT_EQ(fahrenheit(c.celsius), c.fahrenheit);
    }
    EXPECT_EQ(fahrenheitText(45), "113 \u00B0F");
}

}  // namespace
}  // namespace glintra::config
