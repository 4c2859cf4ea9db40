#pragma once

// One connection to an MQTT broker (libmosquitto), kept up for as long as the object lives, on
// the program's own event loop and without threads of its own: the broker's name is looked up
// with QHostInfo, the connection opened without blocking, the socket watched by QSocketNotifiers
// and the keep-alive run by a timer. A broker that is slow, down or unreachable so never holds
// up the polls. A connection that fails or is lost is tried again after 1 s, doubling to 60 s.

#include <QObject>
#include <QString>
#include <QTimer>
#include <string>

class QHostInfo;
class QSocketNotifier;
struct mosquitto;

namespace glintra::watch {

class BrokerConnection : public QObject {
    Q_OBJECT
  public:
    // The retained message the broker publishes when the connection ends without a goodbye
    // (the program killed, the network gone).
    struct LastWill {
        std::string topic;
        std::string payload;
    };

    static constexpr std::int64_t kLongestWaitMs = 60'000;
    static constexpr int kConnectTimeoutMs = 10'000;
    static constexpr int kKeepAliveSeconds = 30;

    BrokerConnection(QString host, quint16 port, LastWill will, QObject* parent = nullptr);
    ~BrokerConnection() override;

    // Starts connecting; from then on the connection is kept up.
    void open();
    bool isConnected() const { return connected_; }
    // Publishes a retained message at QoS 1; false without a connection. What matters is sent
    // again on the next `connected`.
    bool publishRetained(const std::string& topic, const std::string& payload);
    // "HOST:PORT", for notes.
    QString brokerText() const;

  signals:
    // The broker accepted a connection (each time one is made).
    void connected();

  private:
    void lookUp();
    void resolved(const QHostInfo& info);
    void readable();
    void writable();
    void keepAlive();
    void connectTimedOut();
    // After every call into libmosquitto: acts on what its callbacks reported and watches the
    // socket for writing only while it has something to write.
    void settle();
    void fail(const QString& why);
    void closeSession();
    QString errorText(int code) const;

    static void onConnect(mosquitto* session, void* self, int code);
    static void onDisconnect(mosquitto* session, void* self, int code);

    QString host_;
    quint16 port_;
    LastWill will_;
    QByteArray clientId_;
    mosquitto* session_ = nullptr;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr;
    QTimer keepAlive_;
    QTimer retry_;
    QTimer connectTimeout_;
    bool connected_ = false;
    bool accepted_ = false;  // set by the connect callback, acted on in settle()
    QString trouble_;        // set by the callbacks, acted on in settle()
    int failures_ = 0;
    QString lastNote_;
};

}  // namespace glintra::watch
