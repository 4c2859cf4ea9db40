#pragma once

// What glintra watch keeps on an MQTT broker for home automation, as topics and JSON texts: per
// controller the Home Assistant discovery configs of its sensors (temperature, each supply bank,
// connectivity), its availability and its state, all retained, and the service's own
// availability. Pure: keeping a connection to the broker is BrokerConnection's job.

#include <map>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/watch/FleetWatch.h"

namespace glintra::watch {

inline constexpr const char* kBridgeAvailabilityTopic = "glintra/bridge/availability";
inline constexpr const char* kOnline = "online";
inline constexpr const char* kOffline = "offline";

// "02474c000011": the MAC in topics and discovery ids.
std::string topicMac(const MacAddress& mac);

std::string stateTopic(const MacAddress& mac);         // glintra/<mac>/state
std::string availabilityTopic(const MacAddress& mac);  // glintra/<mac>/availability

// The state a controller's sensors read: status ("found" or "missing"), ip, nickname, model,
// firmware, temperature (°C, null without a reading), voltages ({"bank1": 12.1, ...}, null for a
// bank that is powered but not measured; none from a controller in its bootloader), health (the
// worst severity: "OK", "Warning", "Error") and health_texts.
std::string stateJson(const ControllerStatus& status);

// Topic to payload, every message retained.
using RetainedTopics = std::map<std::string, std::string>;

// Everything the broker should hold for these controllers: per controller the discovery config
// of its temperature sensor, of one voltage sensor per supply bank it reports and of its
// connectivity, its availability ("online" or "offline") and its state.
RetainedTopics retainedFor(std::span<const ControllerStatus> controllers);

struct RetainedPlan {
    std::map<std::string, std::string> publish;  // topic to payload
    std::vector<std::string> clear;              // an empty retained payload removes the topic
    bool operator==(const RetainedPlan&) const = default;
};

// What to send so that a broker holding `held` holds `wanted`: the messages that are new or
// changed, and the topics no longer wanted (a controller forgotten, a bank it stopped
// reporting). With `everything` (a new connection: the broker may have lost what it held) every
// wanted message goes out again.
RetainedPlan planRetained(const RetainedTopics& held, const RetainedTopics& wanted,
                          bool everything);

}  // namespace glintra::watch
