// Discovery at scale: the utility's main window answering a search of thousands of simulated
// controllers, against a bare UDP receiver taking the same burst in the same run, both timed
// from the poll leaving; a header click re-sorting the full list, timed until it is painted;
// the memory the list costs. Run by bench/discovery on a private virtual network.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BareReceiver.h"
#include "ScratchSettings.h"
#include "app/ProgramWindows.h"
#include "protocol/CommandMessages.h"
#include "protocol/Header.h"

#ifdef __linux__
#include <malloc.h>
#include <sys/socket.h>
#endif

namespace {

using namespace glintra;

using bench::Burst;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

long peakResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The heap's own account: bytes handed out, and bytes freed but still held.
struct HeapKb {
    long inUse = -1;
    long heldFree = -1;
};

HeapKb heapKb() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return {static_cast<long>((info.uordblks + info.hblkhd) / 1024),
            static_cast<long>(info.fordblks / 1024)};
#else
    return {};
#endif
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The utility: from the click on "Search" (the poll leaves in its handler) to the last row
// listed; gives up once no row came for `quietMs`. The window runs in an event loop of its
// own, as in the program: a wait that sleeps between passes would delay the rows it times.
Burst utilitySearch(TForm1& window, int expected, int quietMs = 2000) {
    auto* grid = window.findChild<QTableView*>(QStringLiteral("Network_Grid"));
    auto* model = grid->model();
    QElapsedTimer clock;
    qint64 first = -1, last = -1, lastNews = 0;
    QEventLoop loop;
    auto connection = QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] {
        last = clock.nsecsElapsed();
        if (first < 0) first = last;
        lastNews = clock.elapsed();
        if (model->rowCount() >= expected) loop.quit();
    });
    QTimer quiet;
    QObject::connect(&quiet, &QTimer::timeout, [&] {
        if (clock.elapsed() - lastNews > quietMs) loop.quit();
    });
    quiet.start(50);
    auto* search = window.findChild<QPushButton*>(QStringLiteral("Net_Search"));
    clock.start();
    search->click();
    if (model->rowCount() < expected) loop.exec();
    quiet.stop();
    if (model->rowCount() < expected) {
        std::fprintf(stderr, "utility: only %d of %d rows listed\n", model->rowCount(), expected);
    }
    QTest::qWait(100);  // let anything late arrive, then count
    QObject::disconnect(connection);
    if (last < 0) return {};
    return {(last - first) / 1e6, last / 1e6, model->rowCount()};
}

// Counts the paints of a widget, so a click can be timed until the list shows its result.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

double longestEventLoopPause(int forMs) {
    QElapsedTimer clock;
    qint64 previous = 0, longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - previous);
        previous = now;
    });
    clock.start();
    ticks.start(1);
    QTest::qWait(forMs);
    return longest / 1e6;
}

