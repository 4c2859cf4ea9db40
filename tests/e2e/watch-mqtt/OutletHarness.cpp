/*
 * Runs the outside programs the watch end-to-end tests talk to and reads back what they saw.
 * Broker writes a mosquitto configuration into a per-port folder, starts the broker and polls
 * until its port accepts connections. retainedOn runs mosquitto_sub once and turns its output into
 * a topic-to-payload map. WebhookReceiver starts the receiver program, which appends one JSON line
 * per request to a log file, and parses that file on each call to requests(). Every wait goes
 * through waitUntil, so the event loop of the service under test keeps running while the harness
 * waits.
 */
#include "OutletHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace e2e {

namespace {

QString workFolder() {
    // Falls back to the system temp folder when GLINTRA_WORK_DIR is unset, and creates the folder
    // so callers can write into it at once.
    const QString folder = qEnvironmentVariable("GLINTRA_WORK_DIR", QDir::tempPath());
    QDir().mkpath(folder);
    return folder;
}

// Waits for a helper program while the service in this process goes on polling.
bool finish(QProcess& process, std::chrono::milliseconds patience) {
    // Polls instead of calling QProcess::waitForFinished, which would block the thread and stall
    // the service's timers.
    return waitUntil([&] { return process.state() == QProcess::NotRunning; }, patience);
}

bool takesConnections(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A 200 ms attempt keeps each probe short, so waitUntil can check again soon.
    return socket.waitForConnected(200);
}

}  // namespace

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with zero patience.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // Up to 50 ms of events, then a 10 ms sleep, so an idle wait does not spin the CPU.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    return true;
}

quint16 freePort() {
    QTcpServer server;
    // Port 0 lets the system choose an unused port; the server closes it again when it goes out of
    // scope on return.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

Broker::Broker(quint16 port) : port_(port) {
    // One folder per port, so brokers on different ports never share a configuration file.
    folder_ = workFolder() + QStringLiteral("/broker-%1").arg(port_);
    QDir().mkpath(folder_);
}

Broker::~Broker() {
    stop();
}

bool Broker::start() {
    const QString config = folder_ + QStringLiteral("/mosquitto.conf");
    QFile file(config);
    // Truncate lets a restart on the same port rewrite the configuration instead of appending to
    // it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // As root mosquitto would switch to its own user, who cannot read the test's folder.
    file.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n"
                              "user root\n")
                   .arg(port_)
                   .toUtf8());
    file.close();
    // Merged channels put stdout and stderr into the one stream that stop() collects into log_.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("mosquitto"), {QStringLiteral("-c"), config});
    if (!process_.waitForStarted()) return false;
    const bool up =
        waitUntil([&] { return process_.state() != QProcess::Running || takesConnections(port_); });
    // A broker that exited while being probed counts as a failure even though the wait ended.
    return up && process_.state() == QProcess::Running;
}

void Broker::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    // SIGTERM first so the broker shuts down normally; SIGKILL only if it is still running after
    // 10 seconds.
    if (!finish(process_, std::chrono::seconds(10))) process_.kill();
    process_.waitForFinished();
    // Appends rather than replaces, so after a stop and restart the log holds the output of both
    // runs.
    log_ += QString::fromUtf8(process_.readAll());
}

QString Broker::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

std::map<QString, QString> retainedOn(const Broker& broker) {
    QProcess subscriber;
    subscriber.start(
        QStringLiteral("mosquitto_sub"),
        {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
         QString::number(broker.port()), QStringLiteral("-t"), QStringLiteral("glintra/#"),
         QStringLiteral("-t"), QStringLiteral("homeassistant/#"), QStringLiteral("--retained-only"),
         QStringLiteral("-W"), QStringLiteral("1"), QStringLiteral("-F"), QStringLiteral("%t %p")});
    std::map<QString, QString> retained;
    // A subscriber that cannot start or does not end within 30 seconds yields an empty map, which
    // the callers treat as nothing retained yet.
    if (!subscriber.waitForStarted() || !finish(subscriber, std::chrono::seconds(30))) {
        return retained;
    }
    for (const QByteArray& line : subscriber.readAllStandardOutput().split('\n')) {
        // With the "%t %p" format each line is the topic, one space, then the payload. Splitting
        // at the first space keeps spaces inside the payload. Lines with no space, or one at the
        // start, such as the empty last line, are skipped.
        const qsizetype space = line.indexOf(' ');
        if (space > 0) {
            retained[QString::fromUtf8(line.left(space))] = QString::fromUtf8(line.mid(space + 1));
        }
    }
    return retained;
}

QJsonObject retainedJson(const std::map<QString, QString>& retained, const QString& topic) {
    const auto found = retained.find(topic);
    if (found == retained.end()) return {};
    // A payload that is not a JSON object also gives an empty object.
    return QJsonDocument::fromJson(found->second.toUtf8()).object();
}

WebhookReceiver::WebhookReceiver(int refuseFirst, quint16 port)
    : refuseFirst_(refuseFirst), port_(port) {
    logPath_ = workFolder() + QStringLiteral("/webhook-%1.jsonl").arg(port_);
    // Removes a log left by an earlier run on the same port, so requests() reports only this
    // receiver's requests.
    QFile::remove(logPath_);
}

WebhookReceiver::~WebhookReceiver() {
    process_.kill();
    process_.waitForFinished();
}

bool WebhookReceiver::start() {
    process_.start(QStringLiteral(GLINTRA_WEBHOOK_RECEIVER),
                   {logPath_, QString::number(port_), QString::number(refuseFirst_)});
    if (!process_.waitForStarted()) return false;
    // The receiver prints its port once it listens; the wait also ends if it exits first.
    waitUntil([&] { return process_.canReadLine() || process_.state() != QProcess::Running; });
    // Output that does not parse gives 0, which never matches the port, so start() then returns
    // false.
    return process_.readLine().trimmed().toUInt() == port_;
}

QString WebhookReceiver::url() const {
    return QStringLiteral("http://127.0.0.1:%1/glintra/events?token=secret").arg(port_);
}

std::vector<WebhookReceiver::Request> WebhookReceiver::requests() const {
    std::vector<Request> requests;
    QFile log(logPath_);
    if (!log.open(QIODevice::ReadOnly)) return requests;
    // Rereads the whole log on each call, so every call returns every request from the first one
    // on.
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // Blank or unparsable lines give an empty object and are skipped.
        if (entry.isEmpty()) continue;
        requests.push_back(
            {entry[QStringLiteral("status")].toInt(),
             entry[QStringLiteral("contentType")].toString(),
             QJsonDocument::fromJson(entry[QStringLiteral("body")].toString().toUtf8()).object()});
    }
    return requests;
}

}  // namespace e2e
