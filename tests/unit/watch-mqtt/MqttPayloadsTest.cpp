/*
 * Checks the MQTT payloads published for watched controllers. retainedFor maps a fleet of
 * ControllerStatus records to every retained topic and payload. Per controller these are an
 * availability topic, a JSON state from stateJson, and Home Assistant discovery configs for
 * connectivity, temperature and one voltage sensor per reported bank, all tied to one device.
 * planRetained compares what the broker holds with what is wanted and yields topics to publish and
 * to clear.
 */
#include "watch/mqtt/MqttPayloads.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "model/ControllerRules.h"
#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::watch {
namespace {

using fleet::testing::currentController;
using fleet::testing::legacyController;

// Wraps a record with its MAC text and missing flag, leaving health empty, which stateJson reports
// as OK.
ControllerStatus statusOf(const TGlintraCtrl& record, bool missing = false) {
    ControllerStatus status;
    status.record = record;
    status.mac = macText(record.MAC);
    status.missing = missing;
    return status;
}

// Records a test failure on any parse error, so calling it on a payload is itself a check that the
// payload is valid JSON. An unparsable payload yields an empty object.
QJsonObject parsed(const std::string& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
    return document.object();
}

// Lists topics in the container's iteration order. The expected lists are in ascending string
// order, so the comparisons rely on retainedFor's result iterating sorted.
QStringList topicsOf(const RetainedTopics& topics) {
    QStringList names;
    for (const auto& [topic, payload] : topics) names << QString::fromStdString(topic);
    return names;
}

// Readings are tenths: voltages 121 and 50 read as 12.1 V and 5.0 V, and 415 reads as 41.5 °C.
// With NumBanks 2, only the first two voltages are reported.
TGlintraCtrl stageLeft() {
    TGlintraCtrl c = currentController({10, 77, 0, 0x11}, "Stage left");
    c.NumBanks = 2;
    c.Voltage = {121, 50, 0, 0};
    c.Temperature = 415;
    return c;
}

TEST(MqttPayloads, MacsAreWrittenAsTopicsNeedThem) {
    const MacAddress mac{0x02, 0x47, 0x4C, 0x0A, 0xBC, 0xFF};
    // The topic form of a MAC is its six bytes as lower-case hex without separators, so 0x4C
    // becomes 4c and 0xFF becomes ff.
    EXPECT_EQ(topicMac(mac), "02474c0abcff");
    EXPECT_EQ(stateTopic(mac), "glintra/02474c0abcff/state");
    EXPECT_EQ(availabilityTopic(mac), "glintra/02474c0abcff/availability");
}

// Per controller: temperature, one sensor per bank it reports, connectivity, its availability
// and its state; nothing for banks it does not report.
TEST(MqttPayloads, EachControllerGetsASensorPerReadingItReports) {
    TGlintraCtrl legacySixteen = legacyController({10, 77, 0, 0x21});
    TGlintraCtrl legacyFour = legacyController({10, 77, 0, 0x22});
    // A legacy record reports banks by its output count: 16 outputs give two banks and 4 give one.
    legacyFour.NumStrings = 4;
    TGlintraCtrl inBootloader = currentController({10, 77, 0, 0x15});
    // Bootloader firmware drops the bank sensors despite NumBanks 2, while temperature and
    // connectivity stay.
    inBootloader.Firmware = u"Bootloader";
    inBootloader.NumBanks = 2;

    const struct {
        const char* name;
        TGlintraCtrl record;
        QStringList topics;
    } cases[] = {
        {"current, two banks",
         stageLeft(),
         {"glintra/02474c000011/availability", "glintra/02474c000011/state",
          "homeassistant/binary_sensor/glintra_02474c000011_connectivity/config",
          "homeassistant/sensor/glintra_02474c000011_temperature/config",
          "homeassistant/sensor/glintra_02474c000011_voltage_bank1/config",
          "homeassistant/sensor/glintra_02474c000011_voltage_bank2/config"}},
        {"legacy with 16 outputs: banks 1 and 2",
         legacySixteen,
         {"glintra/02474c000021/availability", "glintra/02474c000021/state",
          "homeassistant/binary_sensor/glintra_02474c000021_connectivity/config",
          "homeassistant/sensor/glintra_02474c000021_temperature/config",
          "homeassistant/sensor/glintra_02474c000021_voltage_bank1/config",
          "homeassistant/sensor/glintra_02474c000021_voltage_bank2/config"}},
        {"legacy with 4 outputs: bank 1",
         legacyFour,
         {"glintra/02474c000022/availability", "glintra/02474c000022/state",
          "homeassistant/binary_sensor/glintra_02474c000022_connectivity/config",
          "homeassistant/sensor/glintra_02474c000022_temperature/config",
          "homeassistant/sensor/glintra_02474c000022_voltage_bank1/config"}},
        {"in its bootloader: no readings of its banks",
         inBootloader,
         {"glintra/02474c000015/availability", "glintra/02474c000015/state",
          "homeassistant/binary_sensor/glintra_02474c000015_connectivity/config",
          "homeassistant/sensor/glintra_02474c000015_temperature/config"}},
    };
    for (const auto& c : cases) {
        const std::vector<ControllerStatus> fleet{statusOf(c.record)};
        const RetainedTopics topics = retainedFor(fleet);
        EXPECT_EQ(topicsOf(topics), c.topics) << c.name;
        for (const auto& [topic, payload] : topics) {
            // Each discovery payload must parse as JSON; state and availability payloads are not
            // parsed here.
            if (topic.ends_with("/config")) parsed(payload);
        }
    }
}

TEST(MqttPayloads, DiscoveryConfigsTieTheSensorsToOneDeviceAndTheirReadings) {
    const std::vector<ControllerStatus> fleet{statusOf(stageLeft())};
    const RetainedTopics topics = retainedFor(fleet);
    const QJsonObject temperature =
        parsed(topics.at("homeassistant/sensor/glintra_02474c000011_temperature/config"));
    const QJsonObject bank2 =
        parsed(topics.at("homeassistant/sensor/glintra_02474c000011_voltage_bank2/config"));
    const QJsonObject connectivity =
        parsed(topics.at("homeassistant/binary_sensor/glintra_02474c000011_connectivity/config"));

    // The device block read from temperature must equal those of bank 2 and connectivity. This
    // puts all of a controller's sensors under one device, identified by glintra_ plus the topic
    // MAC.
    const QJsonObject device = temperature[QStringLiteral("device")].toObject();
    EXPECT_EQ(device[QStringLiteral("identifiers")].toArray(),
              QJsonArray{QStringLiteral("glintra_02474c000011")});
    EXPECT_EQ(device[QStringLiteral("connections")].toArray(),
              (QJsonArray{QJsonArray{QStringLiteral("mac"), QStringLiteral("02:47:4c:00:00:11")}}));
    EXPECT_EQ(device[QStringLiteral("name")].toString(), QStringLiteral("Stage left"));
    EXPECT_EQ(device[QStringLiteral("model")].toString(), QStringLiteral("Glintra 16 MkII"));
    EXPECT_EQ(device[QStringLiteral("sw_version")].toString(), QStringLiteral("V3.2.1"));
    EXPECT_EQ(bank2[QStringLiteral("device")].toObject(), device);
    EXPECT_EQ(connectivity[QStringLiteral("device")].toObject(), device);

    EXPECT_EQ(temperature[QStringLiteral("unique_id")].toString(),
              QStringLiteral("glintra_02474c000011_temperature"));
    EXPECT_EQ(temperature[QStringLiteral("device_class")].toString(),
              QStringLiteral("temperature"));
    EXPECT_EQ(temperature[QStringLiteral("unit_of_measurement")].toString(),
              QString::fromUtf8("\u00B0C"));
    EXPECT_EQ(temperature[QStringLiteral("state_topic")].toString(),
              QStringLiteral("glintra/02474c000011/state"));
    EXPECT_EQ(temperature[QStringLiteral("value_template")].toString(),
              QStringLiteral("{{ value_json.temperature }}"));
    EXPECT_EQ(bank2[QStringLiteral("device_class")].toString(), QStringLiteral("voltage"));
    EXPECT_EQ(bank2[QStringLiteral("unit_of_measurement")].toString(), QStringLiteral("V"));
    // Bank voltages are read from the voltages object under bankN keys, the same keys stateJson
    // writes.
    EXPECT_EQ(bank2[QStringLiteral("value_template")].toString(),
              QStringLiteral("{{ value_json.voltages.bank2 }}"));

    // A reading needs both the service and the controller; connectivity only the service, as it
    // reads the controller's availability itself.
    const QJsonArray bothAvailable{
        QJsonObject{{QStringLiteral("topic"), QStringLiteral("glintra/bridge/availability")}},
        QJsonObject{
            {QStringLiteral("topic"), QStringLiteral("glintra/02474c000011/availability")}}};
    EXPECT_EQ(temperature[QStringLiteral("availability")].toArray(), bothAvailable);
    // With mode all, a reading counts as available only while both the bridge topic and the
    // controller topic say so.
    EXPECT_EQ(temperature[QStringLiteral("availability_mode")].toString(), QStringLiteral("all"));
    EXPECT_EQ(bank2[QStringLiteral("availability")].toArray(), bothAvailable);
    EXPECT_EQ(connectivity[QStringLiteral("device_class")].toString(),
              QStringLiteral("connectivity"));
    EXPECT_EQ(connectivity[QStringLiteral("state_topic")].toString(),
              QStringLiteral("glintra/02474c000011/availability"));
    EXPECT_EQ(connectivity[QStringLiteral("payload_on")].toString(), QStringLiteral("online"));
    EXPECT_EQ(connectivity[QStringLiteral("payload_off")].toString(), QStringLiteral("offline"));
    // Connectivity lists only the bridge, so it can still report offline while the controller is
    // missing.
    EXPECT_EQ(connectivity[QStringLiteral("availability")].toArray(),
              (QJsonArray{QJsonObject{
                  {QStringLiteral("topic"), QStringLiteral("glintra/bridge/availability")}}}));
}

// A device without a nickname is named after its model.
TEST(MqttPayloads, ADeviceWithoutNicknameIsNamedAfterItsModel) {
    // This legacy record has no nickname, and its model text is Glintra 16 LR.
    const std::vector<ControllerStatus> fleet{statusOf(legacyController({10, 77, 0, 0x21}))};
    const QJsonObject config = parsed(
        retainedFor(fleet).at("homeassistant/sensor/glintra_02474c000021_temperature/config"));
    EXPECT_EQ(config[QStringLiteral("device")].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("Glintra 16 LR"));
}

TEST(MqttPayloads, StateCarriesTheReadingsAsNumbersAndNullWhereThereIsNone) {
    // Varies only the raw temperature of stageLeft, keeping its two bank readings.
    auto withTemperature = [](uint16_t raw) {
        TGlintraCtrl c = stageLeft();
        c.Temperature = raw;
        return c;
    };
    TGlintraCtrl inBootloader = stageLeft();
    inBootloader.Firmware = u"Bootloader";
    TGlintraCtrl legacy = legacyController({10, 77, 0, 0x21});
    legacy.Voltage = {0xFFFF, 118, 0xFFFF, 0xFFFF};  // bank 1 powered but not measured

    // Expected values: 0xFFFF as temperature or as a bank voltage becomes JSON null. A bootloader
    // gives a null temperature and an empty voltages object. The legacy fixture's default
    // temperature reads 35.0.
    const struct {
        const char* name;
        TGlintraCtrl record;
        QJsonValue temperature;
        QJsonObject voltages;
    } cases[] = {
        {"readings", stageLeft(), 41.5,
         QJsonObject{{QStringLiteral("bank1"), 12.1}, {QStringLiteral("bank2"), 5.0}}},
        {"below zero", withTemperature(0xFFFE), -0.1,
         QJsonObject{{QStringLiteral("bank1"), 12.1}, {QStringLiteral("bank2"), 5.0}}},
        {"no temperature reading", withTemperature(0xFFFF), QJsonValue::Null,
         QJsonObject{{QStringLiteral("bank1"), 12.1}, {QStringLiteral("bank2"), 5.0}}},
        {"a bootloader reports no temperature", inBootloader, QJsonValue::Null, QJsonObject{}},
        {"a legacy bank without reading", legacy, 35.0,
         QJsonObject{{QStringLiteral("bank1"), QJsonValue::Null}, {QStringLiteral("bank2"), 11.8}}},
    };
    for (const auto& c : cases) {
        const QJsonObject state = parsed(stateJson(statusOf(c.record)));
        EXPECT_EQ(state[QStringLiteral("temperature")], c.temperature) << c.name;
        EXPECT_EQ(state[QStringLiteral("voltages")].toObject(), c.voltages) << c.name;
    }
}

TEST(MqttPayloads, StateSaysWhoTheControllerIsAndHowItFares) {
    // A missing controller reports status missing. With a Warning and an Error present, health is
    // Error, and each check becomes a "Severity: text" line in the order given.
    ControllerStatus status = statusOf(stageLeft(), true);
    status.health = {{fleet::HealthCheck::Temperature, fleet::Severity::Warning, "Too warm"},
                     {fleet::HealthCheck::SupplyVoltage, fleet::Severity::Error, "Too low"}};
    const QJsonObject state = parsed(stateJson(status));
    EXPECT_EQ(state[QStringLiteral("status")].toString(), QStringLiteral("missing"));
    // The fixture's last address byte 0x11 is 17.
    EXPECT_EQ(state[QStringLiteral("ip")].toString(), QStringLiteral("10.77.0.17"));
    EXPECT_EQ(state[QStringLiteral("nickname")].toString(), QStringLiteral("Stage left"));
    EXPECT_EQ(state[QStringLiteral("model")].toString(), QStringLiteral("Glintra 16 MkII"));
    EXPECT_EQ(state[QStringLiteral("firmware")].toString(), QStringLiteral("V3.2.1"));
    EXPECT_EQ(state[QStringLiteral("health")].toString(), QStringLiteral("Error"));
    EXPECT_EQ(state[QStringLiteral("health_texts")].toArray(),
              (QJsonArray{QStringLiteral("Warning: Too warm"), QStringLiteral("Error: Too low")}));

    // A status with no health checks and not missing gives found, OK and an empty text list.
    const QJsonObject healthy = parsed(stateJson(statusOf(stageLeft())));
    EXPECT_EQ(healthy[QStringLiteral("status")].toString(), QStringLiteral("found"));
    EXPECT_EQ(healthy[QStringLiteral("health")].toString(), QStringLiteral("OK"));
    EXPECT_EQ(healthy[QStringLiteral("health_texts")].toArray(), QJsonArray{});
}

// Nicknames come from the network: quotes, backslashes and control characters must not break
// the JSON nor change what Home Assistant reads.
TEST(MqttPayloads, NicknamesThatLookLikeJsonStayText) {
    const std::string nickname = "Say \"hi\" \\ \x01 to \xC3\xA9";  // é as it arrives: one byte
    TGlintraCtrl c = stageLeft();
    // Nickname is cleared first so the units after the copied text are zero. The copy needs the
    // array to be at least as long as the text.
    c.Nickname = {};
    // In the record, é is the single UTF-16 unit U+00E9; the expected string is built from its
    // UTF-8 bytes.
    const std::u16string text = u"Say \"hi\" \\ \x01 to \u00E9";
    std::copy(text.begin(), text.end(), c.Nickname.begin());
    const std::vector<ControllerStatus> fleet{statusOf(c)};
    const RetainedTopics topics = retainedFor(fleet);
    const QString expected = QString::fromUtf8(nickname);
    // After parsing, the quotes, backslash and 0x01 must come back unchanged, both in the state
    // payload and in the device name.
    EXPECT_EQ(
        parsed(topics.at("glintra/02474c000011/state"))[QStringLiteral("nickname")].toString(),
        expected);
    EXPECT_EQ(parsed(topics.at("homeassistant/sensor/glintra_02474c000011_temperature/config"))
                  [QStringLiteral("device")]
                      .toObject()[QStringLiteral("name")]
                      .toString(),
              expected);
}

TEST(MqttPayloads, AvailabilityFollowsMissing) {
    const std::vector<ControllerStatus> fleet{statusOf(stageLeft()),
                                              statusOf(legacyController({10, 77, 0, 0x21}), true)};
    const RetainedTopics topics = retainedFor(fleet);
    // Availability is online or offline from the missing flag alone.
    EXPECT_EQ(topics.at("glintra/02474c000011/availability"), "online");
    EXPECT_EQ(topics.at("glintra/02474c000021/availability"), "offline");
}

TEST(MqttPayloads, PlanSendsWhatChangedAndClearsWhatIsNoLongerWanted) {
    // Against wanted, a is equal, b differs, gone is only held and new is only wanted.
    const RetainedTopics held{{"a", "1"}, {"b", "2"}, {"gone", "3"}};
    const RetainedTopics wanted{{"a", "1"}, {"b", "changed"}, {"new", "4"}};
    // Without everything, only b and new are published and gone is cleared. With everything, all
    // wanted topics are published again and gone is still cleared. A held set equal to wanted
    // yields an empty plan. Publish entries are in ascending topic order.
    const struct {
        const char* name;
        RetainedTopics held;
        bool everything;
        RetainedPlan plan;
    } cases[] = {
        {"nothing held yet", {}, false, {{{"a", "1"}, {"b", "changed"}, {"new", "4"}}, {}}},
        {"changed, new and gone", held, false, {{{"b", "changed"}, {"new", "4"}}, {"gone"}}},
        {"a new connection sends everything again",
         held,
         true,
         {{{"a", "1"}, {"b", "changed"}, {"new", "4"}}, {"gone"}}},
        {"all up to date", wanted, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(planRetained(c.held, wanted, c.everything), c.plan) << c.name;
    }
}

// A controller forgotten leaves nothing of its own on the broker.
TEST(MqttPayloads, AForgottenControllersTopicsAreAllCleared) {
    const std::vector<ControllerStatus> both{statusOf(stageLeft()),
                                             statusOf(legacyController({10, 77, 0, 0x21}), true)};
    const std::vector<ControllerStatus> oneLeft{statusOf(stageLeft())};
    // stageLeft's topics are identical in both sets, so nothing is published, and each of the six
    // topics of the dropped legacy controller is cleared.
    const RetainedPlan plan = planRetained(retainedFor(both), retainedFor(oneLeft), false);
    EXPECT_TRUE(plan.publish.empty());
    EXPECT_EQ(plan.clear,
              (std::vector<std::string>{
                  "glintra/02474c000021/availability", "glintra/02474c000021/state",
                  "homeassistant/binary_sensor/glintra_02474c000021_connectivity/config",
                  "homeassistant/sensor/glintra_02474c000021_temperature/config",
                  "homeassistant/sensor/glintra_02474c000021_voltage_bank1/config",
                  "homeassistant/sensor/glintra_02474c000021_voltage_bank2/config"}));
}

}  // namespace
}  // namespace glintra::watch
