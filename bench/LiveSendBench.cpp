// live-send: the sender and the monitor under a thousand universes. One program, four roles,
// put on the private network by bench/live-send-run:
//
//   live_send_bench send ADDR N FPS SECONDS      the program's LiveSender to ADDR (sACN
//       unicast), then a bare loop sending the same packets for as long; prints the frame
//       interval's percentiles and the CPU time per frame of each, and their ratio
//   live_send_bench receive SECONDS              counts sACN data packets per source on 5568
//   live_send_bench flood ADDR N FPS SECONDS     the bare loop alone (a show computer); ADDR
//       "groups" sends each universe to its multicast group, as a console does
//   live_send_bench monitor ADAPTER N SECONDS    the program's LiveMonitor watching universes
//       1 to N (a multicast group each) while a flood arrives: the groups it joined under the
//       system's limit per socket, the universes and sources it lists and the longest pause of
//       its event loop
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "link/live/LiveMonitor.h"
#include "link/live/LiveSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

using namespace glintra;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[at];
}

void printIntervals(const char* who, const std::vector<double>& ticksMs) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < ticksMs.size(); ++i) intervals.push_back(ticksMs[i] - ticksMs[i - 1]);
    std::printf("%s: %zu frames, interval p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", who,
                ticksMs.size(), percentile(intervals, 0.5), percentile(intervals, 0.99),
                intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
}

e131::Cid cidOf(uint8_t marker) {
    e131::Cid cid{};
    cid.fill(marker);
    return cid;
}

// The baseline: the same packets (encoded the same way) sent with sendto() from a plain loop
// that sleeps to each frame's absolute deadline. `to` "groups" sends each universe to its
// multicast group. Returns the CPU seconds it took.
double bareLoop(const char* to, int universes, int fps, int seconds, uint8_t marker,
                std::vector<double>* ticksMs, uint64_t* sent) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    int bytes = 4 * 1024 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &bytes, sizeof bytes);
    const bool groups = std::strcmp(to, "groups") == 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(e131::kPort);
    if (!groups) inet_pton(AF_INET, to, &address.sin_addr);
    e131::DataPacket packet;
    packet.cid = cidOf(marker);
    packet.sourceName = "bare loop";
    packet.levels.assign(512, 0);
    std::vector<uint8_t> sequences(static_cast<std::size_t>(universes), 0);
    const int64_t interval = 1'000'000'000LL / fps;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const double cpuBefore = cpuSeconds();
    const int64_t frames = static_cast<int64_t>(fps) * seconds;
    for (int64_t n = 0; n < frames; ++n) {
        const int64_t due = static_cast<int64_t>(start.tv_sec) * 1'000'000'000LL + start.tv_nsec +
                            n * interval;
        timespec wake{static_cast<time_t>(due / 1'000'000'000LL), static_cast<long>(due % 1'000'000'000LL)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (ticksMs) ticksMs->push_back(static_cast<double>(now.tv_sec - start.tv_sec) * 1e3 +
                                        static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e6);
        std::fill(packet.levels.begin(), packet.levels.end(), static_cast<uint8_t>(n));
        for (int u = 0; u < universes; ++u) {
            packet.universe = static_cast<uint16_t>(u + 1);
            packet.sequence = sequences[static_cast<std::size_t>(u)]++;
            if (groups) {
                const auto group = e131::multicastGroup(packet.universe);
                std::memcpy(&address.sin_addr, group.data(), group.size());
            }
            const auto datagram = e131::encodeData(packet);
            if (::sendto(fd, datagram.data(), datagram.size(), 0,
                         reinterpret_cast<const sockaddr*>(&address), sizeof address) > 0) {
                ++*sent;
            }
        }
    }
    const double cpu = cpuSeconds() - cpuBefore;
    ::close(fd);
    return cpu;
}

int send(const char* to, int universes, int fps, int seconds) {
    std::vector<live::LiveStream> streams(static_cast<std::size_t>(universes));
    for (int u = 0; u < universes; ++u) {
        streams[static_cast<std::size_t>(u)].universe = static_cast<uint16_t>(u + 1);
        streams[static_cast<std::size_t>(u)].unicastTo = {QHostAddress(QString::fromLatin1(to))};
        streams[static_cast<std::size_t>(u)].levels.assign(512, 0);
    }
    std::vector<double> ticks;
    QElapsedTimer clock;
    uint64_t frame = 0;
    live::LiveSettings settings;
    settings.framesPerSecond = fps;
    settings.identity = {cidOf(0x11), "live sender"};
    // The adapter: the address the route to the receiver leaves from.
    {
        const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(e131::kPort);
        inet_pton(AF_INET, to, &address.sin_addr);
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
        settings.adapter = QHostAddress(QString::fromLatin1(text));
        ::close(probe);
    }
    live::LiveSender sender;
    clock.start();
    const double cpuBefore = cpuSeconds();
    sender.start(settings, std::move(streams),
                 [&](std::chrono::nanoseconds, std::vector<live::LiveStream>& s) {
                     ticks.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                     ++frame;
                     for (live::LiveStream& stream : s) {
                         std::fill(stream.levels.begin(), stream.levels.end(),
                                   static_cast<uint8_t>(frame));
                     }
                 });
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    const double liveCpu = cpuSeconds() - cpuBefore;
    sender.stop();
    const uint64_t liveFrames = sender.framesSent();
    printIntervals("live sender", ticks);
    std::printf("live sender: sent %llu packets (%llu refused), %llu frames skipped\n",
                static_cast<unsigned long long>(liveFrames * static_cast<uint64_t>(universes)),
                static_cast<unsigned long long>(sender.datagramsFailed()),
                static_cast<unsigned long long>(sender.framesSkipped()));

    std::vector<double> bareTicks;
    uint64_t bareSent = 0;
    const double bareCpu = bareLoop(to, universes, fps, seconds, 0x22, &bareTicks, &bareSent);
    printIntervals("bare loop", bareTicks);
    std::printf("bare loop: sent %llu packets\n", static_cast<unsigned long long>(bareSent));
    const double livePerFrame = liveCpu / static_cast<double>(std::max<uint64_t>(liveFrames, 1));
    const double barePerFrame = bareCpu / static_cast<double>(std::max<std::size_t>(bareTicks.size(), 1));
    std::printf("CPU per frame: live %.3f ms, bare %.3f ms, ratio %.2f (target <= 1.3)\n",
                livePerFrame * 1e3, barePerFrame * 1e3, livePerFrame / barePerFrame);
    return 0;
}

