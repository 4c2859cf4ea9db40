#include "sim/SimServer.h"

#include <sys/socket.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <iostream>

#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"
#include "protocol/Header.h"
#include "sim/LightingInput.h"
#include "sim/StateFile.h"

namespace glintra::sim {

namespace {

// Datagrams handled before the state file is written and replies go out.
constexpr int kBatch = 256;
// A firmware file larger than this is not firmware.
constexpr qsizetype kMaxTransfer = 64 * 1024 * 1024;
// With a flash rate: what the socket holds before the sender's TCP has to wait, and how often
// the next bytes are taken.
constexpr qint64 kPacedBuffer = 8 * 1024;
constexpr int kPacedReceiveWindow = 16 * 1024;
constexpr int kPaceMs = 5;
// Lighting data changes the state many times a second: the file is rewritten for it at most
// this often.
constexpr int kLightingStateGapMs = 50;
constexpr int kLightingStateMaxGapMs = 2000;

QHostAddress hostAddress(const Ipv4& ip) {
    return QHostAddress(static_cast<quint32>(ip[0]) << 24 | ip[1] << 16 | ip[2] << 8 | ip[3]);
}

// Closing with a zero linger time resets the connection, as a controller that loses power
// mid-transfer would look to the sender.
void resetConnection(QTcpSocket* socket) {
    const linger hard{1, 0};
    setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
               sizeof hard);
    socket->abort();
}

}  // namespace

struct SimServer::Transfer {
    QTcpSocket* socket = nullptr;
    std::size_t index = 0;
    QByteArray stream;
    bool finished = false;
    // When the file's first byte came (the flash starts writing then: the announcement line
    // and the pause the sender leaves after it take no flash time); with a flash rate, whether
    // the sender has closed and the timer that takes the next bytes when their time has come.
    QElapsedTimer fileClock;
    bool senderClosed = false;
    QTimer* pace = nullptr;
};

SimServer::SimServer(Fleet& fleet, ServerOptions options, QObject* parent)
    : QObject(parent), fleet_(fleet), options_(std::move(options)) {}

SimServer::~SimServer() = default;

bool SimServer::start(QString& error) {
    std::string reason;
    if (!udp_.open(kPort, reason)) {
        error = QString::fromStdString(reason);
        return false;
    }
    udpNotifier_ = new QSocketNotifier(udp_.descriptor(), QSocketNotifier::Read, this);
    connect(udpNotifier_, &QSocketNotifier::activated, this, &SimServer::readDatagrams);

    if (options_.receiveLighting) {
        lighting_ = new LightingInput(
            fleet_, [this](const std::string& line) { log(line); }, [this] { lightingChanged(); },
            this);
        if (!lighting_->start(error)) return false;
    }

    readSwitchedOff();
    for (std::size_t i = 0; i < fleet_.controllers().size(); ++i) {
        const SimController& c = fleet_.controllers()[i];
        if (isInBootloader(c.rec.Firmware) && !c.switchedOff) listenForFirmware(i);
    }
    if (options_.diagnosticsEvery > 0) {
        diagnosticsTimer_.setInterval(static_cast<int>(options_.diagnosticsEvery * 1000));
        connect(&diagnosticsTimer_, &QTimer::timeout, this, [this] {
            for (auto& out : fleet_.diagnostics(++diagnosticsRound_))
                queue_.push_back(std::move(out));
            drain();
        });
        diagnosticsTimer_.start();
    }
    writeState();
    return true;
}

// Handles what has arrived in batches. The state file is written after each batch and
// before any reply of it is sent, so a client that has its reply sees the state of everything
// it sent before; between batches the event loop serves TCP transfers and timers.
void SimServer::readDatagrams() {
    readScheduled_ = false;
    readSwitchedOff();
    UdpEndpoint::Received datagram;
    std::string error;
    bool more = true;
    for (int handled = 0; handled < kBatch; ++handled) {
        const auto result = udp_.receive(datagram, error);
        if (result == UdpEndpoint::Result::Empty) {
            more = false;
            break;
        }
        // An error in place of a datagram (a reply refused because its poller had gone) is
        // consumed by the read; the datagrams behind it are still there.
        if (result == UdpEndpoint::Result::Failed) {
            log("receive: " + error);
            continue;
        }
        apply(fleet_.handle(
            {datagram.bytes, datagram.sender, datagram.senderPort, datagram.destination}));
    }
    flushState();
    drain();
    if (more && !readScheduled_) {
        readScheduled_ = true;
        QTimer::singleShot(0, this, &SimServer::readDatagrams);
    }
}

