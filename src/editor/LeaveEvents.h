#pragma once

#include <functional>

class QWidget;

namespace glintra {

// Runs `handler` whenever the user leaves `edit`: focus moves to another control of the window
// (Tab, a click elsewhere, the control being disabled), or Return or Enter is pressed, which
// may close the dialog through its default button without moving the focus. Focus that only
// leaves with the whole window (another window activated, a popup) is not a leave.
void onLeave(QWidget* edit, std::function<void()> handler);

}  // namespace glintra
