#pragma once

// How the windows reach controllers for the restore operation (Restore… and the xLights
// import): the configuration messages through the link, then one search whose replies the
// write check compares, waiting until every controller has its outcome (the check's own time
// limit ends the wait for one that stays silent).

#include <QString>
#include <functional>

#include "link/ops/RestoreOperation.h"

namespace glintra {

class ControllerLink;

class WindowRestoreChannel : public ops::RestoreChannel {
  public:
    // `search` starts the search whose replies the check reads (the main window's, which also
    // refreshes its list).
    WindowRestoreChannel(ControllerLink& link, std::function<void()> search)
        : link_(link), search_(std::move(search)) {}

    QString send(const TGlintraCtrl& record) override;
    void verify(std::span<const TGlintraCtrl> sent,
                const std::function<void(const TGlintraCtrl&, const QString&)>& done) override;

  private:
    ControllerLink& link_;
    std::function<void()> search_;
};

}  // namespace glintra