// A test switches controllers off by writing their addresses to the file before it sends the
// datagrams they should miss; reading it before each batch makes that take effect in order.
void SimServer::readSwitchedOff() {
    if (options_.switchedOffPath.isEmpty()) return;
    QFile file(options_.switchedOffPath);
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (text == switchedOffText_) return;
    switchedOffText_ = text;

    std::vector<Ipv4> addresses;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (const auto ip = parseIpv4(line.toStdString())) {
            addresses.push_back(*ip);
        } else {
            warn("switched-off list: \"" + line.toStdString() + "\" is not an address");
        }
    }
    const auto change = fleet_.setSwitchedOff(addresses);
    stateDirty_ |= !change.off.empty() || !change.on.empty();
    for (std::size_t index : change.off) {
        stopListening(index);
        // Losing power ends a transfer midway, as a reset connection.
        for (auto& [socket, transfer] : transfers_) {
            if (transfer->index == index && !transfer->finished) finishTransfer(*transfer, true);
        }
    }
    for (std::size_t index : change.on) {
        if (isInBootloader(fleet_.controllers()[index].rec.Firmware)) listenForFirmware(index);
    }
}

void SimServer::apply(Effects effects) {
    stateDirty_ |= effects.changed;
    // A new configuration or address changes what the controller listens to.
    lightingStale_ |= effects.changed;
    for (auto& out : effects.send) queue_.push_back(std::move(out));
    for (std::size_t index : effects.intoBootloader) listenForFirmware(index);
    for (std::size_t index : effects.outOfBootloader) stopListening(index);
}

// Sends queued datagrams in bursts with a short pause between them, so that a broadcast
// poll answered by thousands of controllers does not overrun the poller's receive buffer.
void SimServer::drain() {
    if (drainScheduled_) return;
    int sent = 0;
    while (!queue_.empty()) {
        if (options_.burst > 0 && sent == options_.burst) {
            drainScheduled_ = true;
            QTimer::singleShot(options_.burstGapMs, Qt::PreciseTimer, this, [this] {
                drainScheduled_ = false;
                drain();
            });
            return;
        }
        std::string error;
        const auto result = udp_.send(queue_.front(), error);
        if (result == UdpEndpoint::Result::TryLater) {
            drainScheduled_ = true;
            QTimer::singleShot(std::max(options_.burstGapMs, 1), Qt::PreciseTimer, this, [this] {
                drainScheduled_ = false;
                drain();
            });
            return;
        }
        if (result == UdpEndpoint::Result::Failed) {
            warn("cannot send from " + addressOf(queue_.front().from) + " to " +
                 addressOf(queue_.front().to) + ": " + error);
        }
        queue_.pop_front();
        ++sent;
    }
}

void SimServer::listenForFirmware(std::size_t index) {
    if (firmwareServers_.contains(index)) return;
    const Ipv4 ip = fleet_.controllers()[index].rec.CurrentIP;
    auto* server = new QTcpServer(this);
    if (!server->listen(hostAddress(ip), kPort)) {
        warn("controller " + addressOf(ip) +
             " cannot take firmware: " + server->errorString().toStdString());
        delete server;
        return;
    }
    if (options_.flashRate > 0) {
        // Connections inherit the listening socket's receive buffer: a small window, as a
        // controller's, so the sender cannot run far ahead of the flash.
        const int size = kPacedReceiveWindow;
        setsockopt(static_cast<int>(server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size,
                   sizeof size);
    }
    connect(server, &QTcpServer::newConnection, this, [this, index] { acceptTransfer(index); });
    firmwareServers_[index] = server;
    log(addressOf(ip) + " waits for firmware on TCP port 49150");
}

void SimServer::stopListening(std::size_t index) {
    auto it = firmwareServers_.find(index);
    if (it == firmwareServers_.end()) return;
    it->second->close();
    it->second->deleteLater();
    firmwareServers_.erase(it);
}

void SimServer::acceptTransfer(std::size_t index) {
    auto it = firmwareServers_.find(index);
    if (it == firmwareServers_.end()) return;
    while (QTcpSocket* socket = it->second->nextPendingConnection()) {
        auto transfer = std::make_unique<Transfer>();
        transfer->socket = socket;
        transfer->index = index;
        Transfer* t = transfer.get();
        transfers_[socket] = std::move(transfer);
        log(addressOf(fleet_.controllers()[index].rec.CurrentIP) + " firmware connection from " +
            socket->peerAddress().toString().toStdString());

        socket->setParent(this);
        if (options_.flashRate > 0) {
            // Only a little is held here, so the sender's TCP waits for the flash as it would
            // for a real controller's small window.
            socket->setReadBufferSize(kPacedBuffer);
            t->pace = new QTimer(socket);
            t->pace->setSingleShot(true);
            connect(t->pace, &QTimer::timeout, this, [this, t] {
                if (!takeBytes(*t) && t->senderClosed) transferEnded(*t);
            });
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, t] { takeBytes(*t); });
        // A transfer ends when the sender closes (normally) or resets the connection.
        auto end = [this, t] {
            t->senderClosed = true;
            if (!takeBytes(*t)) transferEnded(*t);
        };
        connect(socket, &QTcpSocket::disconnected, this, end);
        connect(socket, &QTcpSocket::errorOccurred, this, end);
    }
}

