#include "watch/mqtt/BrokerConnection.h"

#include <mosquitto.h>

#include <QCoreApplication>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QSysInfo>
#include <cerrno>
#include <cstring>

#include "watch/mqtt/OutletNote.h"
#include "watch/mqtt/RetrySchedule.h"

namespace glintra::watch {

namespace {

constexpr int kQos = 1;

void initialiseLibraryOnce() {
    static const bool initialised = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)initialised;
}

}  // namespace

BrokerConnection::BrokerConnection(QString host, quint16 port, LastWill will, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port), will_(std::move(will)) {
    initialiseLibraryOnce();
    // One client id per running service: two services on one broker must not push each other
    // off.
    clientId_ = QStringLiteral("glintra-watch-%1-%2")
                    .arg(QSysInfo::machineHostName())
                    .arg(QCoreApplication::applicationPid())
                    .toUtf8();
    keepAlive_.setInterval(1000);
    connect(&keepAlive_, &QTimer::timeout, this, &BrokerConnection::keepAlive);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &BrokerConnection::lookUp);
    connectTimeout_.setSingleShot(true);
    connectTimeout_.setInterval(kConnectTimeoutMs);
    connect(&connectTimeout_, &QTimer::timeout, this, &BrokerConnection::connectTimedOut);
}

BrokerConnection::~BrokerConnection() {
    // No goodbye to the broker: the connection simply ends, so the broker publishes the last
    // will and whoever reads it learns that the service is gone.
    closeSession();
}

QString BrokerConnection::brokerText() const {
    return host_.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(host_).arg(port_)
                                            : QStringLiteral("%1:%2").arg(host_).arg(port_);
}

void BrokerConnection::open() {
    lookUp();
}

void BrokerConnection::lookUp() {
    QHostInfo::lookupHost(host_, this, &BrokerConnection::resolved);
}

void BrokerConnection::resolved(const QHostInfo& info) {
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
        fail(QStringLiteral("the name cannot be resolved (%1)").arg(info.errorString()));
        return;
    }
    session_ = mosquitto_new(clientId_.constData(), true, this);
    if (!session_) {
        fail(QStringLiteral("no MQTT session could be made"));
        return;
    }
    mosquitto_connect_callback_set(session_, &BrokerConnection::onConnect);
    mosquitto_disconnect_callback_set(session_, &BrokerConnection::onDisconnect);
    mosquitto_will_set(session_, will_.topic.c_str(), static_cast<int>(will_.payload.size()),
                       will_.payload.data(), kQos, true);
    // An address, never a name: libmosquitto would look a name up while the event loop waits.
    // Brokers listen on IPv4 far more often than on IPv6 alone, so IPv4 goes first.
    QHostAddress chosen = info.addresses().first();
    for (const QHostAddress& candidate : info.addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = candidate;
            break;
        }
    }
    const QByteArray address = chosen.toString().toUtf8();
    const int code =
        mosquitto_connect_async(session_, address.constData(), port_, kKeepAliveSeconds);
    if (code != MOSQ_ERR_SUCCESS || mosquitto_socket(session_) < 0) {
        fail(errorText(code));
        return;
    }
    const int socket = mosquitto_socket(session_);
    reader_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(reader_, &QSocketNotifier::activated, this, &BrokerConnection::readable);
    writer_ = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    connect(writer_, &QSocketNotifier::activated, this, &BrokerConnection::writable);
    keepAlive_.start();
    connectTimeout_.start();
    settle();
}

void BrokerConnection::readable() {
    if (!session_) return;
    const int code = mosquitto_loop_read(session_, 1);
    if (code != MOSQ_ERR_SUCCESS && trouble_.isEmpty()) trouble_ = errorText(code);
    settle();
}

void BrokerConnection::writable() {
    if (!session_) return;
    const int code = mosquitto_loop_write(session_, 1);
    if (code != MOSQ_ERR_SUCCESS && trouble_.isEmpty()) trouble_ = errorText(code);
    settle();
}

