#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::fleet {

// The patch of the controllers found on one adapter's network, as the Patch view, its
// "Export CSV..." and `glintra patch` present it. The controllers are held in address order
// (inAddressOrder), whatever order they answered in, so the window and the command line list
// one fleet alike; the rows' and conflicts' controller indices count in that order.
struct PatchReport {
    std::vector<TGlintraCtrl> controllers;
    std::vector<PatchRow> rows;
    ConflictList conflicts;
};

// The report of the found controllers: their rows and the conflicts among them, those outside
// `adapter` among them (none without an adapter); at most `limit` conflicts of each kind.
PatchReport patchReport(std::span<const TGlintraCtrl> found, std::optional<AdapterNetwork> adapter,
                        std::size_t limit = kConflictLimit);

// The patch file and the conflicts file of the report (see PatchCsv.h).
std::string patchCsv(const PatchReport& report);
std::string conflictsCsv(const PatchReport& report);

}  // namespace glintra::fleet
