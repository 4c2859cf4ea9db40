#pragma once

#include <span>
#include <string>

#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::fleet {

// The patch as CSV (see Csv.h): a header record
//   Model,Nickname,Address,MAC,Output,Protocol,Start Universe,Start Channel,End Universe,
//   End Channel,Pixels,Channels
// then one record per row. `controllers` are the records the rows were made from.
std::string patchCsv(std::span<const TGlintraCtrl> controllers, std::span<const PatchRow> rows);

// The conflicts as CSV: a header record "Conflict,First,Second,Description", then one record
// per conflict naming its kind, both controllers (address and nickname) and its text. When the
// list was cut (ConflictList::truncated), a last record says so: "More conflicts,,,<text>".
std::string conflictsCsv(std::span<const TGlintraCtrl> controllers,
                         std::span<const Conflict> conflicts, bool truncated = false);

inline constexpr const char* kMoreConflicts = "More conflicts";
inline constexpr const char* kMoreConflictsText =
    "There are more conflicts than listed; this list stops here";

}  // namespace glintra::fleet
