#pragma once

// Configuring the controllers from an xLights networks file: each xLights controller is
// matched to a found controller by IP address, and the plan gives it xLights' protocol and
// universes. The i-th universe the controller's outputs use now becomes the i-th universe
// xLights lists for it: a controller laid out simply keeps the simple layout when those
// universes are consecutive (one start universe) and gets the per-output table otherwise; a
// controller laid out per output keeps its table with each start universe moved. The start
// channel stays where it was unless the outputs no longer fit the channels xLights gives; then
// it moves to channel 1. The result is checked against the channels xLights gives each
// universe (pixels, colour channels and grouping, through the patch rows), and every refusal
// says why. The plan's record and changes are what the restore operation sends and verifies.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/restore/RestoreRules.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::show {

struct ImportEntry {
    enum class State {
        Changes,    // `plan` changes fields on the controller
        Unchanged,  // the controller already has what xLights gives it
        Refused,    // `reason` says why; nothing is sent to it
        NotFound,   // no controller answers from the IP xLights lists
        LeftAlone,  // inactive in xLights, or not a network controller: `reason`
    };
    State state = State::Refused;
    std::string name;  // as xLights names it
    std::string ip;
    std::optional<std::size_t> listed;  // the found controller the plan is for
    std::string reason;
    std::string layout;  // "simple, from universe 5 channel 1" or "per output"
    restore::RestorePlan plan;
};

struct ImportPlan {
    // Set when the file as a whole is refused (the same IP listed twice): nothing is sent.
    std::string refusal;
    std::vector<ImportEntry> entries;  // one per xLights controller, in the file's order
};

ImportPlan planImport(const XNetworksFile& file, std::span<const TGlintraCtrl> found);

// The plan for one controller matched by IP: the part of planImport a table of cases checks.
ImportEntry planController(const XController& wanted, const TGlintraCtrl& target);

}  // namespace glintra::show
