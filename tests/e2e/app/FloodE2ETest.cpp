// The utility's main window under hostile traffic: while a thousand simulated controllers
// answer a search, glintra-flood, a host of the controllers' network, throws 100,000 broken,
// forged, oversized and flooding datagrams at port 49150. Run through netns-run with
// --sim-args "--count 1000" and --spare-addr for the flooding host; counts and survival only.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QUdpSocket>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "FloodRun.h"
#include "GuiTestSupport.h"
#include "UdpStatistics.h"
#include "app/ProgramWindows.h"
#include "protocol/Header.h"
#include "sim/ReplyWriters.h"
#include "sim/flood/FloodDatagrams.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

QStringList addressesOf(const char* variable) {
    return qEnvironmentVariable(variable).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Datagrams the system dropped because a socket's receive buffer was full, in this namespace.
long long receiveBufferDrops() {
    return test::udpCounter("RcvbufErrors");
}

// What glintra-flood printed it sent, by kind ("diagnostic" → 20012).
std::map<QString, long long> floodCounts(const QByteArray& output) {
    std::map<QString, long long> counts;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("  ")) continue;
        const auto fields = line.simplified().split(' ');
        if (fields.size() == 2) counts[QString::fromLatin1(fields[0])] = fields[1].toLongLong();
    }
    return counts;
}

class AppUnderFlood : public ::testing::Test {
  protected:
    void SetUp() override {
        windows = std::make_unique<ProgramWindows>();
        windows->Form1.show();
        const QStringList addresses = addressesOf("GLINTRA_SIM_ADDRS");
        for (int i = 0; i < addresses.size(); ++i) fleet[addresses[i]] = i;
    }

    TForm1& window() { return windows->Form1; }
    QAbstractItemModel* list() { return control<QTableView>(&window(), "Network_Grid")->model(); }
    QTableWidget* diagnostics() { return control<QTableWidget>(&window(), "gridDiagnostic"); }
    void search() { control<QPushButton>(&window(), "Net_Search")->click(); }

    // Waits until the program has handled everything that reached its socket: a diagnostic
    // of our own, sent behind it, shows on top of the grid. Sent again should the full queue
    // have dropped it.
    void drain() {
        QUdpSocket socket;
        ASSERT_TRUE(socket.bind(QHostAddress(qEnvironmentVariable("GLINTRA_CLIENT_ADDR")), 0));
        sim::SimController marker;
        for (int attempt = 1; attempt <= 20; ++attempt) {
            const QString text = QStringLiteral("drained %1").arg(++markers);
            const auto d = sim::diagnosticMessage(marker, sim::kSeverityInfo, text.toStdString());
            socket.writeDatagram(reinterpret_cast<const char*>(d.data()),
                                 static_cast<qint64>(d.size()), socket.localAddress(), kPort);
            if (waitFor([&] {
                    return diagnostics()->rowCount() > 0 &&
                           diagnostics()->item(0, 3)->text() == text;
                })) {
                return;
            }
        }
        FAIL() << "the program never took our diagnostic";
    }

    // Every listed row is a controller of the fleet, once, as it reports itself.
    void expectOnlyTheFleetListed() {
        std::set<QString> seen;
        for (int row = 0; row < list()->rowCount(); ++row) {
            const QString ip = list()->index(row, 2).data().toString();
            const QString nickname = list()->index(row, 1).data().toString();
            ASSERT_TRUE(fleet.contains(ip)) << "a row for " << ip << " (" << nickname << ")";
            EXPECT_TRUE(seen.insert(ip).second) << ip << " listed twice";
            EXPECT_EQ(nickname, QStringLiteral("Sim %1").arg(fleet[ip] + 1)) << ip;
        }
        for (const TGlintraCtrl& record : window().PControllers()) {
            EXPECT_NE(record.TestMode, sim::kForgedTestMode) << "a forged test announce was taken";
        }
    }

    test::ScriptedMessageBoxes messages;
    std::unique_ptr<ProgramWindows> windows;
    std::map<QString, int> fleet;
    int markers = 0;
};

TEST_F(AppUnderFlood, ListsExactlyTheFleetKeepsTheDiagnosticsCapAndStaysAlive) {
    ASSERT_EQ(fleet.size(), 1000u);
    const long long dropsBefore = receiveBufferDrops();

    QProcess flood;
    test::startFlood(flood, 100000);
    ASSERT_TRUE(flood.waitForStarted());
    // Search as soon as the flood is under way; it goes on while the answers come in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.canReadLine(); }, 30000));
    QByteArray output = flood.readLine();
    search();
    ASSERT_TRUE(QTest::qWaitFor([&] { return flood.state() == QProcess::NotRunning; }, 240000));
    EXPECT_EQ(flood.exitCode(), 0);
    output += flood.readAll();
    const auto sent = floodCounts(output);
    ASSERT_EQ(sent.size(), sim::kFloodKinds) << output.toStdString();
    drain();

    expectOnlyTheFleetListed();
    const int listedUnderFlood = list()->rowCount();
    const long long drops = receiveBufferDrops() - dropsBefore;
    std::cout << output.toStdString() << "listed under the flood: " << listedUnderFlood
              << "; datagrams the system dropped for a full receive buffer: " << drops << std::endl;
    if (listedUnderFlood != 1000) {
        // Only a full receive buffer may have cost a reply; then the user searches again,
        // once the flood is over.
        EXPECT_GT(drops, 0) << "replies missing that nobody dropped";
        search();
        ASSERT_TRUE(waitFor([&] { return list()->rowCount() == 1000; }));
        drain();
        expectOnlyTheFleetListed();
    }
    EXPECT_EQ(list()->rowCount(), 1000);
    EXPECT_EQ(control<QLabel>(&window(), "DevicesLabel")->text(), "Found 1000 Device(s)");

    // The diagnostics grid never holds more than its cap; once it has dropped rows it is full
    // and says how many went. How many diagnostics arrive depends on what the system dropped
    // for a full receive buffer; with nothing dropped, at least every valid one did (some of
    // the malformed kinds may make rows too).
    ASSERT_GT(sent.at("diagnostic"), TForm1::kDiagnosticRowsKept);
    long long sentAll = markers;
    for (const auto& [kind, count] : sent) sentAll += count;
    const long long rows = diagnostics()->rowCount();
    EXPECT_LE(rows, TForm1::kDiagnosticRowsKept);
    auto* noteLabel = control<QLabel>(&window(), "lblDiagnosticsDropped");
    const QString note = noteLabel->text();
    long long removed = 0;
    if (!noteLabel->isHidden()) {
        bool numberRead = false;
        removed = note.section(QLatin1Char(' '), 4, 4).toLongLong(&numberRead);
        EXPECT_TRUE(note.startsWith(QStringLiteral("Newest 10000 messages shown; "))) << note;
        EXPECT_TRUE(numberRead && removed > 0) << note;
        EXPECT_EQ(rows, TForm1::kDiagnosticRowsKept);
    }
    EXPECT_LE(rows + removed, sentAll) << note.toStdString();
    if (drops == 0) {
        EXPECT_EQ(rows, TForm1::kDiagnosticRowsKept);
        EXPECT_GE(rows + removed, sent.at("diagnostic") + markers) << note.toStdString();
    }

    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace glintra
