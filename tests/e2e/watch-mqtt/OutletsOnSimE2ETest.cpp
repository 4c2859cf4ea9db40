// glintra watch's MQTT and webhook outlets on the service itself, polling glintra-sim's built-in
// fleet every second, with Debian's mosquitto and a webhook receiver in the test's namespace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QTextStream>
#include <memory>

#include "OutletHarness.h"
#include "SimClient.h"
#include "watch/WatchService.h"
#include "watch/mqtt/WatchMqtt.h"
#include "watch/mqtt/WatchWebhook.h"

namespace {

using e2e::Broker;
using e2e::retainedJson;
using e2e::retainedOn;
using e2e::waitUntil;
using e2e::WebhookReceiver;
using glintra::watch::WatchMqtt;
using glintra::watch::WatchService;
using glintra::watch::WatchWebhook;
using Retained = std::map<QString, QString>;

// "02474c000011" for each controller of the simulated fleet.
QStringList fleetTopicMacs() {
    // Strips the colons, so "02:47:4c:00:00:11" becomes the "02474c000011" used in topic names.
    QStringList macs;
    for (const QJsonValue& c : e2e::fleet()) {
        macs << c.toObject()[QStringLiteral("mac")].toString().remove(QLatin1Char(':'));
    }
    return macs;
}

void switchOff(const char* addresses) {
    // The simulator stops answering for the addresses listed in this file. Truncating first means
    // each call replaces the whole list, and writing an empty list brings every controller back.
    QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
    // An ASSERT in a void helper only returns from the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(off.open(QIODevice::WriteOnly | QIODevice::Truncate));
    off.write(addresses);
}

QString availabilityOf(const Retained& retained, const QString& mac) {
    const auto found = retained.find(QStringLiteral("glintra/%1/availability").arg(mac));
    // An empty string when the topic is not retained, so a comparison with "online" or "offline"
    // simply fails.
    return found == retained.end() ? QString() : found->second;
}

// The discovery config of every controller's temperature, and the service online.
bool holdsTheFleet(const Retained& retained) {
    // count is checked before at, so at never throws on a missing topic.
    if (retained.count(QStringLiteral("glintra/bridge/availability")) == 0 ||
        retained.at(QStringLiteral("glintra/bridge/availability")) != QLatin1String("online")) {
        return false;
    }
    for (const QString& mac : fleetTopicMacs()) {
        const QString topic =
            QStringLiteral("homeassistant/sensor/glintra_%1_temperature/config").arg(mac);
        // Temperature configs are the marker that every controller's discovery has been published.
        if (retained.count(topic) == 0) return false;
    }
    return true;
}

class OutletsOnSim : public ::testing::Test {
  protected:
    void SetUp() override {
        glintra::watch::WatchSettings settings;
        const int prefix = qEnvironmentVariableIntValue("GLINTRA_CLIENT_PREFIX");
        // The netmask comes from the prefix length. For a prefix of 24, 0xFFFFFFFF << 8 is
        // 0xFFFFFF00, which is 255.255.255.0.
        settings.adapter = {qEnvironmentVariable("GLINTRA_CLIENT_ADDR"),
                            QHostAddress(quint32(0xFFFFFFFFu << (32 - prefix))).toString(),
                            qEnvironmentVariable("GLINTRA_CLIENT_IF"), prefix};
        settings.everySeconds = 1;
        // A state folder named after each test, so no test starts from state saved by another.
        settings.stateDir =
            qEnvironmentVariable("GLINTRA_WORK_DIR") + QStringLiteral("/state-") +
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        service_ = std::make_unique<WatchService>(settings, log_);
    }

    void TearDown() override {
        // Brings every controller back, so a switch-off does not carry over into the next test.
        switchOff("");
        // The service's log is printed only for failed tests.
        if (HasFailure()) std::cerr << "service's log:\n" << logText_.toStdString();
    }

    void startService() {
        QString error;
        ASSERT_TRUE(service_->start(error)) << error.toStdString();
    }

