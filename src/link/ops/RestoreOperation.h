#pragma once

// Restoring a backup, the one job behind the window's "Restore…" and `glintra restore`: the
// plan of each saved controller (restore::planRestore onto the controller found by MAC, or the
// one named for a clone), then the configuration message of each plan the policy sends
// (RestorePolicy.h), sent until the controller shows it took it (sendConfirmed), with a result
// per controller. The xLights import sends its plans the same way. The front ends present the plans
// (a list to tick, or printed changes) and the results; how a message reaches the controllers
// and how the check hears them is the RestoreChannel each gives.

#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/ControllerSends.h"
#include "link/ops/ConfirmedSends.h"
#include "model/GlintraCtrl.h"
#include "model/config/SavedController.h"
#include "rules/restore/RestoreRules.h"

namespace glintra::ops {

struct RestoreTarget {
    enum class State {
        Planned,        // `plan` may be sent
        NotFound,       // no listed controller has the saved MAC address
        AnsweredTwice,  // the saved MAC answers from several addresses: `addresses`
        Refused,        // the plan was refused: `plan.refusal` says why
    };
    const config::SavedController* saved = nullptr;
    State state = State::NotFound;
    // The listed controller the plan is for (Planned and Refused).
    std::optional<std::size_t> listed;
    restore::RestorePlan plan;
    std::vector<Ipv4> addresses;
};

// The plan of each saved controller, in the order given: onto the listed controller with its
// MAC address, or, with `cloneOnto`, onto that listed controller.
std::vector<RestoreTarget> planRestores(std::span<const config::SavedController* const> chosen,
                                        std::span<const TGlintraCtrl> listed,
                                        const restore::RestoreOptions& options = {},
                                        std::optional<std::size_t> cloneOnto = std::nullopt);

// How a front end reaches its controllers: it sends the configuration message, and its channel
// carries the polls that confirm it and their replies.
class RestoreChannel {
  public:
    virtual ~RestoreChannel() = default;
    // Empty when the message went out; otherwise the front end's sentence for the failure.
    virtual QString send(const TGlintraCtrl& record) = 0;
    virtual ControllerChannel& channel() = 0;
    // How hard each controller is tried (ConfirmedSends.h).
    virtual RetryBudget budget() const { return {}; }
    // Once every controller sent to has its result.
    virtual void allChecked() {}
};

struct RestoreResult {
    TGlintraCtrl record;  // what was sent
    bool verified = false;
    QString failure;  // why not, when not verified
};

// Sends the record of each plan the policy sends (a refused or unchanged plan is passed over)
// until the controller's reply shows it taken (sendConfirmed), `atATime` controllers at once.
// `onResult` hears of each controller in the order of `plans`, as soon as its result and every
// earlier one are known. Returns the results in that order.
std::vector<RestoreResult> sendRestores(
    std::span<const restore::RestorePlan* const> plans, RestoreChannel& channel,
    int atATime = kDefaultAtATime, const std::function<void(const RestoreResult&)>& onResult = {});

}  // namespace glintra::ops
