/*
 * Restores a backup in two steps. planRestores makes one target per chosen saved controller, found
 * by MAC address among the listed ones or placed on the clone target, and then gets its plan from
 * restore::planRestore. sendRestores keeps only the plans the policy sends and makes each one a
 * confirmed job. sendConfirmed then sends those jobs through the front end's RestoreChannel and
 * collects one RestoreResult per job.
 */
#include "link/ops/RestoreOperation.h"

#include <algorithm>

#include "link/ops/ConfirmedMessages.h"
#include "link/ops/RestorePolicy.h"

namespace glintra::ops {

// Each chosen controller gives exactly one target, in the order given, even when it cannot be
// planned. With cloneOnto, MAC matching is skipped and that index into `listed` is used for every
// saved controller as it stands.
std::vector<RestoreTarget> planRestores(std::span<const config::SavedController* const> chosen,
                                        std::span<const TGlintraCtrl> listed,
                                        const restore::RestoreOptions& options,
                                        std::optional<std::size_t> cloneOnto) {
    std::vector<RestoreTarget> targets;
    for (const config::SavedController* saved : chosen) {
        RestoreTarget target;
        target.saved = saved;
        if (cloneOnto) {
            target.listed = cloneOnto;
        } else {
            // A MAC answering from several addresses names no one controller: restoring onto
            // whichever answered first would be a guess.
            for (std::size_t i = 0; i < listed.size(); ++i) {
                if (listed[i].MAC != saved->identity.mac) continue;
                if (std::find(target.addresses.begin(), target.addresses.end(),
                              listed[i].CurrentIP) != target.addresses.end()) {
                    continue;
                }
                target.addresses.push_back(listed[i].CurrentIP);
                if (!target.listed) target.listed = i;
            }
            if (!target.listed) {
                target.state = RestoreTarget::State::NotFound;
                targets.push_back(std::move(target));
                continue;
            }
            if (target.addresses.size() > 1) {
                // The index is dropped because `listed` belongs only to Planned and Refused
                // targets.
                target.listed.reset();
                target.state = RestoreTarget::State::AnsweredTwice;
                targets.push_back(std::move(target));
                continue;
            }
        }
        target.plan = restore::planRestore(*saved, listed[*target.listed], options);
        target.state =
            target.plan.ok() ? RestoreTarget::State::Planned : RestoreTarget::State::Refused;
        targets.push_back(std::move(target));
    }
    return targets;
}

std::vector<RestoreResult> sendRestores(std::span<const restore::RestorePlan* const> plans,
                                        RestoreChannel& channel, int atATime,
                                        const std::function<void(const RestoreResult&)>& onResult) {
    std::vector<ConfirmedJob> jobs;
    for (const restore::RestorePlan* plan : plans) {
        // Refused and unchanged plans never become jobs.
        if (dispositionOf(*plan) != Disposition::Send) continue;
        std::vector<std::string> changed;
        for (const restore::FieldChange& change : plan->changes) changed.push_back(change.field);
        // checkPollAddress gets the record together with the names of its changed fields.
        jobs.push_back({plan->record, checkPollAddress(plan->record, changed)});
    }
    // The message goes out through the front end's own send.
    const ConfirmedMessage message =
        configurationMessage([&](const TGlintraCtrl& record) { return channel.send(record); });
    std::vector<RestoreResult> results;
    sendConfirmed(channel.channel(), jobs, message, atATime, channel.budget(),
                  [&](std::size_t, const ConfirmedResult& confirmed) {
                      // Results are appended in the order the callback reports them.
                      RestoreResult result{confirmed.record, confirmed.taken, confirmed.failure};
                      if (onResult) onResult(result);
                      results.push_back(std::move(result));
                  });
    // allChecked is called only when at least one job was sent, so a run with nothing to send does
    // not call it.
    if (!jobs.empty()) channel.allChecked();
    return results;
}

}  // namespace glintra::ops