QString spread(const std::vector<double>& values) {
    QStringList parts;
    for (double v : values) parts << QString::number(v, 'f', 1);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::runOffscreenWithScratchSettings();
    QApplication application(argc, argv);
    const int expected =
        qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ', Qt::SkipEmptyParts).size();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QHostAddress client(qEnvironmentVariable("GLINTRA_CLIENT_ADDR"));

    const long rssBefore = residentKb();
    auto windows = std::make_unique<ProgramWindows>();
    windows->Form1.show();
    QTest::qWait(200);
    const long rssEmptyWindow = residentKb();
    const HeapKb heapEmptyWindow = heapKb();
    // The memory the list costs is measured on the first search, before windows are made and
    // destroyed round after round, so that the heap they leave does not hide it.
    const int memoryRows = utilitySearch(windows->Form1, expected).received;
    QTest::qWait(2000);  // and what follows a search once its replies are in
    const long rssWithList = residentKb();
    const HeapKb heapWithList = heapKb();
    const long peak = peakResidentKb();

    std::vector<double> bare, utility, bareFirst, utilityFirst;
    int bareLost = 0, utilityLost = 0;
    for (int round = 0; round < rounds; ++round) {
        // The window releases the port while the bare receiver measures.
        windows.reset();
        const Burst b = bench::bareReceiver(client, expected);
        bare.push_back(b.pollToLastMs);
        bareFirst.push_back(b.pollToLastMs - b.firstToLastMs);
        bareLost += expected - b.received;
        QTest::qWait(300);

        windows = std::make_unique<ProgramWindows>();
        windows->Form1.show();
        QTest::qWait(100);
        const Burst u = utilitySearch(windows->Form1, expected);
        utility.push_back(u.pollToLastMs);
        utilityFirst.push_back(u.pollToLastMs - u.firstToLastMs);
        utilityLost += expected - u.received;
        std::fprintf(stderr,
                     "round %d: bare receiver %.1f ms, %d lost; utility %.1f ms, %d lost, "
                     "resident %ld kB\n",
                     round + 1, b.pollToLastMs, expected - b.received, u.pollToLastMs,
                     expected - u.received, residentKb());
        QTest::qWait(300);
    }

    // What the window does once a search is over (writing what it remembers of the controllers)
    // runs on the event loop: the longest wait between the ticks of a 1 ms timer shows how
    // long the window stops answering. The clicks below come after it.
    const double longestPauseMs = longestEventLoopPause(2000);

    // A header click re-sorting the full list, timed until the list has painted the new
    // order; against sorting the same texts with the same case-insensitive collation in a
    // plain vector.
    TForm1& window = windows->Form1;
    auto* grid = window.findChild<QTableView*>(QStringLiteral("Network_Grid"));
    auto* header = grid->horizontalHeader();
    PaintCounter painted;
    grid->viewport()->installEventFilter(&painted);
    std::vector<double> clickMs, plainMs, gridSortMs;
    int unpainted = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int column : {0, 2, 3, 4, 1}) {
            const QPoint at(
                header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                header->height() / 2);
            const int paintsBefore = painted.paints;
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            while (painted.paints == paintsBefore && clock.elapsed() < 1000) {
                QApplication::processEvents();
            }
            QApplication::processEvents();  // the rest of the paint the click asked for
            clickMs.push_back(clock.nsecsElapsed() / 1e6);
            if (painted.paints == paintsBefore) ++unpainted;
            clock.restart();
            window.GridSort();  // the re-sort alone, without the repaint
            gridSortMs.push_back(clock.nsecsElapsed() / 1e6);

            QStringList texts;
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                texts << grid->model()->index(row, column).data().toString();
            }
            std::reverse(texts.begin(), texts.end());
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            clock.restart();
            std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
                return collator.compare(a, b) < 0;
            });
            plainMs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }

    const double bareMedian = median(bare), utilityMedian = median(utility);
    const double ratio = bareMedian > 0 ? utilityMedian / bareMedian : 0.0;
    std::printf(
        "discovery of %d controllers, %d rounds (median, from the poll leaving to the last reply "
        "or row):\n",
        expected, rounds);
    std::printf("  bare UDP receiver  %8.2f ms (first reply after %6.2f ms)   lost: %d\n",
                bareMedian, median(bareFirst), bareLost);
    std::printf("  utility's list     %8.2f ms (first row after   %6.2f ms)   lost: %d\n",
                utilityMedian, median(utilityFirst), utilityLost);
    std::printf("    rounds, bare:    %s\n", qPrintable(spread(bare)));
    std::printf("    rounds, utility: %s\n", qPrintable(spread(utility)));
    std::printf("  ratio utility / bare receiver: %.2f (goal 1.2 or less)\n", ratio);

    const int rows = grid->model()->rowCount();
    std::printf(
        "after the last search: the event loop's longest pause %.1f ms (writing the remembered "
        "controllers)\n",
        longestPauseMs);
    const double clickMedian = median(clickMs), plainMedian = median(plainMs);
    std::printf(
        "header click re-sorting %d rows, click to paint: %.2f ms median, %.2f ms at most (goal "
        "under 20 ms)%s\n",
        rows, clickMedian, *std::max_element(clickMs.begin(), clickMs.end()),
        unpainted > 0 ? "; SOME CLICKS PAINTED NOTHING" : "");
    std::printf("    clicks, in order (columns 0 2 3 4 1 each round): %s\n",
                qPrintable(spread(clickMs)));
    std::printf("  plain sort of the column's texts %.2f ms; ratio %.2f\n", plainMedian,
                plainMedian > 0 ? clickMedian / plainMedian : 0.0);
    std::printf(
        "  of which the list's re-sort alone: %.2f ms median; ratio to the plain sort %.2f\n",
        median(gridSortMs), plainMedian > 0 ? median(gridSortMs) / plainMedian : 0.0);

    const double perThousandMb =
        memoryRows > 0 ? (rssWithList - rssEmptyWindow) / 1024.0 / (memoryRows / 1000.0) : 0.0;
    std::printf(
        "memory: resident %ld kB before the window, %ld kB with the empty window, %ld kB holding "
        "%d controllers (peak %ld kB); the list costs %ld kB, %.2f MB per 1000 controllers (goal "
        "under 3 MB), %.2f times the empty window\n",
        rssBefore, rssEmptyWindow, rssWithList, memoryRows, peak, rssWithList - rssEmptyWindow,
        perThousandMb, rssEmptyWindow > 0 ? double(rssWithList) / rssEmptyWindow : 0.0);
    std::printf(
        "  heap in use %ld kB with the empty window, %ld kB with the list (%.2f MB per 1000 "
        "controllers); freed but held %ld kB and %ld kB\n",
        heapEmptyWindow.inUse, heapWithList.inUse,
        memoryRows > 0
            ? (heapWithList.inUse - heapEmptyWindow.inUse) / 1024.0 / (memoryRows / 1000.0)
            : 0.0,
        heapEmptyWindow.heldFree, heapWithList.heldFree);
    return utilityLost == 0 ? 0 : 1;
}
