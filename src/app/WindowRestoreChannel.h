#pragma once

// How the windows reach controllers for the restore operation (Restore… and the xLights
// import): the configuration messages through the link, then one search whose replies the
// link's write check compares (ops::checkWritten).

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
    ops::WriteCheckMeans checkMeans() override;

  private:
    ControllerLink& link_;
    std::function<void()> search_;
};

}  // namespace glintra
