/*
 * Drives each run of the sender. start() checks the settings, binds one UDP socket to the adapter
 * address, works out every stream's destinations once and sends the first frame. tick() then asks
 * the frame maker for levels, sends them and rearms a single-shot timer for the next due frame.
 * sendFrame() encodes each stream into a reused packet and passes it to sendTo(), which writes
 * straight to the socket descriptor and counts failures. stop() halts both timers and sends the
 * stream-terminated frames, so start() calls it first to end any earlier run.
 */
#include "link/live/LiveSender.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QVariant>
#include <algorithm>
#include <set>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "link/SocketBuffers.h"
#include "link/live/MulticastGroup.h"

namespace glintra::live {

namespace {

// Room for one frame of a thousand universes (638 bytes each) queued at once.
constexpr int kSendBufferBytes = 4 * 1024 * 1024;

// The interface that holds `address`, for the multicast interface option.
QNetworkInterface interfaceOf(const QHostAddress& address) {
    // Returns the first interface with an address entry equal to `address`, or the default,
    // invalid interface when none matches; start() then leaves the multicast interface unset.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip() == address) return interface;
        }
    }
    return {};
}

}  // namespace

LiveSender::LiveSender(QObject* parent) : QObject(parent) {
    // tick() computes each wait from the frame clock, so a repeating timer's drift never enters.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &LiveSender::tick);
    discoveryTimer_.setInterval(kDiscoveryIntervalMs);
    connect(&discoveryTimer_, &QTimer::timeout, this, &LiveSender::sendDiscovery);
}

LiveSender::~LiveSender() {
    stop();
}

std::chrono::nanoseconds LiveSender::interval() const {
    // At 40 frames a second this is 25,000,000 ns; at 44 it is 22,727,272 ns, with the remainder
    // dropped. start() rejects rates outside kMinFps..kMaxFps, so the divisor is never zero.
    return std::chrono::nanoseconds(1'000'000'000LL / settings_.framesPerSecond);
}

bool LiveSender::start(const LiveSettings& settings, std::vector<LiveStream> streams,
                       FrameMaker maker) {
    // An earlier run ends here, with terminated packets on its old streams, before anything is
    // replaced.
    stop();
    error_.clear();
    if (settings.framesPerSecond < kMinFps || settings.framesPerSecond > kMaxFps) {
        error_ = QStringLiteral("the frame rate must be %1 to %2 frames a second")
                     .arg(kMinFps)
                     .arg(kMaxFps);
        return false;
    }
    if (settings.priority > e131::kMaxPriority) {
        error_ = QStringLiteral("the priority must be 0 to %1").arg(e131::kMaxPriority);
        return false;
    }
    socket_.close();
    // Lighting data is multicast and broadcast on the local network: never through a proxy.
    socket_.setProxy(QNetworkProxy::NoProxy);
    // Sending only from the adapter's address keeps every packet on that network.
    if (!socket_.bind(settings.adapter, 0, QAbstractSocket::DontShareAddress)) {
        error_ = QStringLiteral("cannot send from %1: %2")
                     .arg(settings.adapter.toString(), socket_.errorString());
        return false;
    }
    // A whole frame can queue at once, because sendTo() never waits for room.
    enlargeSendBuffer(socket_, kSendBufferBytes);
    const QNetworkInterface interface = interfaceOf(settings.adapter);
    if (interface.isValid()) socket_.setMulticastInterface(interface);
    socket_.setSocketOption(QAbstractSocket::MulticastTtlOption, settings.multicastTtl);

    settings_ = settings;
    streams_ = std::move(streams);
    maker_ = std::move(maker);
    // Sequence numbers restart at zero each run. sACN ones wrap from 255 to 0 through uint8_t
    // overflow, and Art-Net ones are stepped in sendFrame().
    sequences_.assign(streams_.size(), 0);
    destinations_.clear();
    for (const LiveStream& stream : streams_) {
        std::vector<Destination> to;
        const bool sacn = stream.protocol == kProtocolSacn;
        const quint16 port = sacn ? e131::kPort : artnet::kPort;
        // A sACN stream gets either its group or its unicast list, never both.
        if (sacn && stream.unicastTo.empty())
            to.push_back({sacnGroupOf(stream.universe).toIPv4Address(), port});
        for (const QHostAddress& a : stream.unicastTo) to.push_back({a.toIPv4Address(), port});
        destinations_.push_back(std::move(to));
    }
    // Fields shared by all streams are set once here. sendFrame() changes only the universe,
    // sequence, options and levels.
    packet_ = {};
    packet_.cid = settings_.identity.cid;
    packet_.sourceName = settings_.identity.name;
    packet_.priority = settings_.priority;
    dmx_ = {};
    frameIndex_ = 0;
    // The counters reset each run, so sendFailed fires again for the first failure of every run.
    frames_ = skipped_ = failed_ = 0;

    clock_.start();
    // Frame 0 goes out at once. It is tick() that arms the timer and makes isRunning() true.
    tick();
    const bool anySacn = std::any_of(streams_.begin(), streams_.end(), [](const LiveStream& s) {
        return s.protocol == kProtocolSacn;
    });
    if (anySacn) {
        sendDiscovery();
        discoveryTimer_.start();
    }
    return true;
}

void LiveSender::stop() {
    // A sender that is not running sends nothing. So the destructor's call after an explicit
    // stop() sends no second set of terminated packets.
    if (!timer_.isActive()) return;
    timer_.stop();
    discoveryTimer_.stop();
    // Each terminated frame carries the last levels and advances the sACN sequence. Art-Net
    // streams are left out.
    for (int i = 0; i < kTerminateRepeats; ++i) sendFrame(true);
}

void LiveSender::tick() {
    using std::chrono::nanoseconds;
    const nanoseconds due = interval() * frameIndex_;
    if (maker_) maker_(due, streams_);
    sendFrame(false);
    ++frames_;

    // The next frame still ahead of now; frames whose moment has passed are skipped.
    const nanoseconds now(clock_.nsecsElapsed());
    int64_t next = frameIndex_ + 1;
    // This is the first frame index due after now. At 40 fps, after frame 3 with now at 130 ms,
    // reachable is 130/25+1 = 6 while next is 4. Frames 4 and 5 are counted as skipped, and frame
    // 6 follows after 150 - 130 = 20 ms.
    const int64_t reachable = now.count() / interval().count() + 1;
    if (reachable > next) {
        skipped_ += static_cast<uint64_t>(reachable - next);
        next = reachable;
    }
    frameIndex_ = next;
    const nanoseconds wait = interval() * next - now;
    // The wait is rounded up to whole milliseconds so the timer never fires before the frame is
    // due; 19.2 ms becomes 20.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void LiveSender::sendFrame(bool terminated) {
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        LiveStream& stream = streams_[i];
        if (stream.protocol == kProtocolSacn) {
            packet_.universe = stream.universe;
            packet_.sequence = sequences_[i]++;
            packet_.options = terminated ? e131::kOptionStreamTerminated : 0;
            // The swap lends the stream's levels to the packet without copying them. The second
            // swap hands them back, so the maker's buffer stays with its stream.
            packet_.levels.swap(stream.levels);
            const std::vector<uint8_t> datagram = e131::encodeData(packet_);
            packet_.levels.swap(stream.levels);
            for (const Destination& to : destinations_[i]) sendTo(datagram, to);
        } else if (!terminated) {
            // Art-Net numbers 1 to 255 and keeps 0 for "not numbered".
            uint8_t& sequence = sequences_[i];
            // Starting from 0, the first Art-Net frame sends 1, and 1 follows 255.
            sequence = sequence == 255 ? 1 : static_cast<uint8_t>(sequence + 1);
            dmx_.sequence = sequence;
            dmx_.portAddress = stream.universe;
            dmx_.data.swap(stream.levels);
            const std::vector<uint8_t> datagram = artnet::encodeDmx(dmx_);
            dmx_.data.swap(stream.levels);
            for (const Destination& to : destinations_[i]) sendTo(datagram, to);
        }
    }
}

