#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "model/GlintraCtrl.h"

class QWidget;

namespace glintra {

class ControllerLink;

// Back Up… and Restore… of the main window: the listed controllers' configurations to a backup
// file, and a backup file's configurations back onto the controllers it was taken from, each
// checked against the controller's next reply. The work is the operations' (link/ops); this
// class asks the user, shows the outcome and tells the window what it needs.
class BackupRestore {
  public:
    // What the window lends to these two jobs.
    struct Host {
        QWidget* window = nullptr;  // the parent of the file and message dialogs
        ControllerLink* link = nullptr;
        std::function<const std::vector<TGlintraCtrl>&()> listed;  // the controllers listed now
        std::function<void()> search;                         // searches, quietly
        std::function<void(const QString& text)> status;      // the line below the tabs
    };

    explicit BackupRestore(Host host) : host_(std::move(host)) {}

    // Backs the listed controllers up to a file the user chooses. `keep` names which address
    // to keep where one MAC answers from several (the rows the user selected).
    void backUp(const std::vector<Ipv4>& keep);
    // Restores what the user picks of a backup file, then verifies it.
    void restore();

  private:
    Host host_;
};

}  // namespace glintra
