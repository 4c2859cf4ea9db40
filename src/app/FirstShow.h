#pragma once

#include <functional>

class QWidget;

namespace glintra {

// Runs `job` once, just before `widget` is first shown: for what only matters on screen and
// costs the program's start when done for a widget that may never be shown.
void onFirstShow(QWidget* widget, std::function<void()> job);

}  // namespace glintra
