#pragma once

#include "link/FullPause.h"

namespace glintra {

// Waits at least `milliseconds` while the event loop keeps running: datagrams are still
// received and handled, timers run and the windows still repaint, as during any modal dialog.
// Clicks and keys wait until the pause is over, so the user cannot start another flow in the
// middle of this one.
inline void pauseWithoutFreezing(int milliseconds) {
    pauseAtLeast(milliseconds, QEventLoop::ExcludeUserInputEvents);
}

}  // namespace glintra
