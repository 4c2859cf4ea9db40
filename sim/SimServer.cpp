#include "sim/SimServer.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <iostream>

#include "model/ControllerRules.h"
#include "protocol/Header.h"
#include "sim/StateFile.h"

namespace glintra::sim {

namespace {

// Big enough for a burst of poll replies from a few thousand controllers.
constexpr int kSocketBuffer = 8 * 1024 * 1024;
// A firmware file larger than this is not firmware.
constexpr qsizetype kMaxTransfer = 64 * 1024 * 1024;

QHostAddress hostAddress(const Ipv4& ip) {
    return QHostAddress(static_cast<quint32>(ip[0]) << 24 | ip[1] << 16 | ip[2] << 8 | ip[3]);
}

Ipv4 ipv4Of(const QHostAddress& address) {
    bool ok = false;
    const quint32 v = address.toIPv4Address(&ok);
    if (!ok) return {};
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

// The kernel caps SO_RCVBUF/SO_SNDBUF at its maximum unless the caller may force them.
void enlargeBuffers(qintptr fd) {
    const int size = kSocketBuffer;
    if (setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    if (setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_SNDBUFFORCE, &size, sizeof size) != 0)
        setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

// Diagnostics go to the limited broadcast while nobody has polled.
void allowBroadcast(qintptr fd) {
    const int on = 1;
    setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
}

// Closing with a zero linger time resets the connection, as a controller that loses power
// mid-transfer would look to the sender.
void resetConnection(QTcpSocket* socket) {
    const linger hard{1, 0};
    setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
               sizeof hard);
    socket->abort();
}

enum class SendResult { Sent, TryLater, Failed };

// Sends one datagram with `from` as its source address (IP_PKTINFO's ipi_spec_dst), which a
// socket bound to 0.0.0.0 may use for any local address.
SendResult sendFrom(qintptr fd, const Outbound& out, std::string& error) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr.s_addr, out.to.data(), 4);
    to.sin_port = htons(out.port);

    iovec payload{const_cast<uint8_t*>(out.bytes.data()), out.bytes.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    std::memcpy(&info.ipi_spec_dst.s_addr, out.from.data(), 4);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);

    if (sendmsg(static_cast<int>(fd), &message, 0) >= 0) return SendResult::Sent;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return SendResult::TryLater;
    error = std::strerror(errno);
    return SendResult::Failed;
}

}  // namespace

struct SimServer::Transfer {
    QTcpSocket* socket = nullptr;
    std::size_t index = 0;
    QByteArray stream;
    bool finished = false;
};

SimServer::SimServer(Fleet& fleet, ServerOptions options, QObject* parent)
    : QObject(parent), fleet_(fleet), options_(std::move(options)) {}

SimServer::~SimServer() = default;

bool SimServer::start(QString& error) {
    udp_ = new QUdpSocket(this);
    if (!udp_->bind(QHostAddress::AnyIPv4, kPort,
                    QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        error = "cannot bind UDP port 49150: " + udp_->errorString();
        return false;
    }
    enlargeBuffers(udp_->socketDescriptor());
    allowBroadcast(udp_->socketDescriptor());
    connect(udp_, &QUdpSocket::readyRead, this, &SimServer::readDatagrams);

    for (std::size_t i = 0; i < fleet_.controllers().size(); ++i) {
        if (isInBootloader(fleet_.controllers()[i].rec.Firmware)) listenForFirmware(i);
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

void SimServer::readDatagrams() {
    while (udp_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udp_->receiveDatagram(static_cast<qint64>(kMaxDatagram));
        if (!datagram.isValid()) break;
        const QByteArray data = datagram.data();
        Incoming in;
        in.bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.constData()),
                                            static_cast<std::size_t>(data.size()));
        in.sender = ipv4Of(datagram.senderAddress());
        in.senderPort = static_cast<uint16_t>(datagram.senderPort());
        in.destination = ipv4Of(datagram.destinationAddress());
        apply(fleet_.handle(in));
    }
    drain();
}

void SimServer::apply(Effects effects) {
    if (effects.changed) writeState();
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
        const SendResult result = sendFrom(udp_->socketDescriptor(), queue_.front(), error);
        if (result == SendResult::TryLater) {
            drainScheduled_ = true;
            QTimer::singleShot(std::max(options_.burstGapMs, 1), Qt::PreciseTimer, this, [this] {
                drainScheduled_ = false;
                drain();
            });
            return;
        }
        if (result == SendResult::Failed) {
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
        connect(socket, &QTcpSocket::readyRead, this, [this, t] { takeBytes(*t); });
        // A transfer ends when the sender closes (normally) or resets the connection.
        auto end = [this, t] {
            if (!takeBytes(*t)) finishTransfer(*t, false);
        };
        connect(socket, &QTcpSocket::disconnected, this, end);
        connect(socket, &QTcpSocket::errorOccurred, this, end);
    }
}

bool SimServer::takeBytes(Transfer& t) {
    if (t.finished) return true;
    t.stream += t.socket->readAll();
    const auto lineLength = static_cast<qsizetype>(kFirmwareLine.size());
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
    apply(fleet_.finishTransfer(
        index,
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(stream.constData()),
                                 static_cast<std::size_t>(stream.size())),
        cutOff));
    socket->deleteLater();
    QTimer::singleShot(0, this, [this, socket] { transfers_.erase(socket); });
}

void SimServer::writeState() {
    if (options_.statePath.isEmpty()) return;
    if (!writeStateFile(options_.statePath, fleet_))
        warn("cannot write the state file " + options_.statePath.toStdString());
}

void SimServer::log(const std::string& line) const {
    if (options_.verbose) std::cerr << "glintra-sim: " << line << std::endl;
}

void SimServer::warn(const std::string& line) const {
    std::cerr << "glintra-sim: " << line << std::endl;
}

}  // namespace glintra::sim
