// One start for bench/startup: the program's windows (STARTUP_PROBE_PROGRAM) or a minimal Qt
// Widgets program with one window. Prints the monotonic clock, in nanoseconds, at the moment
// the window is shown (and, for the program, its adapters are listed), then ends at once:
// what the exit costs is not part of the start.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>

#ifdef STARTUP_PROBE_PROGRAM
#include <QComboBox>

#include "app/ProgramWindows.h"
#else
#include <QLabel>
#endif

namespace {

void printNowAndEnd(bool ok) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    _exit(ok ? 0 : 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
#ifdef STARTUP_PROBE_PROGRAM
    glintra::ProgramWindows windows;
    windows.Form1.show();
    // The first pass of the event loop: the window has been shown and painted.
    QTimer::singleShot(0, [&] {
        const auto* adapters =
            windows.Form1.findChild<QComboBox*>(QStringLiteral("comboNetAdapter"));
        printNowAndEnd(windows.Form1.isVisible() && adapters && adapters->count() > 0);
    });
#else
    QLabel window(QStringLiteral("Hello"));
    window.resize(737, 560);
    window.show();
    QTimer::singleShot(0, [&] { printNowAndEnd(window.isVisible()); });
#endif
    return application.exec();
}
