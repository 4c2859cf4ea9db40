#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glintra::config {

// What the largest pixel count of one output depends on.
struct PixelLimitInputs {
    bool legacy;          // a controller of protocol version 4 or lower
    uint16_t maxPixels;   // current controllers: most RGB pixels an output drives
    bool fourColour;      // RGBW pixels chosen
    bool expandedMode;    // current controllers: the alternative mode of an expandable chip
    bool sixteenOutputs;  // legacy controllers: a 16-output model
};

// Current controllers: MaxPixels, three quarters of it for RGBW pixels (rounded down), halved
// (rounded down) in the expanded mode. Legacy controllers: whole universes, 340 or 256 pixels
// on a 16-output model and 680 or 512 on a 4-output one (RGB or RGBW).
int32_t maxPixelsPerOutput(const PixelLimitInputs& in);

// Outputs that can be configured: all of them in the condensed or expanded mode, or when no
// chip of the controller can expand; otherwise half of them, rounded up (a controller whose
// chips can expand reports its expanded output count). `expandable` holds one entry per chip.
int usableOutputs(int numStrings, bool alternativeMode, std::span<const uint8_t> expandable);

// The most null pixels an output takes: 10 on a legacy controller, otherwise one less than
// MaxPixels and at most 255.
int32_t nullPixelLimit(bool legacy, uint16_t maxPixels);

// The longest zig-zag: legacy controllers 339 (16 outputs) or 679 (4 outputs); otherwise one
// less than MaxPixels.
int32_t zigZagLimit(bool legacy, bool sixteenOutputs, uint16_t maxPixels);

struct NullPixelsRepair {
    std::string text;
    // On a current controller, the output's pixel count lowered so that pixels and null pixels
    // together fit in MaxPixels; nothing when it already fits.
    std::optional<int32_t> lowerPixels;
};

// Leaving a null-pixels edit; `pixels` is the same output's pixel count, when it parses.
NullPixelsRepair repairNullPixels(std::string_view text, std::optional<int32_t> pixels, bool legacy,
                                  uint16_t maxPixels);

// Clock speed of each step of an adjustable-clock chip, in tenths of a MHz.
inline constexpr int kClockSteps = 12;
int clockSpeedTenthsMHz(int step);

// "Clock Speed:    2.5MHz" for the step nearest the slider's value on an adjustable-clock chip,
// "Clock Speed:" otherwise. The one decimal uses the given separator.
std::string clockSpeedCaption(bool adjustableClock, double sliderValue, std::string_view separator);

// The fan temperature in whole degrees Fahrenheit, rounded to the nearest, and its label text
// "113 °F" (UTF-8).
int64_t fahrenheit(int64_t celsius);
std::string fahrenheitText(int64_t celsius);

}  // namespace glintra::config
