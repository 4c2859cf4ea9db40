#pragma once

// What restore and the xLights import do with each controller, the same in the window and on
// the command line: every controller on its own. One that cannot be given its settings (the
// plan refused, no controller found for it, its MAC answering from two addresses) is named with
// the reason and sent nothing; one that already has every setting ("Nothing changes") is sent
// nothing; every other one is sent its configuration and checked afterwards. One refusal does
// not hold back the others, but the job has done all it was asked only when nothing was
// refused and every controller sent took its settings. A file that cannot be used as a whole
// (not readable, not XML, not a networks file) is refused before any controller is planned.

#include <span>
#include <vector>

#include "link/ops/RestoreOperation.h"
#include "rules/restore/RestoreRules.h"
#include "rules/show/XLightsImport.h"

namespace glintra::ops {

enum class Disposition {
    Send,       // its settings change: sent, then checked
    Unchanged,  // it has every setting already: not sent
    Refused,    // it cannot be given the settings: named with the reason, not sent
    LeftAlone,  // nothing is asked of it (inactive in xLights, not on the network)
};

Disposition dispositionOf(const restore::RestorePlan& plan);
Disposition dispositionOf(const RestoreTarget& target);
Disposition dispositionOf(const show::ImportEntry& entry);

// The plans that are sent, in the order given.
std::vector<const restore::RestorePlan*> plansToSend(std::span<const RestoreTarget> targets);
std::vector<const restore::RestorePlan*> plansToSend(std::span<const show::ImportEntry> entries);

struct DispositionCounts {
    int send = 0;
    int unchanged = 0;
    int refused = 0;
    int leftAlone = 0;
};

DispositionCounts countDispositions(std::span<const RestoreTarget> targets);
DispositionCounts countDispositions(std::span<const show::ImportEntry> entries);

// Whether a job did all it was asked: nothing refused and no controller sent that did not take
// its settings (glintra's exit status).
inline bool everyControllerTaken(const DispositionCounts& counts, int failedAfterSending) {
    return counts.refused == 0 && failedAfterSending == 0;
}

}  // namespace glintra::ops
