#pragma once

#include <cstdint>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::sim {

// Where a simulated controller takes each output's data from, worked out here from its record
// as the controller itself would (not with the program's patch rules, so the two are checked
// against each other).
//
// An output takes `channels` consecutive channels from its start universe and channel on,
// running into the following universes: a universe holds 510 channels of 3-colour pixels
// (170 pixels) or all 512 of 4-colour ones (128). `channels` is the pixel groups (pixels ÷
// grouping, rounded up; a grouping of 0 counts as 1) times 3 or 4.
struct OutputInput {
    int output = 0;  // counted from 1
    uint16_t startUniverse = 0;
    uint16_t startChannel = 0;  // 1-based; 0 is taken as 1
    uint32_t channels = 0;
    uint32_t channelsPerUniverse = 510;

    bool operator==(const OutputInput&) const = default;
};

struct ControllerInput {
    uint8_t protocol = 0;  // 0 sACN, 1 Art-Net; a controller of any other has no outputs here
    bool fourColour = false;
    bool simple = false;
    std::vector<OutputInput> outputs;

    bool operator==(const ControllerInput&) const = default;
};

// The lighting protocols a controller may take.
inline constexpr uint8_t kLightingSacn = 0;
inline constexpr uint8_t kLightingArtNet = 1;

// The controller's outputs, by its own settings:
// - none in its bootloader, nor with a protocol other than sACN or Art-Net (BNM takes neither);
// - current controllers: bit 0 of SimpleConfig lays NumStrings outputs of NumNodes[0] pixels
//   end to end from AdvUniv[0]/AdvChan[0] (the next output starts at the next pixel position,
//   a pixel never starting past channel 508 of a universe with 3 colours or 510 with 4);
//   otherwise the per-output table (AdvUniv, AdvChan, NumNodes) of the outputs it drives in its
//   output mode (NumStrings, or half of them rounded up when a pixel IC of the table is
//   expandable and the condensed mode is off);
// - legacy controllers: SacnUniv not 0 lays out the simple layout from SacnUniv/SacnChan,
//   otherwise the table, for at most 16 outputs.
// 4-colour: LedType 1 (any non-zero value on a legacy controller). Grouping per output.
ControllerInput controllerInput(const TGlintraCtrl& record);

// The channel `index` (0-based) of an output: its universe and its slot in that universe
// (0-based, the first slot after the start code). False past universe 65535.
struct SlotPosition {
    uint16_t universe = 0;
    uint16_t slot = 0;
};
bool slotPosition(const OutputInput& output, uint32_t index, SlotPosition& position);

}  // namespace glintra::sim
