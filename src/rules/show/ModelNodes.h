#pragma once

// How many nodes (pixels, or whole strings for single-colour and 3-channel types) an xLights
// model has, and how many channels each takes, computed as xLights computes them for the model's
// type. A type these rules do not know is reported as such, never guessed.

#include <cstdint>
#include <string>
#include <string_view>

#include "rules/show/XLightsModels.h"

namespace glintra::show {

// Channels one node takes for a StringType: 1 for "Single Color ..." (any colour, Intensity and
// Custom included), "Strobes" and "Node Single Color"; 4 for the RGBW and WRGB orders and the
// 4-channel types; 5 for "RGBWW Nodes"; for "Superstring" its number of colours (at least 1);
// 3 for the RGB orders and everything else, as xLights falls back to 3.
int64_t channelsPerNode(std::string_view stringType, int64_t superStringColours = 0);

// True for the string types whose every string is one node ("Single Color ...", "Strobes",
// "3 Channel RGB", "4 Channel RGBW/WRGB", "Superstring"): such a model has one node per string,
// however many lights the string holds. "Node Single Color" is not one of them: each of its
// lights is a node of one channel.
bool oneNodePerString(std::string_view stringType);

struct ModelNodeCount {
    enum class Kind {
        Counted,     // nodes and channels hold the model's
        Dmx,         // a DMX fixture: no pixels on a port; channels holds its channel count
        NotCovered,  // a type these rules do not count; reason names it
        Invalid,     // the type is known but its size cannot be used; reason says why
    };
    Kind kind = Kind::NotCovered;
    int64_t nodes = 0;
    int64_t channelsPerNode = 0;
    // The channels the model spans from its first: nodes × channelsPerNode, except for custom
    // models whose unused node numbers still take their channels.
    int64_t channels = 0;
    std::string reason;
};

ModelNodeCount countNodes(const XModel& model);

// More strings than the outputs of any show: a model past it is reported rather than laid out
// string by string.
inline constexpr int64_t kMostStrings = 4096;

// The strings a model is wired as, as xLights counts them for its controller output: parm1 for
// the types whose parm1 is their number of strings (lines, arches, canes, circles, stars,
// icicles, wreaths, spinners, matrices, trees, spheres), the custom model's or poly line's own
// count, and one for the rest. Never less than 1.
int64_t stringCount(const XModel& model);

}  // namespace glintra::show
