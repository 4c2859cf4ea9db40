/*
 * Builds every topic and retained payload the MQTT outlet keeps on the broker, writing JSON by
 * hand: quoted() escapes each text value and tenths() writes each reading, so no JSON library or
 * locale is involved. retainedFor() turns each controller status into its discovery configs (from
 * sensorsOf() and deviceJson()), its availability and its state (from stateJson()), all keyed by
 * topic. planRetained() then compares that map with what the broker already holds to choose what
 * to publish and what to clear. Everything here is a pure function of its arguments.
 */
#include "watch/mqtt/MqttPayloads.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/ControllerRules.h"
#include "rules/fleet/ControllerName.h"
#include "rules/fleet/HealthRules.h"
#include "rules/fleet/TextUtf8.h"

namespace glintra::watch {

namespace {

// The raw voltage a bank reports when it is powered but not measured; voltageValue() writes it as
// null.
constexpr uint16_t kNoVoltageReading = 0xFFFF;

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A reading in tenths as a JSON number, "-0.1" or "41.5". Written from integers: the printf
// family would follow the locale the program runs in and write "41,5".
std::string tenths(long long value) {
    // Sign and magnitude are written apart so that -1 gives "-0.1" rather than "0.-1"; 415 gives
    // "41.5".
    const char* sign = value < 0 ? "-" : "";
    const long long magnitude = std::llabs(value);
    return sign + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

std::string temperatureValue(const TGlintraCtrl& record) {
    // A bootloader's reply carries no temperature.
    if (isInBootloader(record)) return "null";
    // Rounds to the nearest tenth: 41.46 °C becomes 414.6, then 415, then "41.5". A value that
    // rounds to zero, such as -0.04, is written "0.0", since the sign comes from the rounded
    // integer.
    const auto celsius = temperatureCelsius(record.Temperature);
    if (!celsius) return "null";
    return tenths(std::llround(*celsius * 10.0));
}

std::string bankKey(int bank) {
    // Bank indices count from 0 and names from 1: bank 0 is "bank1", both in the state's voltages
    // and in the sensor ids.
    return "bank" + std::to_string(bank + 1);
}

// The supply banks a controller reports readings of; a bootloader's reply carries none.
std::vector<int> measuredBanks(const TGlintraCtrl& record) {
    if (isInBootloader(record)) return {};
    return fleet::reportedBanks(record);
}

std::string voltageValue(uint16_t raw) {
    // A bank that is powered but not measured.
    if (raw == kNoVoltageReading) return "null";
    // The raw value is in tenths of a volt: 121 is written 12.1.
    return tenths(raw);
}

std::string firmwareText(const TGlintraCtrl& record) {
    return fleet::utf8Of(trimmedText(record.Firmware));
}

// The device every sensor of one controller belongs to: Home Assistant groups them by the
// identifier and matches the MAC with what other integrations know of the same box.
std::string deviceJson(const TGlintraCtrl& record) {
    const fleet::ControllerIdentity who = fleet::identityOf(record);
    // The name falls back from nickname to model to "Glintra controller" with the colon-separated
    // MAC, so it is never empty.
    std::string name = !who.nickname.empty() ? who.nickname : who.model;
    if (name.empty()) name = "Glintra controller " + macColonText(record.MAC);
    return "{\"identifiers\":[" + quoted("glintra_" + topicMac(record.MAC)) +
           "],\"connections\":[[\"mac\"," + quoted(macColonText(record.MAC)) +
           "]],\"name\":" + quoted(name) + ",\"model\":" + quoted(who.model) +
           ",\"manufacturer\":\"Glintra\",\"sw_version\":" + quoted(firmwareText(record)) + "}";
}

std::string discoveryId(const MacAddress& mac, const std::string& sensor) {
    return "glintra_" + topicMac(mac) + "_" + sensor;
}

struct Sensor {
    std::string component;  // "sensor" or "binary_sensor"
    std::string id;         // "temperature", "voltage_bank1", "connectivity"
    std::string body;       // the config's own members, each followed by a comma
};

std::string configTopic(const MacAddress& mac, const Sensor& sensor) {
    return "homeassistant/" + sensor.component + "/" + discoveryId(mac, sensor.id) + "/config";
}

// A reading is available while both the service and the controller are: otherwise Home
// Assistant shows it as unavailable rather than a stale value.
std::string readingAvailability(const MacAddress& mac) {
    // Ends with a comma, like every member of a Sensor body.
    return "\"availability\":[{\"topic\":" + quoted(kBridgeAvailabilityTopic) +
           "},{\"topic\":" + quoted(availabilityTopic(mac)) + "}],\"availability_mode\":\"all\",";
}

std::vector<Sensor> sensorsOf(const TGlintraCtrl& record) {
    const MacAddress& mac = record.MAC;
    std::vector<Sensor> sensors;
    // Every controller gets a temperature sensor, even one in its bootloader, whose state then
    // reads null.
    sensors.push_back({"sensor", "temperature",
                       "\"name\":\"Temperature\",\"device_class\":\"temperature\","
                       "\"state_class\":\"measurement\",\"unit_of_measurement\":\"\u00B0C\","
                       "\"state_topic\":" +
                           quoted(stateTopic(mac)) +
                           ",\"value_template\":\"{{ value_json.temperature }}\"," +
                           readingAvailability(mac)});
    // One voltage sensor per reported bank. A bank that stops being reported loses its config
    // topic, which planRetained() then clears.
    for (const int bank : measuredBanks(record)) {
        sensors.push_back({"sensor", "voltage_" + bankKey(bank),
                           "\"name\":" + quoted("Supply bank " + std::to_string(bank + 1)) +
                               ",\"device_class\":\"voltage\",\"state_class\":\"measurement\","
                               "\"unit_of_measurement\":\"V\",\"state_topic\":" +
                               quoted(stateTopic(mac)) + ",\"value_template\":" +
                               quoted("{{ value_json.voltages." + bankKey(bank) + " }}") + "," +
                               readingAvailability(mac)});
    }
    // Connectivity reads the controller's availability itself, so a missing controller shows as
    // disconnected; only the service going away makes it unavailable.
    sensors.push_back({"binary_sensor", "connectivity",
                       "\"name\":\"Connectivity\",\"device_class\":\"connectivity\","
                       "\"entity_category\":\"diagnostic\",\"state_topic\":" +
                           quoted(availabilityTopic(mac)) +
                           ",\"payload_on\":\"online\",\"payload_off\":\"offline\","
                           "\"availability\":[{\"topic\":" +
                           quoted(kBridgeAvailabilityTopic) + "}],"});
    return sensors;
}

}  // namespace

std::string topicMac(const MacAddress& mac) {
    char text[13];
    // The buffer holds the twelve lowercase hex digits and snprintf's terminator.
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return text;
}

std::string stateTopic(const MacAddress& mac) {
    return "glintra/" + topicMac(mac) + "/state";
}

std::string availabilityTopic(const MacAddress& mac) {
    return "glintra/" + topicMac(mac) + "/availability";
}

std::string stateJson(const ControllerStatus& status) {
    const TGlintraCtrl& record = status.record;
    const fleet::ControllerIdentity who = fleet::identityOf(record);
    std::string voltages;
    for (const int bank : measuredBanks(record)) {
        // Members are joined with commas; with no measured banks the result is an empty object,
        // "voltages":{}.
        if (!voltages.empty()) voltages += ",";
        voltages += quoted(bankKey(bank)) + ":" + voltageValue(record.Voltage[bank]);
    }
    std::string texts;
    for (const fleet::HealthFinding& finding : status.health) {
        if (!texts.empty()) texts += ",";
        // Each finding becomes one text: the severity's name, a colon and the finding's text.
        texts += quoted(fleet::severityName(finding.severity) + ": " + finding.text);
    }
    return "{\"status\":" + quoted(status.missing ? "missing" : "found") +
           ",\"ip\":" + quoted(who.address) + ",\"nickname\":" + quoted(who.nickname) +
           ",\"model\":" + quoted(who.model) + ",\"firmware\":" + quoted(firmwareText(record)) +
           ",\"temperature\":" + temperatureValue(record) + ",\"voltages\":{" + voltages +
           "},\"health\":" + quoted(fleet::severityName(fleet::worstOf(status.health))) +
           ",\"health_texts\":[" + texts + "]}";
}

RetainedTopics retainedFor(std::span<const ControllerStatus> controllers) {
    RetainedTopics topics;
    for (const ControllerStatus& status : controllers) {
        const MacAddress& mac = status.record.MAC;
        const std::string device = deviceJson(status.record);
        for (const Sensor& sensor : sensorsOf(status.record)) {
            // The config is the unique_id, then the sensor's body members (each already ending in
            // a comma), then the device, so the commas line up without trimming.
            topics[configTopic(mac, sensor)] =
                "{\"unique_id\":" + quoted(discoveryId(mac, sensor.id)) + "," + sensor.body +
                "\"device\":" + device + "}";
        }
        // A map assignment: should two statuses share a MAC, the later one's payloads win.
        topics[availabilityTopic(mac)] = status.missing ? kOffline : kOnline;
        topics[stateTopic(mac)] = stateJson(status);
    }
    return topics;
}

RetainedPlan planRetained(const RetainedTopics& held, const RetainedTopics& wanted,
                          bool everything) {
    RetainedPlan plan;
    for (const auto& [topic, payload] : wanted) {
        const auto was = held.find(topic);
        // Example: with held {a:1, b:2} and wanted {a:1, c:3}, only c is published, or both a and
        // c with everything; b is cleared either way.
        if (everything || was == held.end() || was->second != payload) {
            plan.publish[topic] = payload;
        }
    }
    for (const auto& [topic, payload] : held) {
        // Clearing depends only on held and never on everything, so a new connection still removes
        // topics that are no longer wanted.
        if (wanted.count(topic) == 0) plan.clear.push_back(topic);
    }
    return plan;
}

}  // namespace glintra::watch
