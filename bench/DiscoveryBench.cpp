// Discovery at scale: the utility's main window answering a search of a thousand simulated
// controllers, against a bare UDP receiver taking the same burst in the same run; a header
// click re-sorting the full list; the memory the list costs. Run by bench/discovery-1000 on a
// private virtual network.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUdpSocket>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "BareReceiver.h"
#include "app/ProgramWindows.h"
#include "protocol/CommandMessages.h"
#include "protocol/Header.h"

#ifdef __linux__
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

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The utility: from the first row listed to the row that makes `expected`.
Burst utilitySearch(TForm1& window, int expected) {
    auto* grid = window.findChild<QTableView*>(QStringLiteral("Network_Grid"));
    auto* model = grid->model();
    QElapsedTimer clock;
    qint64 last = -1;
    bool started = false;
    auto connection = QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] {
        if (!started) {
            clock.start();
            started = true;
        }
        if (model->rowCount() == expected) last = clock.nsecsElapsed();
    });
    window.findChild<QPushButton*>(QStringLiteral("Net_Search"))->click();
    if (!QTest::qWaitFor([&] { return model->rowCount() >= expected; }, 5000)) {
        std::fprintf(stderr, "utility: only %d of %d rows listed\n", model->rowCount(), expected);
    }
    QTest::qWait(100);  // let anything late arrive, then count
    QObject::disconnect(connection);
    return {last / 1e6, model->rowCount()};
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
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

    std::vector<double> bare, utility;
    int bareLost = 0, utilityLost = 0;
    for (int round = 0; round < rounds; ++round) {
        // The window releases the port while the bare receiver measures.
        windows.reset();
        const Burst b = bench::bareReceiver(client, expected);
        bare.push_back(b.firstToLastMs);
        bareLost += expected - b.received;
        QTest::qWait(300);

        windows = std::make_unique<ProgramWindows>();
        windows->Form1.show();
        QTest::qWait(100);
        const Burst u = utilitySearch(windows->Form1, expected);
        utility.push_back(u.firstToLastMs);
        utilityLost += expected - u.received;
        QTest::qWait(300);
    }
    const long rssWithList = residentKb();
    const long peak = peakResidentKb();

    // A header click re-sorting the full list, against sorting the same texts with the same
    // case-insensitive collation in a plain vector.
    TForm1& window = windows->Form1;
    auto* grid = window.findChild<QTableView*>(QStringLiteral("Network_Grid"));
    auto* header = grid->horizontalHeader();
    std::vector<double> clickMs, plainMs, gridSortMs;
    for (int round = 0; round < rounds; ++round) {
        for (int column : {0, 2, 3, 4, 1}) {
            const QPoint at(
                header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                header->height() / 2);
            QElapsedTimer clock;
            clock.start();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();  // and the repaint it asks for
            clickMs.push_back(clock.nsecsElapsed() / 1e6);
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
    std::printf("discovery of %d controllers, %d rounds (median, first reply to last):\n", expected,
                rounds);
    std::printf("  bare UDP receiver  %8.2f ms   replies lost in all rounds: %d\n", bareMedian,
                bareLost);
    std::printf("  utility's list     %8.2f ms   replies lost in all rounds: %d\n", utilityMedian,
                utilityLost);
    std::printf("  ratio utility / bare receiver: %.2f\n",
                bareMedian > 0 ? utilityMedian / bareMedian : 0.0);
    const double clickMedian = median(clickMs), plainMedian = median(plainMs);
    std::printf(
        "header click re-sorting %d rows: %.2f ms median; plain sort of the column's texts %.2f "
        "ms; ratio %.2f\n",
        grid->model()->rowCount(), clickMedian, plainMedian,
        plainMedian > 0 ? clickMedian / plainMedian : 0.0);
    std::printf(
        "  of which the list's re-sort alone: %.2f ms median; ratio to the plain sort %.2f\n",
        median(gridSortMs), plainMedian > 0 ? median(gridSortMs) / plainMedian : 0.0);
    std::printf(
        "memory: resident %ld kB before the window, %ld kB with the empty window, %ld kB holding "
        "%d controllers (peak %ld kB); the list costs %ld kB, %.2f times the empty window\n",
        rssBefore, rssEmptyWindow, rssWithList, grid->model()->rowCount(), peak,
        rssWithList - rssEmptyWindow,
        rssEmptyWindow > 0 ? double(rssWithList) / rssEmptyWindow : 0.0);
    return utilityLost == 0 ? 0 : 1;
}
