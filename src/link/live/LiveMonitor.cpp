#include "link/live/LiveMonitor.h"

#include <QMetaObject>
#include <QNetworkProxy>
#include <cerrno>
#include <cstring>
#include <span>

#include "link/SocketBuffers.h"
#include "link/live/MulticastGroup.h"

namespace glintra::live {

namespace {

// A thousand universes at 40 frames a second arrive as 40,000 datagrams a second.
constexpr int kReceiveBufferBytes = 16 * 1024 * 1024;
// Datagrams handled in one turn of the event loop before timers and the user get theirs.
constexpr int kDatagramsPerTurn = 64;
constexpr int kLargestDatagram = 2048;

std::span<const uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

QString fromNul(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The directed broadcast of the adapter's network, or the limited broadcast without a mask.
QHostAddress broadcastOf(const AdapterEntry& adapter) {
    const QHostAddress address(adapter.address);
    const QHostAddress mask(adapter.mask);
    if (mask.isNull() || mask.protocol() != QAbstractSocket::IPv4Protocol) {
        return QHostAddress::Broadcast;
    }
    return QHostAddress(address.toIPv4Address() | ~mask.toIPv4Address());
}

}  // namespace

LiveMonitor::LiveMonitor(QObject* parent) : QObject(parent) {
    connect(&sacn_, &QUdpSocket::readyRead, this, [this] { readPending(sacn_, true); });
    connect(&artnet_, &QUdpSocket::readyRead, this, [this] { readPending(artnet_, false); });
    expiryTimer_.setInterval(kExpiryCheckMs);
    connect(&expiryTimer_, &QTimer::timeout, this, &LiveMonitor::expire);
    pollTimer_.setInterval(kPollIntervalMs);
    connect(&pollTimer_, &QTimer::timeout, this, &LiveMonitor::poll);
}

bool LiveMonitor::openSocket(QUdpSocket& socket, quint16 port) {
    socket.close();
    // Lighting data is multicast and broadcast on the local network: never through a proxy.
    socket.setProxy(QNetworkProxy::NoProxy);
    if (!socket.bind(QHostAddress::AnyIPv4, port,
                     QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        error_ = QStringLiteral("cannot listen on port %1: %2").arg(port).arg(socket.errorString());
        return false;
    }
    enlargeReceiveBuffer(socket, kReceiveBufferBytes);
    return true;
}

bool LiveMonitor::start(const AdapterEntry& adapter, const std::set<live::UniverseKey>& patch,
                        const std::vector<uint16_t>& extraUniverses) {
    stop();
    error_.clear();
    adapter_ = adapter;
    interface_ = {};
    const QHostAddress own(adapter.address);
    for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
            if (entry.ip() == own) interface_ = candidate;
        }
    }
    if (!interface_.isValid()) {
        error_ = QStringLiteral("%1 is not an address of this machine").arg(adapter.address);
        return false;
    }
    interfaceIndex_ = interface_.index();
    if (!openSocket(sacn_, e131::kPort) || !openSocket(artnet_, artnet::kPort)) {
        sacn_.close();
        return false;
    }
    table_ = {};
    table_.setPatch(patch);
    nodes_.clear();
    discovered_.clear();
    refused_ = 0;
    clock_.start();

    std::vector<uint16_t> wanted{e131::kDiscoveryUniverse};
    for (uint16_t u : extraUniverses) wanted.push_back(u);
    for (const live::UniverseKey& key : patch) {
        if (key.protocol == kProtocolSacn) wanted.push_back(key.universe);
    }
    joinGroups(wanted);
    expiryTimer_.start();
    pollTimer_.start();
    poll();
    return true;
}

void LiveMonitor::joinGroups(const std::vector<uint16_t>& universes) {
    std::set<uint16_t> joined;
    groupsWanted_ = 0;
    groupsJoined_ = 0;
    joinProblem_.clear();
    std::set<uint16_t> distinct(universes.begin(), universes.end());
    groupsWanted_ = static_cast<int>(distinct.size());
    for (uint16_t universe : universes) {
        if (!joined.insert(universe).second) continue;
        if (!joinProblem_.isEmpty()) continue;
        errno = 0;
        if (sacn_.joinMulticastGroup(sacnGroupOf(universe), interface_)) {
            ++groupsJoined_;
        } else {
            const int error = errno;
            // The system's limit on groups per socket (net.ipv4.igmp_max_memberships on
            // Linux): the rest would be refused too.
            joinProblem_ = QStringLiteral(
                               "joined %1 of %2 multicast groups: the system refused universe "
                               "%3 (%4); raise net.ipv4.igmp_max_memberships or watch fewer "
                               "universes")
                               .arg(groupsJoined_)
                               .arg(groupsWanted_)
                               .arg(universe)
                               .arg(error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                               : sacn_.errorString());
        }
    }
}

void LiveMonitor::stop() {
    expiryTimer_.stop();
    pollTimer_.stop();
    sacn_.close();
    artnet_.close();
}

std::vector<LiveNode> LiveMonitor::nodes() const {
    std::vector<LiveNode> list;
    for (const auto& [address, node] : nodes_) list.push_back(node);
    return list;
}

void LiveMonitor::readPending(QUdpSocket& socket, bool sacn) {
    for (int handled = 0; handled < kDatagramsPerTurn; ++handled) {
        const QNetworkDatagram datagram = socket.receiveDatagram(kLargestDatagram);
        if (!datagram.isValid()) return;
        // Only what reached the chosen adapter's network counts, and what a program on this
        // machine sends to the adapter's own address (it comes in through loopback).
        if (datagram.interfaceIndex() != 0 &&
            datagram.interfaceIndex() != static_cast<uint>(interfaceIndex_) &&
            datagram.destinationAddress() != QHostAddress(adapter_.address)) {
            continue;
        }
        if (sacn) {
            takeSacn(datagram);
        } else {
            takeArtNet(datagram);
        }
    }
    bool& scheduled = sacn ? sacnReadScheduled_ : artnetReadScheduled_;
    if (!scheduled && socket.hasPendingDatagrams()) {
        scheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this, &socket, sacn] {
                (sacn ? sacnReadScheduled_ : artnetReadScheduled_) = false;
                readPending(socket, sacn);
            },
            Qt::QueuedConnection);
    }
}

