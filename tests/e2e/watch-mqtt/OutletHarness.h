#pragma once

// What the end-to-end tests of glintra watch's MQTT and webhook outlets run beside the service,
// all inside the test's network namespace: Debian's mosquitto broker with a configuration
// written by the test, mosquitto_sub to read what the broker retains, and a webhook receiver.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace e2e {

// Long enough for a slow machine; only a hang runs into it.
inline constexpr std::chrono::seconds kOutletPatience{90};

// Runs the event loop until `done` holds or `patience` has passed; whether it holds.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds patience = kOutletPatience);

// A free TCP port on 127.0.0.1.
quint16 freePort();

class Broker {
  public:
    explicit Broker(quint16 port = freePort());
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    // Starts mosquitto on 127.0.0.1:port (retained messages kept in memory only, so a restart
    // forgets them) and waits until it takes connections.
    bool start();
    // Stops it (SIGTERM) and waits until it has gone.
    void stop();
    quint16 port() const { return port_; }
    QString address() const;
    QString log() const { return log_; }

  private:
    quint16 port_;
    QString folder_;
    QProcess process_;
    QString log_;
};

// What the broker retains under glintra/# and homeassistant/#, topic to payload, as a client
// that subscribes now receives it (an independent client: mosquitto_sub).
std::map<QString, QString> retainedOn(const Broker& broker);
// The payload of one retained topic as JSON; empty when it is not retained or no object.
QJsonObject retainedJson(const std::map<QString, QString>& retained, const QString& topic);

// The webhook receiver (webhook-receiver beside this file): every request it was sent.
class WebhookReceiver {
  public:
    struct Request {
        int status = 0;  // what it answered
        QString contentType;
        QJsonObject event;  // the body
    };

    // Answers 500 to the first `refuseFirst` requests.
    explicit WebhookReceiver(int refuseFirst = 0, quint16 port = freePort());
    ~WebhookReceiver();
    bool start();
    QString url() const;
    std::vector<Request> requests() const;

  private:
    int refuseFirst_;
    QString logPath_;
    QProcess process_;
    quint16 port_;
};

}  // namespace e2e
