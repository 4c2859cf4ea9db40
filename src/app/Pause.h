#pragma once

#include <QEventLoop>
#include <QTimer>

namespace glintra {

// Waits `milliseconds` while the event loop keeps running: datagrams are still received and
// handled, timers run and the windows still repaint, as during any modal dialog. Clicks and
// keys wait until the pause is over, so the user cannot start another flow in the middle of
// this one.
inline void pauseWithoutFreezing(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace glintra
