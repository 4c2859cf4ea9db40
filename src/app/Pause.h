#pragma once

#include <QEventLoop>
#include <QTimer>

namespace glintra {

// Waits `milliseconds` while the event loop keeps running: datagrams are still received and
// handled and the windows still repaint, as during any modal dialog.
inline void pauseWithoutFreezing(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace glintra
