// One start for bench/startup: the program's windows (STARTUP_PROBE_PROGRAM) or a minimal Qt
// Widgets program with one window. Prints two moments of the monotonic clock, in nanoseconds:
// when the window's first paint event arrived, and when its first frame was drawn (every
// widget painted, fonts loaded for the text on it). For the program that is its main window,
// with its adapters listed by then. Ends as soon as the event loop runs after that: the exit
// is not part of the start.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#ifdef STARTUP_PROBE_PROGRAM
#include <QComboBox>

#include "app/ProgramIcon.h"
#include "app/ProgramWindows.h"
#else
#include <QLabel>
#endif

namespace {

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Notes when a window first paints and when that first frame is done, and whether its
// adapters were listed by then.
class FirstPaint : public QObject {
  public:
    long long paintEventAt = 0;
    long long frameDoneAt = 0;
    bool adaptersListed = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && paintEventAt == 0 && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            paintEventAt = nowNs();
#ifdef STARTUP_PROBE_PROGRAM
            const auto* adapters =
                watched->findChild<QComboBox*>(QStringLiteral("comboNetAdapter"));
            adaptersListed = adapters && adapters->count() > 0;
#else
            adaptersListed = true;
#endif
        }
        // A window draws its whole first frame while it handles the expose event that shows it:
        // the event is handed on from here, and the frame is done when that returns.
        if (event->type() == QEvent::Expose && watched->isWindowType() && frameDoneAt == 0 &&
            !insideExpose_) {
            insideExpose_ = true;
            QCoreApplication::sendEvent(watched, event);
            insideExpose_ = false;
            if (paintEventAt != 0) {
                frameDoneAt = nowNs();
                // For profiling the start alone (bench/startup-profile).
                if (std::getenv("STARTUP_PROBE_END_AT_FRAME")) _exit(0);
                // Ends once the event loop runs (at once for the minimal window, after the
                // hidden dialogs are built for the program).
                QTimer::singleShot(0, [this] { printAndEnd(); });
            }
            return true;
        }
        return false;
    }

  private:
    bool insideExpose_ = false;

    void printAndEnd() const {
        std::printf("%lld %lld\n", paintEventAt, frameDoneAt);
        std::fflush(stdout);
        _exit(adaptersListed ? 0 : 1);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    FirstPaint paint;
    application.installEventFilter(&paint);
#ifdef STARTUP_PROBE_PROGRAM
    // As the program starts.
    glintra::ProgramWindows windows({}, glintra::MainWindowShown::BeforeTheDialogs);
    glintra::setProgramIcon();
#else
    QLabel window(QStringLiteral("Hello"));
    window.resize(737, 560);
    window.show();
#endif
    return application.exec();
}