int receive(int seconds) {
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::AnyIPv4, e131::kPort)) return 1;
    int bytes = 32 * 1024 * 1024;
    setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes,
               sizeof bytes);
    std::map<uint8_t, uint64_t> perSource;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000LL) {
        if (!socket.waitForReadyRead(100)) continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram(2048);
            const QByteArray data = d.data();
            const auto packet = e131::decodeData(
                {reinterpret_cast<const uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())});
            if (packet && (packet->options & e131::kOptionStreamTerminated) == 0) ++perSource[packet->cid[0]];
        }
    }
    std::printf("receiver: live sender %llu packets, bare loop %llu packets\n",
                static_cast<unsigned long long>(perSource[0x11]),
                static_cast<unsigned long long>(perSource[0x22]));
    return 0;
}

// The most multicast groups one socket may join here (net.ipv4.igmp_max_memberships of this
// network namespace), or -1 when it cannot be read.
int groupsPerSocket() {
    QFile limit(QStringLiteral("/proc/sys/net/ipv4/igmp_max_memberships"));
    if (!limit.open(QIODevice::ReadOnly)) return -1;
    return limit.readAll().trimmed().toInt();
}

int monitor(const char* adapter, int universes, int seconds) {
    live::LiveMonitor monitor;
    AdapterEntry entry{QString::fromLatin1(adapter), {}};
    std::vector<uint16_t> watched;
    for (int u = 1; u <= universes; ++u) watched.push_back(static_cast<uint16_t>(u));
    if (!monitor.start(entry, {}, watched)) {
        std::fprintf(stderr, "monitor: %s\n", qPrintable(monitor.error()));
        return 1;
    }
    const int limit = groupsPerSocket();
    std::printf(
        "monitor: joined %d of %d multicast groups (universes and discovery), %d a "
        "socket (net.ipv4.igmp_max_memberships), so %d socket(s)\n",
        monitor.groupsJoined(), monitor.groupsWanted(), limit,
        limit > 0 ? (monitor.groupsJoined() + limit - 1) / limit : 0);
    if (!monitor.joinProblem().isEmpty()) {
        std::printf("monitor: %s\n", qPrintable(monitor.joinProblem()));
    }
    // A timer due every 5 ms: how late it fires is how long the event loop was held up.
    QElapsedTimer clock;
    clock.start();
    double last = 0, longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // The first second is the flood starting; it counts like the rest.
        if (last > 0) longest = std::max(longest, now - last - 5.0);
        last = now;
    });
    probe.start(5);
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    const auto listed = monitor.universes();
    double slowest = 1e9;
    std::size_t sources = 0;
    for (const auto& u : listed) {
        sources += u.sources.size();
        for (const auto& s : u.sources) slowest = std::min(slowest, s.framesPerSecond);
    }
    std::printf("monitor: %zu universes (%d sent), %zu sources, slowest %.1f frames/s, longest "
                "event-loop pause %.1f ms (target < 50 ms)\n",
                listed.size(), universes, sources, listed.empty() ? 0.0 : slowest, longest);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() == 6 && a[1] == "send") {
        return send(argv[2], a[3].toInt(), a[4].toInt(), a[5].toInt());
    }
    if (a.size() == 3 && a[1] == "receive") return receive(a[2].toInt());
    if (a.size() == 6 && a[1] == "flood") {
        uint64_t sent = 0;
        bareLoop(argv[2], a[3].toInt(), a[4].toInt(), a[5].toInt(), 0x33, nullptr, &sent);
        std::printf("flood: sent %llu packets\n", static_cast<unsigned long long>(sent));
        return 0;
    }
    if (a.size() == 5 && a[1] == "monitor") return monitor(argv[2], a[3].toInt(), a[4].toInt());
    std::fprintf(stderr,
                 "usage: live_send_bench send ADDR N FPS SECONDS | receive SECONDS | flood ADDR N "
                 "FPS SECONDS | monitor ADAPTER N SECONDS\n");
    return 2;
}
