#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "rules/fleet/PatchRows.h"
#include "rules/live/LiveFrames.h"

// The test patterns sent over sACN or Art-Net, as pure functions of the patch rows, the
// pattern and the time since the pattern started. Every universe of the rows gets a frame,
// dark where the pattern does not light it.
//
// Timing: "outputs" lights each output number for one second (outputs are taken in number
// order, only the numbers some row has); "walk" moves one pixel every 100 ms, i.e. ten pixels a
// second. Both wrap around for as long as they run; "solid" and "bars" do not change with time.
// An output number means that output of every controller the rows come from, so lighting
// several controllers at once lights output k of each together.
namespace glintra::live {

enum class Pattern {
    Outputs,  // each output in turn lit, the others dark; a fixed output when one is given
    Walk,     // one lit pixel (a group, when the output groups pixels) walks along one output
    Solid,    // every output in one colour
    Bars,     // each output in its own colour from a fixed palette
};

inline constexpr int64_t kOutputStepMs = 1000;
inline constexpr int64_t kWalkStepMs = 100;

// Half-level white: bright enough to see, and a whole installation lit solid stays well inside
// what its power supplies are sized for.
inline constexpr Colour kDefaultColour = {128, 128, 128, 0};

// The bars' colours, output 1 first, repeating after eight outputs.
inline constexpr std::array<Colour, 8> kBarColours = {{
    {255, 0, 0, 0},        // red
    {0, 255, 0, 0},        // green
    {0, 0, 255, 0},        // blue
    {255, 255, 0, 0},      // yellow
    {0, 255, 255, 0},      // cyan
    {255, 0, 255, 0},      // magenta
    {255, 128, 0, 0},      // orange
    {128, 128, 128, 128},  // white: half R, G, B, and half W on RGBW outputs
}};

struct PatternSettings {
    Pattern pattern = Pattern::Outputs;
    // Outputs: the output kept lit (none: each in turn). Walk: the output walked (none: 1).
    std::optional<int> output;
    Colour colour = kDefaultColour;  // Outputs, Walk and Solid; W is used by RGBW outputs only
};

// The frames to send at `ms` milliseconds after the pattern started.
Frames patternFrames(std::span<const fleet::PatchRow> rows, const PatternSettings& settings,
                     int64_t ms);

// The output number lit at `ms` (Outputs and Walk), or nothing for patterns that light every
// output or when no row has the output; for the sender's status line.
std::optional<int> litOutput(std::span<const fleet::PatchRow> rows, const PatternSettings& settings,
                             int64_t ms);

// The pixel (group, counted from 1) of the walked output lit at `ms` on `row`, or nothing
// when the row has no pixels.
std::optional<int64_t> walkPixel(const fleet::PatchRow& row, int64_t ms);

// "outputs", "walk", "solid", "bars" and back; nothing for any other text.
std::optional<Pattern> patternFromName(std::string_view name);
std::string_view patternName(Pattern pattern);

// "R,G,B" or "R,G,B,W", each 0-255, no spaces; nothing for anything else.
std::optional<Colour> colourFromText(std::string_view text);

}  // namespace glintra::live
