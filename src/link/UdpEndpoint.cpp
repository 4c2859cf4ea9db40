#include "link/UdpEndpoint.h"

#include <thread>

#include <QMetaObject>
#include <QNetworkDatagram>
#include <QNetworkProxy>

#include "link/SocketBuffers.h"
#include "protocol/Header.h"

namespace glintra {

namespace {

// Room for a burst of a few thousand poll replies: the kernel charges well over a kilobyte
// per queued datagram, and replies to a broadcast arrive together.
constexpr int kReceiveBufferBytes = 16 * 1024 * 1024;

// Datagrams handled in one turn of the event loop. While they keep coming (a burst of replies,
// or a host flooding the port) timers, painting and the user get their turn between batches;
// the rest are read on the next turn, in arrival order all the same.
constexpr int kDatagramsPerTurn = 64;

Ipv4 ipv4Of(const QHostAddress& address) {
    const quint32 v = address.toIPv4Address();
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

}  // namespace

UdpEndpoint::UdpEndpoint(Receiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {
    // Controllers answer on the local network, and broadcasts cannot pass a proxy: asking the
    // system's proxy configuration would only start a resolver thread and wait for it.
    socket_.setProxy(QNetworkProxy::NoProxy);
    connect(&socket_, &QUdpSocket::readyRead, this, &UdpEndpoint::readPending);
}

bool UdpEndpoint::bindTo(const QHostAddress& address) {
    socket_.close();
    if (!socket_.bind(address, kPort, QAbstractSocket::DontShareAddress)) return false;
    // Broadcast sending is on for every UDP socket Qt opens (SO_BROADCAST).
    enlargeReceiveBuffer(socket_, kReceiveBufferBytes);
    return true;
}

bool UdpEndpoint::send(const QString& ip, const std::vector<uint8_t>& datagram) {
    if (!isBound()) return false;
    const QHostAddress destination(ip);
    if (destination.isNull()) return false;
    if (const auto wait = pacer_.waitBefore(BurstPacer::Clock::now()); wait.count() > 0) {
        std::this_thread::sleep_for(wait);
    }
    const auto written =
        socket_.writeDatagram(reinterpret_cast<const char*>(datagram.data()),
                              static_cast<qint64>(datagram.size()), destination, kPort);
    return written == static_cast<qint64>(datagram.size());
}

void UdpEndpoint::readPending() {
    for (int handled = 0; handled < kDatagramsPerTurn; ++handled) {
        // Read even when nothing seems to wait: a socket whose readyRead went unanswered by a
        // read stops announcing datagrams, and a continuation below may have taken them first.
        const QNetworkDatagram datagram = socket_.receiveDatagram(kMaxDatagram);
        if (!datagram.isValid()) return;
        const QByteArray bytes = datagram.data();
        receiver_({reinterpret_cast<const uint8_t*>(bytes.constData()),
                   static_cast<std::size_t>(bytes.size())},
                  ipv4Of(datagram.senderAddress()));
    }
    if (!readScheduled_ && socket_.hasPendingDatagrams()) {
        readScheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                readScheduled_ = false;
                readPending();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace glintra
