#include "link/live/LiveMonitor.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <QMetaObject>
#include <QNetworkProxy>
#include <QPointer>
#include <QStringList>
#include <algorithm>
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

// Every sACN socket receives only the groups it joined itself. Linux otherwise hands a socket
// bound to the wildcard the groups of every socket on the machine, so each datagram would be
// taken once per socket.
void receiveOnlyOwnGroups(QUdpSocket& socket) {
#ifdef IP_MULTICAST_ALL
    const int off = 0;
    setsockopt(static_cast<int>(socket.socketDescriptor()), IPPROTO_IP, IP_MULTICAST_ALL, &off,
               sizeof off);
#endif
}

// "7, 9-12, 30": universes in ascending order, runs written as ranges.
QString universeList(const std::vector<uint16_t>& universes) {
    std::vector<uint16_t> sorted(universes);
    std::sort(sorted.begin(), sorted.end());
    QStringList parts;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i;
        while (end + 1 < sorted.size() && sorted[end + 1] == sorted[end] + 1) ++end;
        parts << (end == i ? QString::number(sorted[i])
                           : QStringLiteral("%1-%2").arg(sorted[i]).arg(sorted[end]));
        i = end + 1;
    }
    return parts.join(QStringLiteral(", "));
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
    receiveOnlyOwnGroups(sacn_);
    table_ = {};
    table_.setPatch(patch);
    levels_.clear();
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

QUdpSocket* LiveMonitor::addSacnSocket() {
    auto socket = std::make_unique<QUdpSocket>();
    const QString kept = error_;
    const bool opened = openSocket(*socket, e131::kPort);
    error_ = kept;
    if (!opened) return nullptr;
    receiveOnlyOwnGroups(*socket);
    QUdpSocket* raw = socket.get();
    connect(raw, &QUdpSocket::readyRead, this, [this, raw] { readPending(*raw, true); });
    moreSacn_.push_back(std::move(socket));
    return raw;
}

bool LiveMonitor::join(QUdpSocket& socket, uint16_t universe, int& error) {
    errno = 0;
    if (socket.joinMulticastGroup(sacnGroupOf(universe), interface_)) return true;
    error = errno;
    return false;
}

void LiveMonitor::joinGroups(const std::vector<uint16_t>& universes) {
    std::vector<uint16_t> distinct;
    std::set<uint16_t> seen;
    for (uint16_t universe : universes) {
        if (seen.insert(universe).second) distinct.push_back(universe);
    }
    groupsWanted_ = static_cast<int>(distinct.size());
    groupsJoined_ = 0;
    joinProblem_.clear();
    QUdpSocket* current = &sacn_;
    bool moreSocketsHelp = true;
    std::vector<uint16_t> refused;
    QString reason;
    for (uint16_t universe : distinct) {
        int error = 0;
        bool joined = join(*current, universe, error);
        // The socket holds as many groups as the system lets one socket join: a new socket
        // takes the next ones. When a new socket cannot join even one, the system's limit is
        // not the socket's, and more sockets would not help.
        if (!joined && error == ENOBUFS && moreSocketsHelp) {
            if (QUdpSocket* next = addSacnSocket()) {
                current = next;
                joined = join(*current, universe, error);
                if (!joined) moreSocketsHelp = false;
            }
        }
        if (joined) {
            ++groupsJoined_;
            continue;
        }
        refused.push_back(universe);
        if (reason.isEmpty()) {
            reason =
                error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : current->errorString();
        }
    }
    if (!refused.empty()) {
        joinProblem_ = QStringLiteral(
                           "%1 sACN universe(s) not watched, the system refused to join their "
                           "multicast groups (%2): %3")
                           .arg(refused.size())
                           .arg(reason, universeList(refused));
    }
}

void LiveMonitor::stop() {
    expiryTimer_.stop();
    pollTimer_.stop();
    sacn_.close();
    moreSacn_.clear();
    artnet_.close();
    readScheduled_.clear();
}

std::vector<LiveNode> LiveMonitor::nodes() const {
    std::vector<LiveNode> list;
    for (const auto& [address, node] : nodes_) list.push_back(node);
    return list;
}

void LiveMonitor::readPending(QUdpSocket& socket, bool sacn) {
    // A broadcast reaches every socket bound to the port: the first sACN socket takes it.
    const bool first = &socket == &sacn_ || &socket == &artnet_;
    const QHostAddress directedBroadcast = broadcastOf(adapter_);
    for (int handled = 0; handled < kDatagramsPerTurn; ++handled) {
        const QNetworkDatagram datagram = socket.receiveDatagram(kLargestDatagram);
        if (!datagram.isValid()) return;
        if (!first && (datagram.destinationAddress() == QHostAddress(QHostAddress::Broadcast) ||
                       datagram.destinationAddress() == directedBroadcast)) {
            continue;
        }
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
    if (socket.hasPendingDatagrams() && readScheduled_.insert(&socket).second) {
        // A socket of the monitor's may be gone by then (stop() closes the ones it added).
        QMetaObject::invokeMethod(
            this,
            [this, guarded = QPointer<QUdpSocket>(&socket), sacn] {
                if (!guarded) return;
                readScheduled_.erase(guarded.data());
                readPending(*guarded, sacn);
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
        take(frame, packet->levels);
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
        take(frame, dmx->data);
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

void LiveMonitor::take(const live::Sighting& frame, std::span<const uint8_t> levels) {
    levels_.take(frame, levels, nowMs());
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
