// glintra watch against glintra-sim's xLights fleet (fleets/xlights.json, four controllers):
// the service finds them, tells of one switched off and back on, keeps every event in its
// file and stops cleanly on SIGTERM. Its interval comes from watch.conf.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include "SimClient.h"
#include "protocol/E131.h"

namespace {

// Makes the parent directories first, so a nested path under a fresh temporary directory can be
// opened. A failed ASSERT_TRUE here only leaves this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Reads the service's standard error until `line` shows up; all of it so far either way.
bool waitForLine(QProcess& watch, QString& seen, const QString& line, int seconds) {
    // Polls in 200 ms steps so the deadline is checked even when nothing arrives. With 10 seconds,
    // that is a 10000 ms deadline and at most about 50 waits. `seen` keeps growing across calls,
    // so a line printed before it is asked for still matches.
    QDeadlineTimer deadline(seconds * 1000);
    while (!seen.contains(line) && !deadline.hasExpired()) {
        watch.waitForReadyRead(200);
        seen += QString::fromUtf8(watch.readAllStandardError());
    }
    // Checks again rather than trusting the loop, so a line read just as the deadline passed still
    // counts.
    return seen.contains(line);
}

TEST(CliWatch, FindsTheFleetTellsOfAControllerSwitchedOffAndStopsCleanly) {
    QTemporaryDir home;
    // The interval is set only through this file. The "every 1 s" check below shows the service
    // read it.
    writeFile(home.filePath("config/glintra-config/watch.conf"), "[General]\nevery=1\n");
    const QString state = home.filePath("state");

    QProcess watch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the service's configuration home at the temporary directory, so it reads the
    // watch.conf written above.
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    watch.setProcessEnvironment(env);
    watch.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                {"watch", "--state-dir", state, "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(watch.waitForStarted());
    QString seen;
    // Each wait searches everything seen so far, so the four finds may appear on standard error in
    // any order. Their order is checked only in the events file.
    for (const char* mac : {"61", "62", "63", "64"}) {
        EXPECT_TRUE(
            waitForLine(watch, seen, QStringLiteral("found 02:47:4c:00:00:%1").arg(mac), 10))
            << seen.toStdString();
    }
    EXPECT_TRUE(seen.contains("every 1 s")) << seen.toStdString();

    // The test expects an address written into this file to take that controller off, and an empty
    // file to bring it back.
    writeFile(QString::fromStdString(e2e::env("GLINTRA_SIM_OFF")), "10.77.0.62\n");
    EXPECT_TRUE(waitForLine(watch, seen, "missing 02:47:4c:00:00:62", 10)) << seen.toStdString();
    writeFile(QString::fromStdString(e2e::env("GLINTRA_SIM_OFF")), "");
    EXPECT_TRUE(waitForLine(watch, seen, "back 02:47:4c:00:00:62", 10)) << seen.toStdString();

    ::kill(static_cast<pid_t>(watch.processId()), SIGTERM);
    ASSERT_TRUE(watch.waitForFinished(10000));
    // Picks up what was written after the last waitForLine, including the stop line.
    seen += QString::fromUtf8(watch.readAllStandardError());
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0) << seen.toStdString();
    EXPECT_TRUE(seen.contains("glintra: watch: stopped after")) << seen.toStdString();

    // The events file holds the same events, one JSON object a line, in order.
    QFile events(state + "/events.jsonl");
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    QStringList kinds;
    qint64 sequence = 0;
    // Splitting on '\n' leaves an empty piece after the final newline, which the next line skips.
    for (const QByteArray& line : events.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        // Sequence numbers must run from 1 with no gap: the sixth event carries 6.
        EXPECT_EQ(event["sequence"].toInteger(), ++sequence) << line.toStdString();
        kinds << event["kind"].toString() + ' ' + event["mac"].toString();
    }
    EXPECT_EQ(kinds, (QStringList{"found 02:47:4c:00:00:61", "found 02:47:4c:00:00:62",
                                  "found 02:47:4c:00:00:63", "found 02:47:4c:00:00:64",
                                  "missing 02:47:4c:00:00:62", "back 02:47:4c:00:00:62"}));
}

// A sender of sACN data for the test: universe by universe, from one of two sources.
void sendSacn(QUdpSocket& socket, uint16_t universe, uint8_t source, uint8_t sequence) {
    glintra::e131::DataPacket packet;
    // Filling the CID with the source number gives sources 1 and 2 different CIDs. Their names
    // "Show PC 1" and "Show PC 2" are what the universe-back line is matched against by prefix.
    packet.cid.fill(source);
    packet.sourceName = "Show PC " + std::to_string(source);
    packet.universe = universe;
    packet.sequence = sequence;
    // 510 levels, the same count as MaxChannels in the show file.
    packet.levels.assign(510, 0x40);
    const std::vector<uint8_t> bytes = glintra::e131::encodeData(packet);
    // The group comes back as four octets, which are joined into dotted form for the address.
    const auto group = glintra::e131::multicastGroup(universe);
    socket.writeDatagram(
        reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()),
        QHostAddress(
            QStringLiteral("%1.%2.%3.%4").arg(group[0]).arg(group[1]).arg(group[2]).arg(group[3])),
        glintra::e131::kPort);
}

