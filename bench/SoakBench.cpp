// A long run: the main window polling 1000 simulated controllers automatically at its usual
// interval while a few controllers are switched off and on and diagnostics trickle in. Once a
// minute it notes resident memory, the heap in use, open file descriptors, the diagnostics
// grid's rows and the event loop's longest pause since the last note; at the end, how much
// memory and how many descriptors were added after the first five minutes. Run by bench/soak on
// a private virtual network.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ScratchSettings.h"
#include "app/ProgramWindows.h"

#ifdef __linux__
#include <malloc.h>
#endif

namespace {

using namespace glintra;

long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long heapInUseKb() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

int openDescriptors() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// The longest time between two ticks of a 1 ms timer since the last reading.
class PauseWatch {
  public:
    PauseWatch() {
        ticks_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticks_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - previous_);
            previous_ = now;
        });
        clock_.start();
        ticks_.start(1);
    }
    double takeLongestMs() {
        const double ms = longest_ / 1e6;
        longest_ = 0;
        return ms;
    }

  private:
    QTimer ticks_;
    QElapsedTimer clock_;
    qint64 previous_ = 0;
    qint64 longest_ = 0;
};

// Switches the chosen controllers off (their addresses in the simulator's file) or on.
void switchOff(const QString& offFile, const QStringList& addresses) {
    QSaveFile file(offFile);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(addresses.join(QLatin1Char('\n')).toUtf8() + "\n");
    file.commit();
}

struct Sample {
    int minute;
    long residentKb;
    long heapKb;
    int descriptors;
    int diagnosticRows;
    int listedRows;
    double longestPauseMs;
};

}  // namespace

int main(int argc, char* argv[]) {
    bench::runOffscreenWithScratchSettings();
    QApplication application(argc, argv);
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int secondsPerSample = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    const int switched = argc > 3 ? std::max(0, atoi(argv[3])) : 5;
    const QStringList fleet = qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ', Qt::SkipEmptyParts);
    const QString offFile = qEnvironmentVariable("GLINTRA_SIM_OFF");
    // A few controllers spread over the fleet go off and on, every other sample.
    QStringList flickering;
    for (int i = 0; i < switched && !fleet.isEmpty(); ++i) {
        flickering << fleet[(i * 197 + 13) % fleet.size()];
    }

    ProgramWindows windows;
    TForm1& window = windows.Form1;
    window.show();
    QTest::qWait(200);
    auto* autoPoll = window.findChild<QCheckBox*>(QStringLiteral("checkBoxAutoPoll"));
    auto* listed = window.findChild<QTableView*>(QStringLiteral("Network_Grid"))->model();
    auto* diagnostics = window.findChild<QTableView*>(QStringLiteral("gridDiagnostic"));
    if (!autoPoll || !diagnostics) {
        std::fprintf(stderr, "soak: the automatic poll or the diagnostics grid is missing\n");
        return 1;
    }
    // On at the interval the window starts with.
    autoPoll->setChecked(true);

    PauseWatch pauses;
    std::vector<Sample> samples;
    const int sampleCount = minutes * 60 / secondsPerSample;
    std::printf("soak: %d controllers polled automatically, %d switched off and on, a sample "
                "every %d s for %d minutes\n",
                static_cast<int>(fleet.size()), static_cast<int>(flickering.size()),
                secondsPerSample, minutes);
    std::printf("%6s %12s %10s %6s %10s %8s %12s\n", "minute", "resident kB", "heap kB", "fds",
                "diag rows", "listed", "longest ms");
    for (int n = 1; n <= sampleCount; ++n) {
        if (!offFile.isEmpty()) switchOff(offFile, n % 2 ? flickering : QStringList{});
        QTest::qWait(secondsPerSample * 1000);
        const Sample s{n * secondsPerSample / 60,   statusKb("VmRSS:"),
                       heapInUseKb(),               openDescriptors(),
                       diagnostics->model()->rowCount(), listed->rowCount(),
                       pauses.takeLongestMs()};
        samples.push_back(s);
        std::printf("%6.1f %12ld %10ld %6d %10d %8d %12.1f\n", n * secondsPerSample / 60.0,
                    s.residentKb, s.heapKb, s.descriptors, s.diagnosticRows, s.listedRows,
                    s.longestPauseMs);
        std::fflush(stdout);
    }
    autoPoll->setChecked(false);

    // Growth is counted from the first sample at or after five minutes: by then the grid holds
    // its most rows and every cache has filled.
    const auto settled = std::find_if(samples.begin(), samples.end(), [&](const Sample& s) {
        return s.minute >= 5;
    });
    if (settled == samples.end()) return 0;
    const Sample& last = samples.back();
    double longest = 0;
    for (auto it = settled; it != samples.end(); ++it) longest = std::max(longest, it->longestPauseMs);
    std::printf("after the first five minutes: resident memory %+ld kB, heap in use %+ld kB (goal: "
                "memory grows less than 1024 kB), descriptors %+d (goal 0); longest pause %.1f ms\n",
                last.residentKb - settled->residentKb, last.heapKb - settled->heapKb,
                last.descriptors - settled->descriptors, longest);
    return 0;
}
