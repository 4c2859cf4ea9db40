/*
 * Keeps the broker's retained topics in step with the fleet. The constructor gives the connection
 * a last will that sets the service's availability to offline. It wires three triggers: a new
 * connection republishes everything, while each poll and each forgotten controller sends only the
 * differences. held_ records only what has actually been published, so planRetained() diffs
 * against what the broker was sent.
 */
#include "watch/mqtt/WatchMqtt.h"

#include "watch/mqtt/BrokerConnection.h"

namespace glintra::watch {

WatchMqtt::WatchMqtt(WatchSource& source, MqttSettings settings, QObject* parent)
    : QObject(parent),
      source_(source),
      settings_(std::move(settings)),
      broker_(new BrokerConnection(settings_.host, settings_.port,
                                   {kBridgeAvailabilityTopic, kOffline}, this)) {
    // The bridge topic is published outside held_ and is never part of retainedFor(), so
    // planRetained() never clears it.
    connect(broker_, &BrokerConnection::connected, this, [this] {
        broker_->publishRetained(kBridgeAvailabilityTopic, kOnline);
        publishFleet(true);
    });
    connect(&source_, &WatchSource::polled, this, [this] { publishFleet(false); });
    connect(&source_, &WatchSource::forgotten, this, [this] { publishFleet(false); });
}

void WatchMqtt::start() {
    broker_->open();
}

void WatchMqtt::publishFleet(bool everything) {
    // Without a connection nothing is sent: the next connection sends all that is wanted then.
    if (!broker_->isConnected()) return;
    const std::vector<ControllerStatus> controllers = source_.controllers();
    const RetainedPlan plan = planRetained(held_, retainedFor(controllers), everything);
    for (const auto& [topic, payload] : plan.publish) {
        // held_ changes only after a publish succeeds. Stopping at the first refusal leaves the
        // rest of the plan unsent and unrecorded, so the next call plans it again.
        if (!broker_->publishRetained(topic, payload)) return;
        held_[topic] = payload;
    }
    for (const std::string& topic : plan.clear) {
        if (!broker_->publishRetained(topic, {})) return;
        held_.erase(topic);
    }
}

std::optional<MqttSettings> WatchMqtt::settingsFrom(const QString& text, QString& error) {
    MqttSettings settings;
    QString port;
    bool portGiven = false;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0) {
            error = QStringLiteral("--mqtt: '%1' lacks the closing ']'").arg(text);
            return std::nullopt;
        }
        // The host is what lies between the brackets: "[::1]:1884" gives "::1" with port 1884, and
        // "[::1]" gives the default port 1883.
        settings.host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) {
                error = QStringLiteral("--mqtt: '%1' is not HOST[:PORT]").arg(text);
                return std::nullopt;
            }
            port = rest.mid(1);
            portGiven = true;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        settings.host = text.left(colon);
        port = text.mid(colon + 1);
        portGiven = true;
    } else {
        // A bare IPv6 address has colons of its own and takes the usual port.
        settings.host = text;
    }
    if (settings.host.isEmpty()) {
        error = QStringLiteral("--mqtt: '%1' names no broker").arg(text);
        return std::nullopt;
    }
    if (portGiven) {
        bool ok = false;
        const uint number = port.toUInt(&ok);
        if (!ok || number < 1 || number > 65535) {
            error = QStringLiteral("--mqtt: the port of '%1' must be 1 to 65535").arg(text);
            return std::nullopt;
        }
        settings.port = static_cast<quint16>(number);
    }
    return settings;
}

}  // namespace glintra::watch
