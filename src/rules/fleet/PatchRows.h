#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/fleet/ControllerName.h"

namespace glintra::fleet {

// "sACN (E1.31)", "Art-Net", "BNM", or "Protocol n" for a value no controller should send.
std::string protocolName(uint8_t protocol);

// One pixel output of one controller: where its data starts and ends. Universes and channels
// are those of the output's protocol; a universe carries 510 channels of 3-colour pixels or
// 512 of 4-colour ones. An output without pixels has no channels and ends one channel before
// its start, as the advanced output table shows it.
struct PatchRow {
    std::size_t controller = 0;  // index into the controllers the rows were made from
    int output = 0;              // counted from 1
    uint8_t protocol = 0;
    bool fourColour = false;
    int64_t startUniverse = 0;
    int64_t startChannel = 0;
    int64_t endUniverse = 0;
    int64_t endChannel = 0;
    uint32_t pixels = 0;
    int64_t channels = 0;

    bool operator==(const PatchRow&) const = default;
};

// The outputs a record drives, and whether they are laid out by its simple settings (one start
// universe and channel, the same pixel count everywhere) or by its per-output table.
struct OutputPlan {
    int outputs = 0;
    bool simple = false;
};

// Current controllers: bit 0 of SimpleConfig chooses the simple layout, over all NumStrings
// outputs; the per-output table covers the outputs usable in the chip's output mode. Legacy
// controllers: a non-zero SacnUniv chooses the simple layout; either way NumStrings outputs
// (at most 16). A controller in its bootloader reports no outputs.
OutputPlan outputPlan(const TGlintraCtrl& record);

// One row per output of one record, made by the same layout rules as the configuration
// dialogs: the simple layout lays the outputs end to end from the first output's start (the
// current record's AdvUniv/AdvChan[0], the legacy record's SacnUniv/SacnChan); every output
// then ends where its grouped pixels take it.
std::vector<PatchRow> patchRowsOf(const TGlintraCtrl& record, std::size_t controllerIndex);

// The rows of every controller, in the controllers' order and by output.
std::vector<PatchRow> patchRows(std::span<const TGlintraCtrl> controllers);

}  // namespace glintra::fleet
