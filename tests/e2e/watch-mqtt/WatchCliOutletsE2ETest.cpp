// glintra watch --mqtt and --webhook against glintra-sim's built-in fleet, with Debian's
// mosquitto and a webhook receiver in the test's namespace: what Home Assistant would read, the
// service's last will when it is killed, and every event delivered in the events file's order.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "OutletHarness.h"
#include "SimClient.h"

namespace {

using e2e::Broker;
using e2e::retainedJson;
using e2e::retainedOn;
using e2e::waitUntil;
using e2e::WebhookReceiver;
using Retained = std::map<QString, QString>;

// Replaces the whole GLINTRA_SIM_OFF file with `addresses`, one per line, so "" empties it and
// brings every controller back. ASSERT_TRUE in a void helper only leaves the helper, so callers
// wrap it in ASSERT_NO_FATAL_FAILURE.
void switchOff(const char* addresses) {
    QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
    ASSERT_TRUE(off.open(QIODevice::WriteOnly | QIODevice::Truncate));
    off.write(addresses);
}

// Gives an empty QString while the broker holds nothing on `topic`, so a wait comparing it with
// "online" or "offline" just keeps waiting.
QString retainedText(const Retained& retained, const char* topic) {
    const auto found = retained.find(QString::fromUtf8(topic));
    return found == retained.end() ? QString() : found->second;
}

// Every controller of the simulated fleet is online.
bool fleetOnline(const Retained& retained) {
    // Topics carry the MAC without colons, so "02:47:4c:00:00:11" becomes
    // glintra/02474c000011/availability.
    for (const QJsonValue& c : e2e::fleet()) {
        const QString mac = c.toObject()[QStringLiteral("mac")].toString().remove(QLatin1Char(':'));
        const auto found = retained.find(QStringLiteral("glintra/%1/availability").arg(mac));
        // A controller with no availability yet counts the same as one reported offline.
        if (found == retained.end() || found->second != QLatin1String("online")) return false;
    }
    return true;
}

// glintra watch polling every second, its state and settings in a folder of its own.
class WatchRun {
  public:
    // Each run gets its own folder, suffixed with a number from e2e::freePort(), and its own
    // XDG_CONFIG_HOME inside it. Listening on port 0 lets the system pick the port, and the outlet
    // options come last.
    explicit WatchRun(const QStringList& outletOptions) {
        folder_ = qEnvironmentVariable("GLINTRA_WORK_DIR") + QStringLiteral("/watch-") +
                  QString::number(e2e::freePort());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/config"));
        process_.setProcessEnvironment(env);
        process_.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                       QStringList{QStringLiteral("watch"), QStringLiteral("--every"),
                                   QStringLiteral("1"), QStringLiteral("--state-dir"), stateDir(),
                                   QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                           outletOptions);
        // Only the start is awaited; readiness is judged by what later reaches the broker or the
        // events file.
        process_.waitForStarted();
    }
    ~WatchRun() {
        process_.kill();
        process_.waitForFinished();
    }

    bool running() const { return process_.state() == QProcess::Running; }
    QString stateDir() const { return folder_ + QStringLiteral("/state"); }
    // SIGKILL goes straight to the pid, so the service cannot publish anything itself. After this,
    // an "offline" on its bridge topic can only come from the broker.
    void kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        process_.waitForFinished();
    }
    // readAllStandardError consumes what it returns, so the text is kept in err_ and each call
    // gives everything read so far.
    QString err() {
        err_ += QString::fromUtf8(process_.readAllStandardError());
        return err_;
    }
    // The events in the events file, in its order.
    std::vector<QJsonObject> loggedEvents() const {
        std::vector<QJsonObject> events;
        QFile file(stateDir() + QStringLiteral("/events.jsonl"));
        // A missing file gives no events. Blank lines, such as the one after the final newline,
        // are skipped.
        if (!file.open(QIODevice::ReadOnly)) return events;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) events.push_back(QJsonDocument::fromJson(line).object());
        }
        return events;
    }
    std::vector<qint64> loggedSequences() const {
        std::vector<qint64> sequences;
        for (const QJsonObject& event : loggedEvents()) {
            sequences.push_back(event[QStringLiteral("sequence")].toInteger());
        }
        return sequences;
    }
    // Whether every controller of the simulated fleet has been found.
    bool foundTheFleet() const {
        const auto events = loggedEvents();
        return std::count_if(events.begin(), events.end(), [](const QJsonObject& event) {
                   return event[QStringLiteral("kind")].toString() == QLatin1String("found");
               }) == e2e::fleet().size();
    }

  private:
    QString folder_;
    QProcess process_;
    QString err_;
};