void BrokerConnection::keepAlive() {
    if (!session_) return;
    const int code = mosquitto_loop_misc(session_);
    if (code != MOSQ_ERR_SUCCESS && code != MOSQ_ERR_NO_CONN && trouble_.isEmpty()) {
        trouble_ = errorText(code);
    }
    settle();
}

void BrokerConnection::connectTimedOut() {
    if (!session_ || connected_) return;
    trouble_ = QStringLiteral("no answer within %1 s").arg(kConnectTimeoutMs / 1000);
    settle();
}

void BrokerConnection::settle() {
    if (!session_) return;
    if (accepted_ && trouble_.isEmpty()) {
        accepted_ = false;
        connected_ = true;
        failures_ = 0;
        lastNote_.clear();
        connectTimeout_.stop();
        outletNote(QStringLiteral("MQTT broker %1: connected").arg(brokerText()));
        emit connected();
        if (!session_) return;
    }
    // libmosquitto closes the socket itself when the connection breaks.
    if (!trouble_.isEmpty() || mosquitto_socket(session_) < 0) {
        fail(trouble_.isEmpty() ? QStringLiteral("the connection was closed") : trouble_);
        return;
    }
    writer_->setEnabled(mosquitto_want_write(session_));
}

bool BrokerConnection::publishRetained(const std::string& topic, const std::string& payload) {
    if (!session_ || !connected_) return false;
    const int code =
        mosquitto_publish(session_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                          payload.data(), kQos, true);
    if (code != MOSQ_ERR_SUCCESS) {
        if (trouble_.isEmpty()) trouble_ = errorText(code);
        // Torn down once the caller is done with this round of messages.
        QMetaObject::invokeMethod(this, &BrokerConnection::settle, Qt::QueuedConnection);
        return false;
    }
    writer_->setEnabled(mosquitto_want_write(session_));
    return true;
}

void BrokerConnection::fail(const QString& why) {
    const bool wasConnected = connected_;
    closeSession();
    ++failures_;
    const std::int64_t waitMs = backoffMs(failures_, kLongestWaitMs);
    // One note per kind of trouble, not one per attempt, while the broker stays away.
    const QString note = wasConnected ? QStringLiteral("disconnected (%1)").arg(why)
                                      : QStringLiteral("cannot connect (%1)").arg(why);
    if (note != lastNote_) {
        outletNote(QStringLiteral("MQTT broker %1: %2; trying again in %3 s, then waiting up "
                                  "to %4 s between tries")
                       .arg(brokerText(), note)
                       .arg(waitMs / 1000)
                       .arg(kLongestWaitMs / 1000));
        lastNote_ = note;
    }
    retry_.start(static_cast<int>(waitMs));
}

void BrokerConnection::closeSession() {
    keepAlive_.stop();
    connectTimeout_.stop();
    // The notifiers go before the socket is closed, and later rather than now: this may run
    // inside one of their own signals.
    for (QSocketNotifier** notifier : {&reader_, &writer_}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (session_) {
        mosquitto_destroy(session_);
        session_ = nullptr;
    }
    connected_ = false;
    accepted_ = false;
    trouble_.clear();
}

QString BrokerConnection::errorText(int code) const {
    QString text = code == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                          : QString::fromUtf8(mosquitto_strerror(code));
    // libmosquitto's texts are sentences; the notes hold them in parentheses.
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

// The callbacks run inside mosquitto_loop_read() and its kin: they only note what happened, and
// settle() acts on it once libmosquitto has returned.
void BrokerConnection::onConnect(mosquitto*, void* self, int code) {
    auto* connection = static_cast<BrokerConnection*>(self);
    if (code == 0) {
        connection->accepted_ = true;
    } else if (connection->trouble_.isEmpty()) {
        connection->trouble_ =
            QStringLiteral("refused: %1").arg(QString::fromUtf8(mosquitto_connack_string(code)));
    }
}

void BrokerConnection::onDisconnect(mosquitto*, void* self, int code) {
    auto* connection = static_cast<BrokerConnection*>(self);
    if (connection->trouble_.isEmpty()) {
        connection->trouble_ = code == 0 ? QStringLiteral("the broker ended the connection")
                                         : connection->errorText(code);
    }
}

}  // namespace glintra::watch
