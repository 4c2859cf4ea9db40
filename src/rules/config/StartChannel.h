#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/config/NumberText.h"

namespace glintra::config {

// A pixel of 3 colours takes 3 channels and a universe holds 170 of them (510 channels); a
// pixel of 4 colours takes 4 channels and a universe holds 128 (all 512 channels).
inline int channelsPerPixel(bool fourColour) {
    return fourColour ? 4 : 3;
}
inline int channelsPerUniverse(bool fourColour) {
    return fourColour ? 512 : 510;
}
// The last channel on which a pixel may start: 508 (3 colours) or 509 (4 colours).
inline int highestStartChannel(bool fourColour) {
    return fourColour ? 509 : 508;
}

// The nearest first channel of a pixel: s × round((v − 1) / s) + 1 with s channels per pixel,
// a value exactly half-way going to the even neighbour. Values already on a pixel's first
// channel stay.
int64_t snapToPixelStart(int64_t value, int channels);

// Leaving the start channel: text that does not parse becomes "1"; any other number moves to
// the nearest first channel of a pixel inside 1 to the highest start channel. A valid start
// is left exactly as typed.
std::string validateStartChannel(std::string_view text, bool fourColour);

// A start-channel ▲/▼ click: the text is validated as above, and the valid start then moves by
// one pixel when the new start stays inside 1 to the highest start channel.
std::string stepStartChannel(std::string_view text, bool fourColour, Step step);

}  // namespace glintra::config
