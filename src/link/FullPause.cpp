#include "link/FullPause.h"

#include <QTimer>

#include "link/SteadyDeadline.h"

namespace glintra {

void pauseAtLeast(int milliseconds, QEventLoop::ProcessEventsFlags flags) {
    const SteadyDeadline deadline(milliseconds);
    // Each round waits for what is left; another round only when a timer fired early.
    for (int left = deadline.remainingMs(); left > 0; left = deadline.remainingMs()) {
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(left);
        loop.exec(flags);
    }
}

}  // namespace glintra