TEST(WatchCliMqtt, HomeAssistantSeesTheFleetAControllerSwitchedOffAndTheServiceKilled) {
    Broker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    WatchRun watch({QStringLiteral("--mqtt"), broker.address()});

    Retained retained;
    // The wait also ends when watch has exited, so a crash shows its stderr at once. The next
    // assertion tells the two endings apart.
    ASSERT_TRUE(waitUntil([&] {
        retained = retainedOn(broker);
        return !watch.running() || fleetOnline(retained);
    })) << watch.err().toStdString();
    ASSERT_TRUE(watch.running()) << watch.err().toStdString();
    EXPECT_EQ(retainedText(retained, "glintra/bridge/availability"), QStringLiteral("online"));
    const QJsonObject temperature =
        retainedJson(retained, "homeassistant/sensor/glintra_02474c000011_temperature/config");
    EXPECT_EQ(temperature[QStringLiteral("device_class")].toString(),
              QStringLiteral("temperature"));
    EXPECT_EQ(temperature[QStringLiteral("device")].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("Stage left"));
    const QJsonObject connectivity = retainedJson(
        retained, "homeassistant/binary_sensor/glintra_02474c000021_connectivity/config");
    EXPECT_EQ(connectivity[QStringLiteral("device_class")].toString(),
              QStringLiteral("connectivity"));
    EXPECT_EQ(
        retainedJson(retained, "glintra/02474c000021/state")[QStringLiteral("nickname")].toString(),
        QStringLiteral("Long run"));

    ASSERT_NO_FATAL_FAILURE(switchOff("10.77.0.13\n"));
    // EXPECT, not ASSERT, so the fleet is still switched back on below when 02474c000013 never
    // shows offline.
    EXPECT_TRUE(waitUntil([&] {
        return retainedText(retainedOn(broker), "glintra/02474c000013/availability") == "offline";
    })) << watch.err().toStdString();
    ASSERT_NO_FATAL_FAILURE(switchOff(""));

    watch.kill();
    EXPECT_TRUE(waitUntil([&] {
        return retainedText(retainedOn(broker), "glintra/bridge/availability") == "offline";
    }));
}

TEST(WatchCliWebhook, EveryEventReachesTheReceiverInTheEventsFilesOrder) {
    WebhookReceiver receiver(2);
    ASSERT_TRUE(receiver.start());
    WatchRun watch({QStringLiteral("--webhook"), receiver.url()});
    // Waits for one found event per controller in the events file, or for watch to exit.
    ASSERT_TRUE(waitUntil([&] { return !watch.running() || watch.foundTheFleet(); }))
        << watch.err().toStdString();
    // The switch-off adds a "missing" event, so the check below waits for an event logged after
    // the fleet was found.
    ASSERT_NO_FATAL_FAILURE(switchOff("10.77.0.13\n"));

    std::vector<qint64> taken;
    // Each pass rebuilds the sequences answered 200, in arrival order, and compares them with the
    // whole events file. Refused tries are skipped, so the retried first event counts once. Taken
    // 1,2,3 against file 1,2,3,4 is not caught up, nor is 1,3,2,4.
    const bool caughtUp = waitUntil([&] {
        taken.clear();
        bool missingSeen = false;
        for (const auto& request : receiver.requests()) {
            if (request.status != 200) continue;
            taken.push_back(request.event[QStringLiteral("sequence")].toInteger());
            missingSeen |= request.event[QStringLiteral("kind")].toString() == "missing";
        }
        // Requiring a missing event keeps this from passing on the found events alone.
        return missingSeen && taken == watch.loggedSequences();
    });
    // Restores the fleet before the assertions below, which may end the test.
    ASSERT_NO_FATAL_FAILURE(switchOff(""));
    std::string events;
    for (const QJsonObject& event : watch.loggedEvents()) {
        events += QJsonDocument(event).toJson(QJsonDocument::Compact).toStdString() + "\n";
    }
    EXPECT_TRUE(caughtUp) << "taken " << taken.size() << " of " << watch.loggedSequences().size()
                          << "\n"
                          << events << watch.err().toStdString();
    const auto requests = receiver.requests();
    // Three requests are needed to read requests[2]; the 2 given to the receiver goes with these
    // checks.
    ASSERT_GE(requests.size(), 3u);
    // The first event was refused twice and then taken.
    EXPECT_EQ(requests[0].status, 500);
    EXPECT_EQ(requests[2].event, requests[0].event);
    EXPECT_EQ(requests[2].status, 200);
}

}  // namespace

int main(int argc, char** argv) {
    // QProcess and every wait that handles events need this application object for the whole run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
