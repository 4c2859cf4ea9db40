#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "rules/fleet/HealthRules.h"
#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchCsv.h"
#include "rules/fleet/UniverseMapLayout.h"
#include "protocol/PollReply.h"

using glintra::fuzz::require;
using namespace glintra;

// Whatever a controller reports, the patch, its conflicts, the health findings and the CSV
// are made without fault: at most 32 rows per controller, ends inside a universe, conflicts
// naming controllers and outputs that exist. The first byte picks the decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> datagram(data + 1, size - 1);
    const auto record = (data[0] & 1) ? decodePollReplyLegacy(datagram) : decodePollReply(datagram);
    if (!record) return 0;

    // The same controller twice, the second on another address: everything it patches
    // overlaps itself, which is the most work the conflict finder can be given.
    std::vector<TGlintraCtrl> fleet{*record, *record};
    fleet[1].CurrentIP[3] ^= 1;
    const auto rows = fleet::patchRows(fleet);
    require(rows.size() <= 2 * kMaxOutputs);
    for (const auto& row : rows) {
        require(row.output >= 1 && row.output <= static_cast<int>(kMaxOutputs));
        if (row.channels > 0) require(row.endChannel >= 1 && row.endChannel <= 512);
    }
    const fleet::AdapterNetwork adapter{{10, 0, 0, 0}, {255, 0, 0, 0}};
    const auto all =
        fleet::findConflicts(fleet, rows, adapter, std::numeric_limits<std::size_t>::max());
    require(!all.truncated);
    for (const auto& c : all.conflicts) {
        require(c.first < fleet.size());
        require(!c.second || *c.second < fleet.size());
        require(!c.text.empty());
    }
    // A limited list holds at most the limit of each kind, taken from the whole list in its
    // order, and is marked cut exactly when something was left out.
    for (const std::size_t limit : {std::size_t{3}, fleet::kConflictLimit}) {
        const auto cut = fleet::findConflicts(fleet, rows, adapter, limit);
        require(cut.truncated == (cut.conflicts.size() < all.conflicts.size()));
        std::size_t perKind[4] = {};
        std::size_t next = 0;
        for (const auto& c : cut.conflicts) {
            require(++perKind[static_cast<int>(c.kind)] <= limit);
            while (next < all.conflicts.size() && !(all.conflicts[next] == c)) ++next;
            require(next < all.conflicts.size());
            ++next;
        }
        require(!fleet::conflictsCsv(fleet, cut.conflicts, cut.truncated).empty());
    }
    // The universe map: a lane per output with channels, every bar and overlap inside the
    // columns of its protocol, however many universes the record claims.
    const fleet::UniverseMapLayout map = fleet::layoutUniverseMap(rows, all.conflicts);
    std::size_t lanes = 0;
    for (const auto& section : map.sections) {
        require(section.columns.size() <= 2 * 65536);
        const double end = static_cast<double>(section.columns.size());
        for (const auto& lane : section.lanes) {
            require(lane.row < rows.size());
            require(lane.bar.start >= 0 && lane.bar.start <= lane.bar.end && lane.bar.end <= end);
            for (const auto& overlap : lane.overlaps) {
                require(overlap.conflict < all.conflicts.size());
                require(overlap.stretch.start >= lane.bar.start - 1e-9 &&
                        overlap.stretch.end <= lane.bar.end + 1e-9);
            }
        }
        lanes += section.lanes.size();
    }
    std::size_t withChannels = 0;
    for (const auto& row : rows) withChannels += row.channels > 0 ? 1 : 0;
    require(lanes == withChannels);
    require(fleet::fleetHealth(fleet, fleet::HealthSettings{}).size() == fleet.size());
    require(!fleet::patchCsv(fleet, rows).empty());
    return 0;
}
