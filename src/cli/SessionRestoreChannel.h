#pragma once

#include "cli/Session.h"
#include "link/ops/RestoreOperation.h"

namespace glintra::cli {

// The command line's way to a controller for the restore operation (restore and xlights
// import): one poll per controller after the messages, each reply compared with what was sent.
class SessionRestoreChannel : public ops::RestoreChannel {
  public:
    explicit SessionRestoreChannel(Session& session) : session_(session) {}
    QString send(const TGlintraCtrl& record) override { return session_.sendConfiguration(record); }
    void verify(std::span<const TGlintraCtrl> sent,
                const std::function<void(const TGlintraCtrl&, const QString&)>& done) override {
        for (const TGlintraCtrl& record : sent) done(record, session_.verifyTaken(record));
    }

  private:
    Session& session_;
};

}  // namespace glintra::cli
