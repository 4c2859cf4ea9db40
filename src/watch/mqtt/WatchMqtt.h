#pragma once

// glintra watch on an MQTT broker, for home automation: each controller as a Home Assistant
// device (found by MQTT discovery) with its temperature, supply voltages and connectivity, its
// state after each poll that changed it and its availability; the service's own availability,
// which the broker turns to "offline" when the service goes away. Everything is retained, so
// Home Assistant knows the fleet as soon as it connects; a controller the service forgets is
// removed from the broker.

#include <QObject>
#include <QString>
#include <optional>

#include "watch/WatchSource.h"
#include "watch/mqtt/MqttPayloads.h"

namespace glintra::watch {

class BrokerConnection;

struct MqttSettings {
    QString host;
    quint16 port = 1883;
};

class WatchMqtt : public QObject {
    Q_OBJECT
  public:
    WatchMqtt(WatchSource& source, MqttSettings settings, QObject* parent = nullptr);

    // Connects, and keeps connecting: a broker that is down never stops the service.
    void start();

    // "HOST", "HOST:PORT", "[IPv6]:PORT" as --mqtt takes it; nothing, with the reason in
    // `error`, for anything else.
    static std::optional<MqttSettings> settingsFrom(const QString& text, QString& error);

  private:
    // Brings the broker to what the fleet is now; with `everything`, after a new connection,
    // every message goes out again.
    void publishFleet(bool everything);

    WatchSource& source_;
    MqttSettings settings_;
    BrokerConnection* broker_;
    RetainedTopics held_;  // what the broker holds from this service
};

}  // namespace glintra::watch
