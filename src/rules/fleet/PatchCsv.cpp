/*
 * Writes the patch and the conflict list as CSV text, each with a header record and then one
 * record per row or conflict. Controller texts and conflict descriptions pass through
 * plainTextCell before csvRecord quotes them, while addresses, MACs and numbers go in as they are.
 * A controller index past the span drops a patch row but only empties a conflict cell.
 */
#include "rules/fleet/PatchCsv.h"

#include "rules/fleet/Csv.h"

namespace glintra::fleet {

namespace {

// "10.77.0.11 Stage left": a controller in one cell.
std::string controllerCell(const ControllerIdentity& id) {
    return id.nickname.empty() ? id.address : id.address + " " + id.nickname;
}

}  // namespace

std::string patchCsv(std::span<const TGlintraCtrl> controllers, std::span<const PatchRow> rows) {
    std::string csv =
        csvRecord({"Model", "Nickname", "Address", "MAC", "Output", "Protocol", "Start Universe",
                   "Start Channel", "End Universe", "End Channel", "Pixels", "Channels"});
    for (const PatchRow& row : rows) {
        // Skipping the row keeps the index below from reading past the span.
        if (row.controller >= controllers.size()) continue;
        const ControllerIdentity id = identityOf(controllers[row.controller]);
        csv += csvRecord({plainTextCell(id.model), plainTextCell(id.nickname), id.address, id.mac,
                          std::to_string(row.output), protocolName(row.protocol),
                          std::to_string(row.startUniverse), std::to_string(row.startChannel),
                          std::to_string(row.endUniverse), std::to_string(row.endChannel),
                          std::to_string(row.pixels), std::to_string(row.channels)});
    }
    return csv;
}

std::string conflictsCsv(std::span<const TGlintraCtrl> controllers,
                         std::span<const Conflict> conflicts, bool truncated) {
    std::string csv = csvRecord({"Conflict", "First", "Second", "Description"});
    auto cell = [&](std::optional<std::size_t> index) -> std::string {
        // An empty cell stands for a missing second controller, as with OutsideNetwork, or for an
        // index past the span.
        if (!index || *index >= controllers.size()) return {};
        return plainTextCell(controllerCell(identityOf(controllers[*index])));
    };
    for (const Conflict& c : conflicts) {
        csv += csvRecord(
            {conflictKindName(c.kind), cell(c.first), cell(c.second), plainTextCell(c.text)});
    }
    // When the list was cut, one final record says so, with empty First and Second cells.
    if (truncated) csv += csvRecord({kMoreConflicts, "", "", kMoreConflictsText});
    return csv;
}

}  // namespace glintra::fleet
