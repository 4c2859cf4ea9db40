#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/fleet/PatchRows.h"
#include "rules/live/LiveFrames.h"
#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::live::testing {

// A small fleet, rows made by the patch's own rules:
//   10.0.0.1  RGB, sACN, per-output table
//             output 1  universe 1 channel 1, 10 pixels            -> 1/1-30
//             output 2  universe 1 channel 31, 165 pixels          -> 1/31-510, 2/1-15
//             output 3  universe 3 channel 1, 6 pixels in groups of 2 -> 3/1-9
//   10.0.0.2  RGBW, sACN, simple layout from universe 10, 130 pixels each
//             output 1                                             -> 10/1-512, 11/1-8
//             output 2                                             -> 11/9-512, 12/1-16
//   10.0.0.3  RGB, Art-Net, output 1 universe 5 channel 1, 2 pixels -> 5/1-6
inline std::vector<fleet::PatchRow> smallFleet() {
    using fleet::testing::currentController;
    using fleet::testing::setOutput;
    TGlintraCtrl rgb = currentController({10, 0, 0, 1}, "", 3);
    setOutput(rgb, 1, 1, 1, 10);
    setOutput(rgb, 2, 1, 31, 165);
    setOutput(rgb, 3, 3, 1, 6, 2);

    TGlintraCtrl rgbw = currentController({10, 0, 0, 2}, "", 2);
    rgbw.LedType = 1;
    rgbw.SimpleConfig = 1;
    setOutput(rgbw, 1, 10, 1, 130);

    TGlintraCtrl artnet = currentController({10, 0, 0, 3}, "", 1);
    artnet.Protocol = kProtocolArtNet;
    setOutput(artnet, 1, 5, 1, 2);

    const std::vector<TGlintraCtrl> records = {rgb, rgbw, artnet};
    return fleet::patchRows(records);
}

// A run of channels lit in one colour: channels first..last of a universe, the colour's
// components repeating every 3 (RGB) or 4 (RGBW) channels from `first`.
struct Lit {
    uint8_t protocol;
    uint16_t universe;
    int first;
    int last;
    bool fourColour;
    Colour colour;
};

// The frames of `universes` (key and used count), dark but for the `lit` runs.
inline Frames framesWith(const std::vector<std::pair<UniverseKey, std::size_t>>& universes,
                         const std::vector<Lit>& lit) {
    Frames frames;
    for (const auto& [key, used] : universes) frames[key].used = used;
    for (const Lit& run : lit) {
        const uint8_t values[] = {run.colour.r, run.colour.g, run.colour.b, run.colour.w};
        const int perPixel = run.fourColour ? 4 : 3;
        for (int channel = run.first; channel <= run.last; ++channel) {
            frames.at({run.protocol, run.universe})
                .levels.at(static_cast<std::size_t>(channel - 1)) =
                values[(channel - run.first) % perPixel];
        }
    }
    return frames;
}

// The universes of smallFleet() with the highest channel each one uses.
inline std::vector<std::pair<UniverseKey, std::size_t>> smallFleetUniverses() {
    return {{{kProtocolSacn, 1}, 510},  {{kProtocolSacn, 2}, 15},   {{kProtocolSacn, 3}, 9},
            {{kProtocolSacn, 10}, 512}, {{kProtocolSacn, 11}, 512}, {{kProtocolSacn, 12}, 16},
            {{kProtocolArtNet, 5}, 6}};
}

// Names a universe in a failure message.
inline std::string nameOf(const UniverseKey& key) {
    return (key.protocol == kProtocolArtNet ? "Art-Net " : "sACN ") + std::to_string(key.universe);
}

}  // namespace glintra::live::testing