void LiveMonitor::takeSacn(const QNetworkDatagram& datagram) {
    const QByteArray data = datagram.data();
    const auto bytes = bytesOf(data);
    if (const auto packet = e131::decodeData(bytes)) {
        // Only start code 0 carries levels; other start codes are not frames.
        if (packet->startCode != 0) return;
        live::Sighting frame;
        frame.key = {kProtocolSacn, packet->universe};
        frame.address = datagram.senderAddress().toIPv4Address();
        frame.cid = packet->cid;
        frame.sourceName = packet->sourceName;
        frame.priority = packet->priority;
        frame.sequence = packet->sequence;
        frame.terminated = (packet->options & e131::kOptionStreamTerminated) != 0;
        take(frame);
        return;
    }
    if (const auto page = e131::decodeDiscovery(bytes)) {
        auto& [name, universes] = discovered_[page->cid];
        name = page->sourceName;
        universes.insert(page->universes.begin(), page->universes.end());
        return;
    }
    ++refused_;
}

void LiveMonitor::takeArtNet(const QNetworkDatagram& datagram) {
    const QByteArray data = datagram.data();
    const auto bytes = bytesOf(data);
    if (const auto dmx = artnet::decodeDmx(bytes)) {
        live::Sighting frame;
        frame.key = {kProtocolArtNet, dmx->portAddress};
        frame.address = datagram.senderAddress().toIPv4Address();
        frame.sequence = dmx->sequence;
        take(frame);
        return;
    }
    if (const auto reply = artnet::decodePollReply(bytes)) {
        const QString address = datagram.senderAddress().toString();
        LiveNode& node = nodes_[address];
        const bool isNew = node.address.isEmpty();
        node.address = address;
        node.shortName = fromNul(reply->shortName);
        node.longName = fromNul(reply->longName);
        node.outputs = reply->outputPortAddresses();
        node.lastSeenMs = nowMs();
        if (isNew) Q_EMIT nodeFound(node);
        return;
    }
    // Our own polls come back to us; they are neither data nor a fault.
    if (artnet::isPoll(bytes)) return;
    ++refused_;
}

void LiveMonitor::take(const live::Sighting& frame) {
    const bool conflictBefore = table_.conflictsSeen().count(frame.key) != 0;
    const std::optional<live::SourceState> before =
        frame.terminated ? table_.find(frame) : std::nullopt;
    switch (table_.take(frame, nowMs())) {
        case live::Taken::NewSource:
            if (const auto now = table_.find(frame)) Q_EMIT sourceAppeared(frame.key, *now);
            break;
        case live::Taken::Ended:
            if (before) Q_EMIT sourceGone(frame.key, *before, true);
            break;
        default:
            break;
    }
    if (!conflictBefore && table_.conflictsSeen().count(frame.key) != 0) {
        Q_EMIT conflictStarted(frame.key);
    }
}

void LiveMonitor::expire() {
    for (const auto& gone : table_.expire(nowMs())) Q_EMIT sourceGone(gone.key, gone.source, false);
}

void LiveMonitor::poll() {
    const std::vector<uint8_t> datagram = artnet::encodePoll();
    artnet_.writeDatagram(reinterpret_cast<const char*>(datagram.data()),
                          static_cast<qint64>(datagram.size()), broadcastOf(adapter_),
                          artnet::kPort);
}

}  // namespace glintra::live