// With a flash rate, the file bytes that may have been taken by now.
qsizetype SimServer::bytesAllowed(const Transfer& t) const {
    const auto lineLength = static_cast<qsizetype>(kFirmwareLine.size());
    if (!t.fileClock.isValid()) return lineLength;
    return lineLength +
           static_cast<qsizetype>(options_.flashRate * t.fileClock.nsecsElapsed() / 1'000'000'000);
}

// A stream the sender has closed ends once every byte it sent has been taken.
void SimServer::transferEnded(Transfer& t) {
    if (t.finished) return;
    if (t.pace && (t.socket->bytesAvailable() > 0 || t.pace->isActive())) return;
    finishTransfer(t, false);
}

bool SimServer::takeBytes(Transfer& t) {
    if (t.finished) return true;
    const auto lineLength = static_cast<qsizetype>(kFirmwareLine.size());
    const auto startFileClock = [&] {
        if (!t.fileClock.isValid() && t.stream.size() >= lineLength &&
            (t.stream.size() > lineLength || t.socket->bytesAvailable() > 0)) {
            t.fileClock.start();
        }
    };
    if (options_.flashRate <= 0) {
        t.stream += t.socket->readAll();
        startFileClock();
    } else {
        startFileClock();
        const qsizetype room = bytesAllowed(t) - t.stream.size();
        if (room > 0) t.stream += t.socket->read(room);
        startFileClock();
        if (t.socket->bytesAvailable() > 0 && !t.pace->isActive()) {
            // The next bytes are due once the flash has written what it has: a few
            // milliseconds' worth at a time.
            t.pace->start(kPaceMs);
        }
    }
    if (options_.cutTransferAfter >= 0 &&
        t.stream.size() - lineLength >= options_.cutTransferAfter) {
        t.stream.truncate(lineLength + options_.cutTransferAfter);
        finishTransfer(t, true);
        return true;
    }
    if (t.stream.size() > kMaxTransfer) {
        warn("firmware stream over 64 MiB, cut off");
        finishTransfer(t, true);
        return true;
    }
    return false;
}

void SimServer::finishTransfer(Transfer& transfer, bool cutOff) {
    if (transfer.finished) return;
    transfer.finished = true;
    QTcpSocket* socket = transfer.socket;
    QObject::disconnect(socket, nullptr, this, nullptr);
    if (cutOff) resetConnection(socket);
    const QByteArray stream = transfer.stream;
    const std::size_t index = transfer.index;
    const double fileSeconds = transfer.fileClock.isValid()
                                   ? static_cast<double>(transfer.fileClock.nsecsElapsed()) / 1e9
                                   : 0.0;
    apply(fleet_.finishTransfer(
        index,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream.constData()),
                                 static_cast<std::size_t>(stream.size())),
        cutOff, fileSeconds));
    flushState();
    socket->deleteLater();
    QTimer::singleShot(0, this, [this, socket] { transfers_.erase(socket); });
}

void SimServer::flushState() {
    if (lighting_ && lightingStale_) lighting_->refresh();
    lightingStale_ = false;
    if (!stateDirty_) return;
    if (options_.stateGapMs == 0) {
        writeState();
        return;
    }
    if (stateWriteScheduled_) return;
    stateWriteScheduled_ = true;
    QTimer::singleShot(options_.stateGapMs, this, [this] {
        stateWriteScheduled_ = false;
        if (stateDirty_) writeState();
    });
}

// A large fleet's state takes a while to write; waiting four times as long as the last write
// (up to 2 s) keeps the writing to a fifth of the time, so lighting data is still read as it
// comes.
void SimServer::lightingChanged() {
    if (lightingWriteScheduled_ || options_.statePath.isEmpty()) return;
    lightingWriteScheduled_ = true;
    const auto gap =
        std::clamp<qint64>(4 * lastWriteMs_, kLightingStateGapMs, kLightingStateMaxGapMs);
    QTimer::singleShot(static_cast<int>(gap), this, [this] {
        lightingWriteScheduled_ = false;
        writeState();
    });
}

void SimServer::writeState() {
    stateDirty_ = false;
    if (options_.statePath.isEmpty()) return;
    QElapsedTimer took;
    took.start();
    if (!writeStateFile(options_.statePath, fleet_, lighting_ ? &lighting_->receiver() : nullptr))
        warn("cannot write the state file " + options_.statePath.toStdString());
    lastWriteMs_ = took.elapsed();
}

void SimServer::log(const std::string& line) const {
    if (options_.verbose) std::cerr << "glintra-sim: " << line << std::endl;
}

void SimServer::warn(const std::string& line) const {
    std::cerr << "glintra-sim: " << line << std::endl;
}

}  // namespace glintra::sim
