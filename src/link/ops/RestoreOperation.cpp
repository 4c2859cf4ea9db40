#include "link/ops/RestoreOperation.h"

#include <algorithm>

#include "link/ops/RestorePolicy.h"

namespace glintra::ops {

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
                                        RestoreChannel& channel,
                                        const std::function<void(const RestoreResult&)>& onResult) {
    std::vector<RestoreResult> results;
    const auto report = [&](RestoreResult result) {
        if (onResult) onResult(result);
        results.push_back(std::move(result));
    };
    std::vector<TGlintraCtrl> sent;
    for (const restore::RestorePlan* plan : plans) {
        if (dispositionOf(*plan) != Disposition::Send) continue;
        if (QString failure = channel.send(plan->record); !failure.isEmpty()) {
            report({plan->record, false, std::move(failure)});
            continue;
        }
        sent.push_back(plan->record);
    }
    if (sent.empty()) return results;
    checkWritten(channel.checkMeans(), sent,
                 [&](const TGlintraCtrl& record, const QString& failure) {
                     report({record, failure.isEmpty(), failure});
                 });
    return results;
}

}  // namespace glintra::ops
