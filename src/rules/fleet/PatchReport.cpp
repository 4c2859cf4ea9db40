/*
 * Sorts the found controllers into address order once, then builds rows and conflicts from that
 * sorted copy, so every controller index refers to report.controllers. The CSV overloads pass
 * those same three fields to the span-based writers.
 */
#include "rules/fleet/PatchReport.h"

#include "rules/fleet/AddressOrder.h"
#include "rules/fleet/PatchCsv.h"

namespace glintra::fleet {

PatchReport patchReport(std::span<const TGlintraCtrl> found, std::optional<AdapterNetwork> adapter,
                        std::size_t limit) {
    PatchReport report;
    report.controllers = inAddressOrder(found);
    // Must follow the sort: patchRows numbers each row's controller by its position in
    // report.controllers.
    report.rows = patchRows(report.controllers);
    report.conflicts = findConflicts(report.controllers, report.rows, adapter, limit);
    return report;
}

std::string patchCsv(const PatchReport& report) {
    return patchCsv(report.controllers, report.rows);
}

std::string conflictsCsv(const PatchReport& report) {
    return conflictsCsv(report.controllers, report.conflicts.conflicts, report.conflicts.truncated);
}

}  // namespace glintra::fleet
