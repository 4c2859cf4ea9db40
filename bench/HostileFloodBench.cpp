// The utility's event loop under hostile traffic: a search of a thousand simulated controllers
// while glintra-flood throws 100,000 broken, forged, oversized and flooding datagrams at port
// 49150, against the same search without the flood in the same run. A 10 ms timer ticks in
// the utility's event loop; the longest gap between its ticks says how long the program did
// not answer. Run by bench/hostile-flood on a private virtual network.
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "FloodRun.h"
#include "UdpStatistics.h"
#include "app/ProgramWindows.h"
#include "protocol/Header.h"
#include "sim/ReplyWriters.h"

namespace {

using namespace glintra;

constexpr int kTickMs = 10;

// Sorts a copy and takes the element at size/2, which is the upper of the two middle values when
// the count is even; an empty vector gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Ticks every 10 ms in the event loop and keeps the longest gap between two ticks.
class TickWatch {
  public:
    // A precise timer keeps the measured gaps close to the real stalls of the event loop rather
    // than to the timer's own coarseness.
    TickWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            // 50'000'000 ns is 50 ms, so a tick arriving 60 ms after the previous one counts once
            // here and also sets longest_ to 60 ms.
            if (now - last_ > 50'000'000) ++over50_;
            last_ = now;
        });
    }
    // The clock starts before the timer and last_ is reset to 0, so the first gap runs from this
    // call to the first tick; calling start again clears the previous watch.
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        over50_ = 0;
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double longestMs() const { return longest_ / 1e6; }
    double elapsedMs() const { return clock_.nsecsElapsed() / 1e6; }
    int gapsOver50Ms() const { return over50_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
    int over50_ = 0;
};

// sent, delivered, dropped and diagnosticRows are filled only by floodedSearch; a quiet round
// leaves them at zero.
struct Round {
    double longestGapMs = 0;
    double elapsedMs = 0;
    int gapsOver50Ms = 0;
    int rows = 0;
    int diagnosticRows = 0;
    long long sent = 0, delivered = 0, dropped = 0;
};

QAbstractItemModel* deviceList(TForm1& window) {
    return window.findChild<QTableView*>(QStringLiteral("Network_Grid"))->model();
}

QTableWidget* diagnosticsGrid(TForm1& window) {
    return window.findChild<QTableWidget*>(QStringLiteral("gridDiagnostic"));
}

void clickSearch(TForm1& window) {
    window.findChild<QPushButton*>(QStringLiteral("Net_Search"))->click();
}

// Lets the program handle what reached its socket: a diagnostic sent behind it shows on top.
bool drain(TForm1& window, int& markers) {
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(qEnvironmentVariable("GLINTRA_CLIENT_ADDR")), 0)) return false;
    auto* grid = diagnosticsGrid(window);
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString text = QStringLiteral("drained %1").arg(++markers);
        const auto d = sim::diagnosticMessage({}, sim::kSeverityInfo, text.toStdString());
        socket.writeDatagram(reinterpret_cast<const char*>(d.data()), static_cast<qint64>(d.size()),
                             socket.localAddress(), kPort);
        if (QTest::qWaitFor(
                [&] { return grid->rowCount() > 0 && grid->item(0, 3)->text() == text; }, 5000))
            return true;
    }
    return false;
}

// The search alone, watched for `lengthMs` from the click.
Round quietSearch(TForm1& window, int expected, double lengthMs) {
    TickWatch watch;
    watch.start();
    clickSearch(window);
    if (!QTest::qWaitFor([&] { return deviceList(window)->rowCount() >= expected; }, 5000))
        std::fprintf(stderr, "without flood: only %d rows\n", deviceList(window)->rowCount());
    while (watch.elapsedMs() < lengthMs) QTest::qWait(kTickMs);
    watch.stop();
    Round r;
    r.longestGapMs = watch.longestMs();
    r.elapsedMs = watch.elapsedMs();
    r.gapsOver50Ms = watch.gapsOver50Ms();
    r.rows = deviceList(window)->rowCount();
    return r;
}

