// One start for bench/startup: the program's windows (STARTUP_PROBE_PROGRAM) or a minimal Qt
// Widgets program with one window. Prints the monotonic clock, in nanoseconds, at the moment
// the window first painted (for the program: its main window, with its adapters listed by
// then), and ends as soon as the event loop runs after that: the exit is not part of the start.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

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

// Notes when a window first paints, and whether its adapters were listed by then.
class FirstPaint : public QObject {
  public:
    long long at = 0;
    bool adaptersListed = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (at == 0 && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            at = nowNs();
#ifdef STARTUP_PROBE_PROGRAM
            const auto* adapters =
                watched->findChild<QComboBox*>(QStringLiteral("comboNetAdapter"));
            adaptersListed = adapters && adapters->count() > 0;
#else
            adaptersListed = true;
#endif
            // Ends once the event loop runs (at once for the minimal window, after the hidden
            // dialogs are built for the program).
            QTimer::singleShot(0, [this] { printAndEnd(); });
        }
        return false;
    }

  private:
    void printAndEnd() const {
        std::printf("%lld\n", at);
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