// With --show the service also watches the show's universes: silent ones, data coming back, and
// two sources at one priority.
TEST(CliWatch, TellsOfTheShowsUniversesSilentBackAndInConflict) {
    QTemporaryDir folder;
    // The two network entries, with BaudRate 17 and 18, are the two universes the test expects the
    // service to watch.
    writeFile(folder.filePath("show/xlights_networks.xml"), R"(<?xml version="1.0"?>
<Networks computer="show">
  <Controller Id="1" Name="Centre" Type="Ethernet" IP="10.77.0.62" Protocol="E131"
              ActiveState="Active">
    <network NetworkType="E131" ComPort="10.77.0.62" BaudRate="17" MaxChannels="510"/>
    <network NetworkType="E131" ComPort="10.77.0.62" BaudRate="18" MaxChannels="510"/>
  </Controller>
</Networks>
)");
    QProcess watch;
    watch.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                {"watch", "--every", "2", "--state-dir", folder.filePath("state"), "--show",
                 folder.filePath("show")});
    ASSERT_TRUE(watch.waitForStarted());
    QString seen;
    EXPECT_TRUE(waitForLine(watch, seen, "watching the show's 2 universe(s)", 10))
        << seen.toStdString();
    // Nothing is sent yet, so each universe should be reported silent after 10 s. The 20 s wait
    // leaves room beyond that.
    for (const char* universe : {"17", "18"}) {
        EXPECT_TRUE(waitForLine(watch, seen,
                                QStringLiteral("universe-silent: universe %1 (sACN) has carried "
                                               "no data for 10 s")
                                    .arg(universe),
                                20))
            << seen.toStdString();
    }

    QUdpSocket sender;
    // The datagrams go out from the address named by GLINTRA_CLIENT_ADDR.
    ASSERT_TRUE(sender.bind(QHostAddress(QString::fromStdString(e2e::env("GLINTRA_CLIENT_ADDR")))));
    QDeadlineTimer sending(3000);
    // About 30 rounds of 100 ms, each sending both sources to universe 17 with the same sequence
    // number. The uint8_t counter stays far below its wrap at 255.
    for (uint8_t sequence = 0; !sending.hasExpired(); ++sequence) {
        sendSacn(sender, 17, 1, sequence);
        sendSacn(sender, 17, 2, sequence);
        QTest::qWait(100);
    }
    EXPECT_TRUE(waitForLine(
        watch, seen, "universe-back: universe 17 (sACN) carries data again from \"Show PC", 5))
        << seen.toStdString();
    EXPECT_TRUE(waitForLine(watch, seen,
                            "universe-conflict: universe 17 (sACN): two sources a receiver "
                            "cannot choose between",
                            5))
        << seen.toStdString();
    // Only universe 17 was fed, so universe 18 must not be reported back.
    EXPECT_FALSE(seen.contains("universe-back: universe 18")) << seen.toStdString();

    ::kill(static_cast<pid_t>(watch.processId()), SIGTERM);
    ASSERT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitCode(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    // The application object lives for the whole run, before any test creates its Qt objects.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