// The search while the flood runs, watched from the click until the program has handled
// everything that reached it.
Round floodedSearch(TForm1& window, int count, int& markers) {
    Round r;
    // The system UDP counters are read before the flood starts, and only their differences are
    // reported, so traffic from earlier rounds is left out.
    const long long deliveredBefore = test::udpCounter("InDatagrams");
    const long long droppedBefore = test::udpCounter("RcvbufErrors");
    QProcess flood;
    test::startFlood(flood, count);
    // The watch starts only after glintra-flood has printed its first line, so its start-up time
    // is not counted as a gap. If it never starts, an all-zero Round is returned.
    if (!flood.waitForStarted() || !QTest::qWaitFor([&] { return flood.canReadLine(); }, 30000)) {
        std::fprintf(stderr, "glintra-flood did not start\n");
        return r;
    }
    TickWatch watch;
    watch.start();
    clickSearch(window);
    // The limit of 600000 ms is ten minutes for the flood process to end.
    if (!QTest::qWaitFor([&] { return flood.state() == QProcess::NotRunning; }, 600000))
        std::fprintf(stderr, "glintra-flood did not end\n");
    if (!drain(window, markers)) std::fprintf(stderr, "the utility never drained its socket\n");
    watch.stop();
    for (const QByteArray& line : flood.readAll().split('\n')) {
        // The number sent is the first word after "sent " on the flood's output line.
        if (line.startsWith("sent ")) r.sent = line.mid(5).split(' ').first().toLongLong();
    }
    r.longestGapMs = watch.longestMs();
    r.elapsedMs = watch.elapsedMs();
    r.gapsOver50Ms = watch.gapsOver50Ms();
    r.rows = deviceList(window)->rowCount();
    r.diagnosticRows = diagnosticsGrid(window)->rowCount();
    r.delivered = test::udpCounter("InDatagrams") - deliveredBefore;
    r.dropped = test::udpCounter("RcvbufErrors") - droppedBefore;
    return r;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The platform must be set before QApplication is built, so the window runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int expected =
        qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ', Qt::SkipEmptyParts).size();
    // Defaults are 3 rounds and 100000 datagrams; values below 1 become 1.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;

    std::vector<double> quietGaps, floodGaps;
    bool allListed = true;
    int markers = 0;
    for (int round = 1; round <= rounds; ++round) {
        Round flooded, quiet;
        {
            // Each window lives in its own block, so it is destroyed before the next one is made.
            // The flooded search runs first because its elapsed time sets the length of the quiet
            // one.
            ProgramWindows windows;
            windows.Form1.show();
            QTest::qWait(100);
            flooded = floodedSearch(windows.Form1, count, markers);
        }
        {
            ProgramWindows windows;
            windows.Form1.show();
            QTest::qWait(100);
            quiet = quietSearch(windows.Form1, expected, flooded.elapsedMs);
        }
        quietGaps.push_back(quiet.longestGapMs);
        floodGaps.push_back(flooded.longestGapMs);
        // A round counts as listed only if both searches show exactly the expected number of rows.
        allListed &= flooded.rows == expected && quiet.rows == expected;
        std::printf(
            "round %d: without flood longest gap %7.1f ms over %6.0f ms (%d gaps > 50 ms), %d "
            "rows\n"
            "         under flood   longest gap %7.1f ms over %6.0f ms (%d gaps > 50 ms), %d "
            "rows, %d diagnostics rows kept\n"
            "         datagrams sent %lld, delivered to the utility %lld, dropped for a full "
            "receive buffer %lld\n",
            round, quiet.longestGapMs, quiet.elapsedMs, quiet.gapsOver50Ms, quiet.rows,
            flooded.longestGapMs, flooded.elapsedMs, flooded.gapsOver50Ms, flooded.rows,
            flooded.diagnosticRows, flooded.sent, flooded.delivered, flooded.dropped);
        // Flushing after each round shows its lines while the benchmark is still running.
        std::fflush(stdout);
    }
    const double quietMedian = median(quietGaps), floodMedian = median(floodGaps);
    std::printf(
        "longest gap between %d ms ticks, median of %d rounds: without flood %.1f ms, "
        "under flood %.1f ms; ratio %.2f\n",
        kTickMs, rounds, quietMedian, floodMedian,
        quietMedian > 0 ? floodMedian / quietMedian : 0.0);
    // The exit status depends only on the rows listed, not on any gap measured.
    return allListed ? 0 : 1;
}
