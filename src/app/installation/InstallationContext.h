#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/installation/FleetTracker.h"

namespace glintra {
class ControllerLink;
}  // namespace glintra

namespace glintra::installation {

// What the installation window needs of the main window: the link with the found controllers,
// the remembered controllers, the chosen adapter, and the firmware update of the controllers
// selected in the Fleet view (the main window owns the firmware window), and its search.
struct InstallationContext {
    ControllerLink* link = nullptr;
    FleetTracker* tracker = nullptr;
    CurrentAdapter adapter;
    std::function<void(const std::vector<int32_t>& records)> updateFirmware;
    // Searches, quietly, refreshing the main window's list: the xLights import checks with it
    // what each controller took. Empty: the link searches on its own.
    std::function<void()> search;
    // The main window's status line: the Live page says there while it sends.
    std::function<void(const QString& text)> status;
    // Where the window keeps its place on the screen; empty: the file under the user's
    // configuration directory (InstallationWindow::settingsFilePath()).
    QString settingsFile = {};
};

}  // namespace glintra::installation