void LiveSender::sendDiscovery() {
    std::set<uint16_t> universes;
    for (const LiveStream& s : streams_) {
        if (s.protocol == kProtocolSacn) universes.insert(s.universe);
    }
    const std::vector<uint16_t> list(universes.begin(), universes.end());
    for (const auto& page :
         e131::encodeDiscovery(settings_.identity.cid, settings_.identity.name, list)) {
        // Every page goes to the discovery universe's group, even when the streams themselves are
        // unicast.
        sendTo(page, {sacnGroupOf(e131::kDiscoveryUniverse).toIPv4Address(), e131::kPort});
    }
}

void LiveSender::sendTo(const std::vector<uint8_t>& datagram, Destination to) {
    // An encoder sends nothing for a packet out of range: that is a fault of the plan, not of
    // the network, and is counted like a refused datagram. The socket's own descriptor is
    // written directly: a thousand universes forty times a second is 40,000 datagrams a
    // second, and the plain system call keeps the sender's cost that of a bare loop.
    bool sent = false;
    // An empty datagram skips the system call and goes to the failure path.
    if (!datagram.empty()) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(to.port);
        address.sin_addr.s_addr = htonl(to.address);
        const auto written =
            ::sendto(static_cast<int>(socket_.socketDescriptor()), datagram.data(), datagram.size(),
                     MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // A short write counts as a failure, just as -1 does.
        sent = written == static_cast<ssize_t>(datagram.size());
    }
    if (sent) return;
    const int error = errno;
    // Only the first failure of a run is reported; failed_ counts every one.
    if (failed_++ == 0) {
        Q_EMIT sendFailed(datagram.empty()
                              ? QStringLiteral("a packet could not be made (universe out of range)")
                              : QStringLiteral("cannot send to %1: %2")
                                    .arg(QHostAddress(to.address).toString(),
                                         QString::fromLocal8Bit(std::strerror(error))));
    }
}

}  // namespace glintra::live
