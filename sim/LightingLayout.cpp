/*
 * Works out, from one controller record, where each output takes its data: a start universe and
 * channel, a channel count and a universe size per output. Sleeping or non-lighting controllers
 * get none. The simple layout chains the outputs end to end from one start, and the table layout
 * reads each output's own entry. slotPosition then turns an output's channel index into a universe
 * and a 0-based slot. The receiver routes incoming frames with these.
 */
#include "sim/LightingLayout.h"

#include <algorithm>

#include "model/ControllerRules.h"

namespace glintra::sim {

namespace {

constexpr std::size_t kLegacyOutputs = 16;

// Only the table layout of current controllers uses this. Condensed mode drives every string.
// Otherwise the first NumDrivers entries of DriverExpandable are scanned, with the count capped at
// the array's size, and any entry equal to 1 halves the outputs, rounded up. For example, 7
// strings give 4.
int outputsDriven(const TGlintraCtrl& r) {
    const int strings = std::min<int>(r.NumStrings, static_cast<int>(kMaxOutputs));
    if (r.CondensedMode == 1) return strings;
    const std::size_t drivers = std::min<std::size_t>(r.NumDrivers, r.DriverExpandable.size());
    const bool expandable = std::find(r.DriverExpandable.begin(),
                                      r.DriverExpandable.begin() + static_cast<long>(drivers),
                                      1) != r.DriverExpandable.begin() + static_cast<long>(drivers);
    return expandable ? (strings + 1) / 2 : strings;
}

// The pixels are split into groups rounded up, then multiplied by the colours. For example, 100
// pixels with grouping 3 make 34 groups, or 102 channels at 3 colours. A grouping of 0 is taken as
// 1, so nothing divides by zero.
uint32_t channelsOf(uint32_t pixels, uint16_t grouping, bool fourColour) {
    const uint32_t group = std::max<uint32_t>(grouping, 1);
    return (pixels + group - 1) / group * (fourColour ? 4u : 3u);
}

}  // namespace

ControllerInput controllerInput(const TGlintraCtrl& r) {
    ControllerInput in;
    in.protocol = r.Protocol;
    // The protocol is still reported, but with no outputs the receiver routes nothing to this
    // controller.
    if (isInBootloader(r) || (r.Protocol != kLightingSacn && r.Protocol != kLightingArtNet))
        return in;
    const bool legacy = isLegacy(r);
    in.fourColour = legacy ? r.LedType != 0 : r.LedType == 1;
    in.simple = legacy ? r.SacnUniv != 0 : (r.SimpleConfig & 1) != 0;
    // 3-colour pixels fill 510 channels (170 pixels) and leave the last two unused. 4-colour
    // pixels fill all 512 (128 pixels).
    const uint32_t perUniverse = in.fourColour ? 512 : 510;
    int outputs = legacy ? std::min<int>(r.NumStrings, kLegacyOutputs)
                         : (in.simple ? std::min<int>(r.NumStrings, kMaxOutputs) : outputsDriven(r));

    if (in.simple) {
        // The outputs lie end to end, each starting at the next pixel position.
        const uint32_t step = in.fourColour ? 4 : 3;
        // A pixel whose start would pass this channel moves to channel 1 of the next universe.
        const uint32_t lastStart = in.fourColour ? 510 : 508;
        const uint32_t pixels = r.NumNodes[0];
        uint32_t universe = legacy ? r.SacnUniv : r.AdvUniv[0];
        uint32_t channel = legacy ? r.SacnChan : r.AdvChan[0];
        // Each output has NumNodes[0] pixels but its own grouping. The running universe and
        // channel carry over to the next output.
        for (int i = 0; i < outputs; ++i) {
            in.outputs.push_back({i + 1, static_cast<uint16_t>(universe),
                                  static_cast<uint16_t>(channel),
                                  channelsOf(pixels, r.Grouping[static_cast<std::size_t>(i)],
                                             in.fourColour),
                                  perUniverse});
            // Pixel by pixel up to the first new universe, then whole universes at a time.
            uint32_t left = pixels;
            // Example with 3 colours, 170 pixels from channel 4: 169 steps reach channel 511,
            // which is past 508, so the position wraps to channel 1 of the next universe with 1
            // pixel left. No whole universe follows, and the next output starts at channel 4.
            // Starting at channel 1, this loop is skipped and the 170 pixels move exactly one
            // universe.
            while (left > 0 && channel != 1) {
                channel += step;
                if (channel > lastStart) {
                    channel = 1;
                    ++universe;
                }
                --left;
            }
            const uint32_t perUniversePixels = (lastStart - 1) / step + 1;
            universe += left / perUniversePixels;
            channel = 1 + (left % perUniversePixels) * step;
            universe &= 0xFFFF;  // the record holds 16 bits
        }
        return in;
    }
    // The table layout: each output takes its own universe, channel, pixel count and grouping
    // entry.
    for (int i = 0; i < outputs; ++i) {
        const auto k = static_cast<std::size_t>(i);
        in.outputs.push_back({i + 1, r.AdvUniv[k], r.AdvChan[k],
                              channelsOf(r.NumNodes[k], r.Grouping[k], in.fourColour),
                              perUniverse});
    }
    return in;
}

bool slotPosition(const OutputInput& output, uint32_t index, SlotPosition& position) {
    // The arithmetic is done in 64 bits so that a large index cannot wrap. Example: start universe
    // 3, channel 500, 510 per universe, index 20. The linear offset is 519, which gives universe
    // 4, slot 9.
    const uint64_t linear = uint64_t{std::max<uint16_t>(output.startChannel, 1)} - 1 + index;
    const uint64_t universe = output.startUniverse + linear / output.channelsPerUniverse;
    // Refusing here lets callers stop walking an output at the end of the universe range instead
    // of wrapping to low universes.
    if (universe > 0xFFFF) return false;
    position.universe = static_cast<uint16_t>(universe);
    position.slot = static_cast<uint16_t>(linear % output.channelsPerUniverse);
    return true;
}

}  // namespace glintra::sim