    QString logText_;
    // logText_ is declared before log_ and service_ after it. So the string exists before the
    // stream writes to it, and the service is destroyed before both.
    QTextStream log_{&logText_};
    std::unique_ptr<WatchService> service_;
};

TEST_F(OutletsOnSim, ABrokerThatComesUpLateIsGivenTheFleetAndFollowsItsControllers) {
    Broker broker;
    // The MQTT outlet is started while nothing listens on the broker's port yet.
    WatchMqtt mqtt(*service_, {QStringLiteral("127.0.0.1"), broker.port()});
    mqtt.start();
    ASSERT_NO_FATAL_FAILURE(startService());
    // Without a broker the service polls on.
    ASSERT_TRUE(waitUntil([&] { return service_->polls() >= 3; }));
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();

    Retained retained;
    // The assignment inside the condition keeps the last snapshot, so the checks below look at
    // exactly what satisfied it.
    ASSERT_TRUE(waitUntil([&] { return holdsTheFleet(retained = retainedOn(broker)); }));
    for (const QString& mac : fleetTopicMacs()) {
        EXPECT_EQ(availabilityOf(retained, mac), QStringLiteral("online")) << mac.toStdString();
        EXPECT_EQ(retained.count(
                      QStringLiteral("homeassistant/binary_sensor/glintra_%1_connectivity/config")
                          .arg(mac)),
                  1u)
            << mac.toStdString();
    }
    const QJsonObject config =
        retainedJson(retained, "homeassistant/sensor/glintra_02474c000011_voltage_bank2/config");
    const QJsonObject device = config[QStringLiteral("device")].toObject();
    EXPECT_EQ(device[QStringLiteral("name")].toString(), QStringLiteral("Stage left"));
    EXPECT_EQ(device[QStringLiteral("sw_version")].toString(), QStringLiteral("V3.2.1"));
    EXPECT_EQ(device[QStringLiteral("connections")].toArray(),
              (QJsonArray{QJsonArray{QStringLiteral("mac"), QStringLiteral("02:47:4c:00:00:11")}}));
    EXPECT_EQ(config[QStringLiteral("state_topic")].toString(),
              QStringLiteral("glintra/02474c000011/state"));
    const QJsonObject state = retainedJson(retained, "glintra/02474c000011/state");
    EXPECT_EQ(state[QStringLiteral("ip")].toString(), QStringLiteral("10.77.0.11"));
    // An exact comparison works because the payload holds the same decimal text, which parses to
    // the same double.
    EXPECT_EQ(state[QStringLiteral("temperature")].toDouble(), 41.2);
    EXPECT_EQ(state[QStringLiteral("voltages")].toObject(),
              (QJsonObject{{QStringLiteral("bank1"), 12.1}, {QStringLiteral("bank2"), 11.9}}));
    // Four banks on the 32-output controller, whose temperature reads below zero.
    EXPECT_EQ(retained.count("homeassistant/sensor/glintra_02474c000012_voltage_bank4/config"), 1u);
    EXPECT_EQ(retainedJson(retained, "glintra/02474c000012/state")[QStringLiteral("temperature")]
                  .toDouble(),
              -0.1);

    ASSERT_NO_FATAL_FAILURE(switchOff("10.77.0.12\n"));
    // Waits for the service to notice the switched-off controller and publish it as offline.
    ASSERT_TRUE(waitUntil([&] {
        retained = retainedOn(broker);
        return availabilityOf(retained, QStringLiteral("02474c000012")) == QLatin1String("offline");
    }));
    EXPECT_EQ(
        retainedJson(retained, "glintra/02474c000012/state")[QStringLiteral("status")].toString(),
        QStringLiteral("missing"));
    // Switching off one controller must leave the other online.
    EXPECT_EQ(availabilityOf(retained, QStringLiteral("02474c000011")), QStringLiteral("online"));

    ASSERT_NO_FATAL_FAILURE(switchOff(""));
    // After the list is emptied the controller must be published as online again.
    EXPECT_TRUE(waitUntil([&] {
        return availabilityOf(retainedOn(broker), QStringLiteral("02474c000012")) ==
               QLatin1String("online");
    }));
}

TEST_F(OutletsOnSim, ARestartedBrokerIsGivenEverythingAgainAndHearsWhenTheServiceIsGone) {
    Broker broker;
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // Held in a unique_ptr so reset() can destroy the outlet partway through the test.
    auto mqtt = std::make_unique<WatchMqtt>(
        *service_, glintra::watch::MqttSettings{QStringLiteral("127.0.0.1"), broker.port()});
    mqtt->start();
    ASSERT_NO_FATAL_FAILURE(startService());
    ASSERT_TRUE(waitUntil([&] { return holdsTheFleet(retainedOn(broker)); }));

    // This broker keeps retained messages in memory only: after a restart it holds nothing
    // until the service, connected again, sends it all.
    broker.stop();
    // Same port and folder as before, so the service reconnects to the address it already has.
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // Passes only if the service publishes everything again, since the new broker starts with
    // nothing retained.
    ASSERT_TRUE(waitUntil([&] { return holdsTheFleet(retainedOn(broker)); }));

    // The service's connection ends without a goodbye: the broker publishes its last will.
    mqtt.reset();
    EXPECT_TRUE(waitUntil([&] {
        const Retained retained = retainedOn(broker);
        const auto bridge = retained.find(QStringLiteral("glintra/bridge/availability"));
        return bridge != retained.end() && bridge->second == QLatin1String("offline");
    }));
}

// The sequence numbers of the events the receiver took (answered 200), in arrival order.
std::vector<qint64> taken(const std::vector<WebhookReceiver::Request>& requests) {
    std::vector<qint64> sequences;
    for (const auto& r : requests) {
        // Refused requests are left out, so a retried event counts once.
        if (r.status == 200) {
            sequences.push_back(r.event[QStringLiteral("sequence")].toInteger());
        }
    }
    return sequences;
}

std::vector<qint64> logged(const WatchService& service) {
    std::vector<qint64> sequences;
    // since(0) returns the whole event log, which the delivered sequence must match exactly.
    for (const auto& e : service.events().since(0)) {
        sequences.push_back(static_cast<qint64>(e.sequence));
    }
    return sequences;
}

TEST_F(OutletsOnSim, WebhookEventsArriveInOrderAndARefusedOneIsTriedAgain) {
    // The receiver refuses the first request, so the first event has to be sent again.
    WebhookReceiver receiver(1);
    ASSERT_TRUE(receiver.start());
    WatchWebhook hook(*service_, QUrl(receiver.url()));
    ASSERT_NO_FATAL_FAILURE(startService());
    const std::size_t fleetSize = static_cast<std::size_t>(e2e::fleet().size());
    ASSERT_TRUE(waitUntil([&] {
        const auto sequences = taken(receiver.requests());
        // Requiring at least one event per controller stops the wait from ending on an early,
        // still empty match.
        return sequences.size() >= fleetSize && sequences == logged(*service_);
    }));

    const auto requests = receiver.requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].status, 500);
    // The retry carries the same event that was refused.
    EXPECT_EQ(requests[1].event, requests[0].event);
    EXPECT_EQ(requests[1].status, 200);
    EXPECT_EQ(requests[0].contentType, QStringLiteral("application/json"));
    const QJsonObject first = requests[0].event;
    // Sequence numbers start at 1, and the first event is the first controller found.
    EXPECT_EQ(first[QStringLiteral("sequence")].toInteger(), 1);
    EXPECT_EQ(first[QStringLiteral("kind")].toString(), QStringLiteral("found"));
    EXPECT_EQ(first[QStringLiteral("ip")].toString(), QStringLiteral("10.77.0.11"));
    EXPECT_EQ(first[QStringLiteral("nickname")].toString(), QStringLiteral("Stage left"));
    EXPECT_FALSE(first[QStringLiteral("time")].toString().isEmpty());
    EXPECT_FALSE(first[QStringLiteral("text")].toString().isEmpty());

    ASSERT_NO_FATAL_FAILURE(switchOff("10.77.0.12\n"));
    EXPECT_TRUE(waitUntil([&] {
        const auto all = receiver.requests();
        return std::any_of(all.begin(), all.end(), [](const WebhookReceiver::Request& r) {
            return r.status == 200 &&
                   r.event[QStringLiteral("kind")].toString() == QLatin1String("missing") &&
                   r.event[QStringLiteral("ip")].toString() == QLatin1String("10.77.0.12");
        });
    }));
    // After the new event, every taken event still matches the service's log in order.
    EXPECT_EQ(taken(receiver.requests()), logged(*service_));
}

TEST_F(OutletsOnSim, AWebhookReceiverThatComesUpWithinAMinuteMissesNothing) {
    WebhookReceiver receiver;
    // The webhook points at a port that nothing is listening on yet.
    WatchWebhook hook(*service_, QUrl(receiver.url()));
    ASSERT_NO_FATAL_FAILURE(startService());
    // Nobody listens yet: the events wait and the polls go on.
    ASSERT_TRUE(waitUntil([&] { return service_->polls() >= 3; }));
    // Events are logged even though none could be delivered yet.
    ASSERT_FALSE(service_->events().since(0).empty());
    ASSERT_TRUE(receiver.start());
    EXPECT_TRUE(waitUntil([&] {
        const auto sequences = taken(receiver.requests());
        // Passes only if every event held while the receiver was down is delivered, in order.
        return !sequences.empty() && sequences == logged(*service_);
    })) << "taken "
        << taken(receiver.requests()).size() << " of " << logged(*service_).size();
}

}  // namespace

int main(int argc, char** argv) {
    // The QCoreApplication has to exist before any test runs, for the event loop that waitUntil
    // drives.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
