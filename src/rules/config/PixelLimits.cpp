/*
 * Turns controller facts into the limits and captions of the configuration dialog: pixel,
 * null-pixel and zig-zag limits, usable outputs, the clock-speed caption and the Fahrenheit
 * reading. repairNullPixels builds on repairColumn, and the caption builds on roundHalfEven and
 * formatTenths; the functions share no state.
 */
#include "rules/config/PixelLimits.h"

#include <algorithm>

#include "rules/config/NumberText.h"

namespace glintra::config {

int32_t maxPixelsPerOutput(const PixelLimitInputs& in) {
    if (in.legacy) {
        if (in.sixteenOutputs) return in.fourColour ? 256 : 340;
        return in.fourColour ? 512 : 680;
    }
    // The RGBW cut comes before the halving, so with MaxPixels 1023 an RGBW output takes 767, and
    // 383 in the expanded mode.
    const int32_t pixels = in.fourColour ? in.maxPixels * 3 / 4 : in.maxPixels;
    return in.expandedMode ? pixels / 2 : pixels;
}

int usableOutputs(int numStrings, bool alternativeMode, std::span<const uint8_t> expandable) {
    if (alternativeMode) return numStrings;
    const bool anyExpandable =
        std::find(expandable.begin(), expandable.end(), 1) != expandable.end();
    // Only an entry equal to 1 marks an expandable chip; 7 outputs then give (7 + 1) / 2 = 4.
    return anyExpandable ? (numStrings + 1) / 2 : numStrings;
}

int32_t nullPixelLimit(bool legacy, uint16_t maxPixels) {
    if (legacy) return 10;
    return std::min<int32_t>(maxPixels - 1, 255);
}

int32_t zigZagLimit(bool legacy, bool sixteenOutputs, uint16_t maxPixels) {
    if (legacy) return sixteenOutputs ? 339 : 679;
    return maxPixels - 1;
}

NullPixelsRepair repairNullPixels(std::string_view text, std::optional<int32_t> pixels, bool legacy,
                                  uint16_t maxPixels) {
    const WholeRepair nulls = repairColumn(text, {0, 0, nullPixelLimit(legacy, maxPixels)});
    NullPixelsRepair result{nulls.text, std::nullopt};
    // A legacy controller never lowers the pixel count. With MaxPixels 400, 10 null pixels and 395
    // pixels, the pixels drop to 390.
    if (!legacy && pixels && *pixels > maxPixels - nulls.value) {
        result.lowerPixels = maxPixels - nulls.value;
    }
    return result;
}

int clockSpeedTenthsMHz(int step) {
    static constexpr int kTenths[kClockSteps] = {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 25, 29};
    return kTenths[std::clamp(step, 0, kClockSteps - 1)];
}

std::string clockSpeedCaption(bool adjustableClock, double sliderValue,
                              std::string_view separator) {
    if (!adjustableClock) return "Clock Speed:";
    // A slider value of 2.5 rounds to the even step 2, giving "Clock Speed:    0.8MHz";
    // out-of-range steps are clamped.
    const auto step = static_cast<int>(roundHalfEven(sliderValue));
    return "Clock Speed:    " + formatTenths(clockSpeedTenthsMHz(step), separator) + "MHz";
}

int64_t fahrenheit(int64_t celsius) {
    // The call computes 9c/5 + 32 in fifths, so 45 °C gives 565 / 5 = 113. Because the divisor 5
    // is odd, no exact half ever arises.
    return roundHalfEven(celsius * 9 + 160, 5);
}

std::string fahrenheitText(int64_t celsius) {
    return std::to_string(fahrenheit(celsius)) + " \u00B0F";
}

}  // namespace glintra::config
