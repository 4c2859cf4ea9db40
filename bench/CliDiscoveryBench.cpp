// The command-line tool's discovery of a thousand simulated controllers, against a bare UDP
// receiver taking the same burst in the same run: the collector that `glintra discover` runs,
// timed from the first reply to the last, and the whole `glintra discover --json` process.
// Run by bench/cli-discovery-1000 on a private virtual network.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BareReceiver.h"
#include "link/PollCollector.h"

namespace {

using bench::Burst;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The tool's collector: from the first reply collected to the one that makes `expected`.
Burst collectorSearch(const QHostAddress& address, int expected, int limitMs) {
    glintra::PollCollector collector;
    if (!collector.bindTo(address)) {
        std::fprintf(stderr, "collector: cannot bind\n");
        return {};
    }
    QElapsedTimer clock;
    qint64 last = -1;
    QObject::connect(&collector, &glintra::PollCollector::replyCollected, [&] {
        if (!clock.isValid()) clock.start();
        if (static_cast<int>(collector.replies().size()) == expected) last = clock.nsecsElapsed();
    });
    collector.poll(limitMs, glintra::kBroadcastAddress, [&](const auto& replies) {
        return static_cast<int>(replies.size()) >= expected;
    });
    return {.firstToLastMs = last / 1e6, .received = static_cast<int>(collector.replies().size())};
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int expected =
        qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ', Qt::SkipEmptyParts).size();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString tool = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QHostAddress client(qEnvironmentVariable("GLINTRA_CLIENT_ADDR"));
    constexpr int kLimitMs = 5000;

    std::vector<double> bare, cli;
    int bareLost = 0, cliLost = 0;
    for (int round = 0; round < rounds; ++round) {
        const Burst b = bench::bareReceiver(client, expected);
        bare.push_back(b.firstToLastMs);
        bareLost += expected - b.received;
        QThread::msleep(300);
        const Burst c = collectorSearch(client, expected, kLimitMs);
        cli.push_back(c.firstToLastMs);
        cliLost += expected - c.received;
        QThread::msleep(300);
    }
    const double bareMedian = median(bare), cliMedian = median(cli);
    std::printf("discovery of %d controllers, %d rounds (median, first reply to last):\n", expected,
                rounds);
    std::printf("  bare UDP receiver   %8.2f ms   replies lost in all rounds: %d\n", bareMedian,
                bareLost);
    std::printf("  glintra's collector %8.2f ms   replies lost in all rounds: %d\n", cliMedian,
                cliLost);
    std::printf("  ratio glintra / bare receiver: %.2f\n",
                bareMedian > 0 ? cliMedian / bareMedian : 0.0);

    int listed = -1;
    if (!tool.isEmpty()) {
        // The whole process: start, adapter, bind, poll, the wait of --timeout, sort, JSON.
        constexpr int kTimeoutMs = 1000;
        std::vector<double> wall;
        for (int round = 0; round < rounds; ++round) {
            QProcess process;
            QElapsedTimer clock;
            clock.start();
            process.start(tool, {QStringLiteral("discover"), QStringLiteral("--json"),
                                 QStringLiteral("--timeout"), QString::number(kTimeoutMs)});
            process.waitForFinished(30000);
            wall.push_back(clock.nsecsElapsed() / 1e6);
            listed = static_cast<int>(
                QJsonDocument::fromJson(process.readAllStandardOutput()).array().size());
            QThread::msleep(300);
        }
        const double wallMedian = median(wall);
        std::printf(
            "glintra discover --json --timeout %d: %.1f ms median wall time (%.1f ms beyond the "
            "wait), %d controllers listed\n",
            kTimeoutMs, wallMedian, wallMedian - kTimeoutMs, listed);
    }
    return cliLost == 0 && (tool.isEmpty() || listed == expected) ? 0 : 1;
}
