#pragma once

// How the windows reach controllers for the restore operation (Restore… and the xLights
// import): the configuration messages and the polls that confirm them through the link, then
// one search, so the list shows what the controllers hold now.

#include <QString>
#include <functional>

#include "link/ops/RestoreOperation.h"

namespace glintra {

class ControllerLink;

class WindowRestoreChannel : public ops::RestoreChannel {
  public:
    // `search` starts the main window's search, which refreshes its list.
    WindowRestoreChannel(ControllerLink& link, std::function<void()> search)
        : link_(link), search_(std::move(search)) {}

    QString send(const TGlintraCtrl& record) override;
    ControllerChannel& channel() override;
    void allChecked() override;

  private:
    ControllerLink& link_;
    std::function<void()> search_;
};

}  // namespace glintra
