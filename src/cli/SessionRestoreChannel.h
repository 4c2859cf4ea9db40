#pragma once

#include "cli/Session.h"
#include "link/ControllerName.h"
#include "link/ops/RestoreOperation.h"

namespace glintra::cli {

// The command line's way to a controller for the restore operation (restore and xlights
// import): the messages and the polls that confirm them through the session's endpoint.
class SessionRestoreChannel : public ops::RestoreChannel {
  public:
    explicit SessionRestoreChannel(Session& session) : session_(session) {}
    QString send(const TGlintraCtrl& record) override { return session_.sendConfiguration(record); }
    ControllerChannel& channel() override { return session_.channel(); }
    ops::RetryBudget budget() const override { return session_.retryBudget(); }

  private:
    Session& session_;
};

// Sends each plan through the restore operation, --parallel controllers at a time, and reports
// every controller in the plans' order: "<done> and verified <controller>" on standard output,
// or the failure as an error. Returns how many failed.
inline int sendRestoresReported(Session& session,
                                const std::vector<const restore::RestorePlan*>& plans,
                                const QString& done) {
    int failed = 0;
    SessionRestoreChannel channel(session);
    ops::sendRestores(plans, channel, session.parallel(), [&](const ops::RestoreResult& result) {
        if (!result.verified) {
            session.fail(result.failure);
            ++failed;
            return;
        }
        session.out() << done << " and verified " << nameOf(result.record) << Qt::endl;
    });
    return failed;
}

}  // namespace glintra::cli
