// Simulated controllers taking sACN and Art-Net (glintra-sim --receive-lighting with
// fleets/lighting.json). A tiny sender here writes the packets byte by byte from their
// layouts, so neither the program's encoders nor the simulator's own source are involved.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <array>
#include <csignal>
#include <cstring>
#include <map>
#include <stdexcept>

#include "LightingState.h"
#include "SimClient.h"

namespace e2e {
namespace {

constexpr uint16_t kSacnPort = 5568;
constexpr uint16_t kArtNetPort = 6454;

const std::string kSimpleRgb = "10.77.0.31";     // sACN, simple, 3 × 200 pixels, grouping 1/2/1
const std::string kPerOutputRgbw = "10.77.0.32";  // sACN, table, 4 colours
const std::string kArtNet = "10.77.0.33";         // Art-Net, table, 3 colours
const std::string kBnm = "10.77.0.34";            // BNM: takes neither
const std::string kLegacyRgbw = "10.77.0.35";     // legacy, simple from universe 20, 4 colours
const std::string kSources = "10.77.0.36";        // sACN, universes 30, 31 and 32
const std::string kManyUniverses = "10.77.0.37";  // sACN, universes 100 to 115
const std::string kSubnetBroadcast = "10.77.0.255";

using Cid = std::array<uint8_t, 16>;

Cid cid(uint8_t last) {
    return {0xc1, 0xd0, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x80, 0x00, 0, 0, 0, 0, 0, last};
}

void u16(Bytes& p, unsigned value) {
    p.push_back(static_cast<uint8_t>(value >> 8));
    p.push_back(static_cast<uint8_t>(value & 0xFF));
}

// An E1.31 data packet, field by field.
Bytes sacn(const Cid& source, const std::string& name, uint8_t priority, uint8_t sequence,
           uint8_t options, uint16_t universe, const Bytes& data) {
    const unsigned n = static_cast<unsigned>(data.size());
    Bytes p;
    u16(p, 0x0010);                         // 0: preamble size
    u16(p, 0x0000);                         // 2: post-amble size
    for (char c : std::string("ASC-E1.17")) p.push_back(static_cast<uint8_t>(c));
    p.insert(p.end(), 3, 0);                // 4: ACN packet identifier, 12 bytes
    u16(p, 0x7000 | (110 + n));             // 16: root flags and length (to the end)
    u16(p, 0x0000);
    u16(p, 0x0004);                         // 18: root vector: E1.31 data
    p.insert(p.end(), source.begin(), source.end());  // 22: CID
    u16(p, 0x7000 | (88 + n));              // 38: framing flags and length
    u16(p, 0x0000);
    u16(p, 0x0002);                         // 40: framing vector: data packet
    Bytes sourceName(64, 0);                // 44: source name, 64 bytes, zero-padded
    std::memcpy(sourceName.data(), name.data(), std::min<std::size_t>(name.size(), 63));
    p.insert(p.end(), sourceName.begin(), sourceName.end());
    p.push_back(priority);                  // 108: priority
    u16(p, 0);                              // 109: synchronization address
    p.push_back(sequence);                  // 111: sequence number
    p.push_back(options);                   // 112: options (0x40 stream terminated)
    u16(p, universe);                       // 113: universe
    u16(p, 0x7000 | (11 + n));              // 115: DMP flags and length
    p.push_back(0x02);                      // 117: DMP vector: set property
    p.push_back(0xa1);                      // 118: address and data type
    u16(p, 0x0000);                         // 119: first property address
    u16(p, 0x0001);                         // 121: address increment
    u16(p, n + 1);                          // 123: property value count (start code + slots)
    p.push_back(0x00);                      // 125: start code
    p.insert(p.end(), data.begin(), data.end());  // 126: slots
    return p;
}

// An Art-Net ArtDmx packet, field by field.
Bytes artDmx(uint16_t portAddress, uint8_t sequence, const Bytes& data) {
    Bytes p;
    for (char c : std::string("Art-Net")) p.push_back(static_cast<uint8_t>(c));
    p.push_back(0);                                         // 0: ID, 8 bytes
    p.push_back(0x00);                                      // 8: opcode 0x5000, low byte first
    p.push_back(0x50);
    u16(p, 14);                                             // 10: protocol version
    p.push_back(sequence);                                  // 12: sequence
    p.push_back(0);                                         // 13: physical
    p.push_back(static_cast<uint8_t>(portAddress & 0xFF));  // 14: SubUni
    p.push_back(static_cast<uint8_t>(portAddress >> 8));    // 15: Net
    u16(p, static_cast<unsigned>(data.size()));             // 16: length, high byte first
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

// Slot values that differ from slot to slot and from universe to universe.
Bytes levels(uint16_t universe, std::size_t count, uint8_t salt = 0) {
    Bytes b(count);
    for (std::size_t i = 0; i < count; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + universe * 13 + salt + 1);
    return b;
}

Bytes slice(const Bytes& b, std::size_t from, std::size_t count) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + count));
}

Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string group(uint16_t universe) {
    return "239.255." + std::to_string(universe >> 8) + "." + std::to_string(universe & 0xFF);
}

// A bare UDP sender on the client's address: multicast leaves by that address's interface.
class Sender {
  public:
    Sender() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd_ < 0) throw std::runtime_error("socket");
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        in_addr local{};
        inet_pton(AF_INET, env("GLINTRA_CLIENT_ADDR").c_str(), &local);
        setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr = local;
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("bind");
    }
    ~Sender() { close(fd_); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void send(const Bytes& bytes, const std::string& to, uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, to.c_str(), &a.sin_addr);
        if (sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a),
                   sizeof a) < 0)
            throw std::runtime_error("send to " + to);
    }

  private:
    int fd_ = -1;
};

QJsonObject sourceWith(const QJsonArray& sources, const Cid& id) {
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[0],
                  id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11],
                  id[12], id[13], id[14], id[15]);
    for (const auto& s : sources) {
        if (s.toObject()["cid"].toString() == QString::fromLatin1(text)) return s.toObject();
    }
    return {};
}

TEST(LightingOnTheWire, SacnMulticastFillsASimpleThreeColourLayoutWithGrouping) {
    Sender sender;
    const Cid console = cid(1);
    std::array<Bytes, 5> u{};
    for (uint16_t universe = 1; universe <= 4; ++universe) {
        u[universe] = levels(universe, 510);
        sender.send(sacn(console, "Console", 100, 1, 0, universe, u[universe]), group(universe),
                    kSacnPort);
    }
    // Output 1 at 1/1: 200 pixels run 90 channels into universe 2. Output 2 starts at the next
    // pixel (2/91) with 100 groups of 2. Output 3 starts 200 pixels later, at 3/181.
    EXPECT_EQ(waitForSlots(kSimpleRgb, 1, join(u[1], slice(u[2], 0, 90))),
              join(u[1], slice(u[2], 0, 90)));
    EXPECT_EQ(waitForSlots(kSimpleRgb, 2, slice(u[2], 90, 300)), slice(u[2], 90, 300));
    EXPECT_EQ(waitForSlots(kSimpleRgb, 3, join(slice(u[3], 180, 330), slice(u[4], 0, 270))),
              join(slice(u[3], 180, 330), slice(u[4], 0, 270)));

    const QJsonObject state = stateOf(kSimpleRgb);
    const QJsonObject lighting = state["lighting"].toObject();
    EXPECT_EQ(lighting["protocol"].toString(), "sACN");
    EXPECT_EQ(lighting["layout"].toString(), "simple");
    const QJsonObject source = sourceWith(universeState(state, 2)["sources"].toArray(), console);
    EXPECT_EQ(source["name"].toString(), "Console");
    EXPECT_EQ(source["priority"].toInt(), 100);
    EXPECT_EQ(source["address"].toString().toStdString(), env("GLINTRA_CLIENT_ADDR"));

    // A BNM controller with universe 1 in its settings takes neither protocol.
    const QJsonObject bnm = stateOf(kBnm)["lighting"].toObject();
    EXPECT_EQ(bnm["protocol"].toString(), "none");
    EXPECT_TRUE(bnm["outputs"].toArray().isEmpty());
}

TEST(LightingOnTheWire, LegacySimpleFourColourRunsIntoTheNextUniverse) {
    Sender sender;
    const Bytes u20 = levels(20, 512), u21 = levels(21, 512);
    sender.send(sacn(cid(2), "Console", 100, 1, 0, 20, u20), group(20), kSacnPort);
    sender.send(sacn(cid(2), "Console", 100, 1, 0, 21, u21), group(21), kSacnPort);
    // 100 pixels of 4 channels: output 1 at 20/1, output 2 at 20/401 running into universe 21.
    EXPECT_EQ(waitForSlots(kLegacyRgbw, 1, slice(u20, 0, 400)), slice(u20, 0, 400));
    EXPECT_EQ(waitForSlots(kLegacyRgbw, 2, join(slice(u20, 400, 112), slice(u21, 0, 288))),
              join(slice(u20, 400, 112), slice(u21, 0, 288)));
}

TEST(LightingOnTheWire, SacnUnicastReachesOnlyTheControllerAddressed) {
    Sender sender;
    // Universe 10 sent to another controller's address does not reach this one.
    sender.send(sacn(cid(3), "Elsewhere", 100, 1, 0, 10, levels(10, 512, 99)), kSimpleRgb,
                kSacnPort);
    // A frame of 440 slots: both outputs of the per-output table fit in it.
    const Bytes u10 = levels(10, 440);
    sender.send(sacn(cid(3), "Console", 100, 2, 0, 10, u10), kPerOutputRgbw, kSacnPort);
    EXPECT_EQ(waitForSlots(kPerOutputRgbw, 1, slice(u10, 0, 400)), slice(u10, 0, 400));
    // Output 2: 50 pixels in groups of 5 are 10 groups of 4 channels, from channel 401.
    EXPECT_EQ(waitForSlots(kPerOutputRgbw, 2, slice(u10, 400, 40)), slice(u10, 400, 40));
    const QJsonObject lighting = stateOf(kPerOutputRgbw)["lighting"].toObject();
    EXPECT_EQ(lighting["layout"].toString(), "per-output");
    EXPECT_TRUE(lighting["fourColour"].toBool());
    EXPECT_EQ(sourcesOf(kPerOutputRgbw, 10).size(), 1);
}

TEST(LightingOnTheWire, ArtNetUnicastAndBroadcastFillAnArtNetController) {
    Sender sender;
    // sACN to the Art-Net controller is not for it.
    sender.send(sacn(cid(4), "Console", 100, 1, 0, 5, levels(5, 30, 50)), kArtNet, kSacnPort);
    const Bytes u5 = levels(5, 30), u6 = levels(6, 510), u7 = levels(7, 30);
    sender.send(artDmx(5, 1, u5), kArtNet, kArtNetPort);
    sender.send(artDmx(6, 1, u6), kSubnetBroadcast, kArtNetPort);
    sender.send(artDmx(7, 1, u7), "255.255.255.255", kArtNetPort);
    EXPECT_EQ(waitForSlots(kArtNet, 1, u5), u5);
    EXPECT_EQ(waitForSlots(kArtNet, 2, join(u6, u7)), join(u6, u7));
    const QJsonArray sources = sourcesOf(kArtNet, 6);
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].toObject()["address"].toString().toStdString(),
              env("GLINTRA_CLIENT_ADDR"));
    EXPECT_FALSE(sources[0].toObject().contains("cid"));
    // Art-Net is not taken by sACN controllers, even on their universe. Datagrams are taken
    // in order, so once the next one has arrived, this one has been seen.
    sender.send(artDmx(10, 1, levels(10, 512, 77)), kPerOutputRgbw, kArtNetPort);
    const Bytes next = levels(5, 30, 9);
    sender.send(artDmx(5, 2, next), kArtNet, kArtNetPort);
    EXPECT_EQ(waitForSlots(kArtNet, 1, next), next);
    for (const auto& s : sourcesOf(kPerOutputRgbw, 10))
        EXPECT_TRUE(s.toObject().contains("cid")) << "an Art-Net source on an sACN controller";
}

// The fleet listens to 27 groups, more than one socket may join (20 by default): the
// groups past the limit are on another socket and still heard.
TEST(LightingOnTheWire, EveryGroupIsHeardBeyondOneSocketsMembershipLimit) {
    Sender sender;
    for (uint16_t universe : {100, 108, 115}) {
        const Bytes data = levels(universe, 510);
        sender.send(sacn(cid(11), "Console", 100, 1, 0, universe, data), group(universe),
                    kSacnPort);
        EXPECT_EQ(waitForSlots(kManyUniverses, universe - 99, data), data) << universe;
    }
}

TEST(LightingOnTheWire, StreamTerminatedEndsASourceAtOnceAndSilenceAfterTimeout) {
    Sender sender;
    const Cid stopping = cid(5), silent = cid(6);
    sender.send(sacn(stopping, "Stopping", 100, 1, 0, 30, levels(30, 510)), group(30), kSacnPort);
    sender.send(sacn(silent, "Silent", 100, 1, 0, 30, levels(30, 510)), group(30), kSacnPort);
    QJsonObject u = waitForUniverse(kSources, 30, [&](const QJsonObject& e) {
        return !sourceWith(e["sources"].toArray(), stopping).isEmpty() &&
               !sourceWith(e["sources"].toArray(), silent).isEmpty();
    });
    EXPECT_TRUE(u["conflict"].toBool());

    sender.send(sacn(stopping, "Stopping", 100, 2, 0x40, 30, levels(30, 510, 5)), group(30),
                kSacnPort);
    u = waitForUniverse(kSources, 30, [&](const QJsonObject& e) {
        return sourceWith(e["sources"].toArray(), stopping).isEmpty();
    });
    EXPECT_TRUE(sourceWith(u["sources"].toArray(), stopping).isEmpty());
    EXPECT_EQ(u["terminated"].toInt(), 1);
    // The terminated packet's slots are not used.
    EXPECT_EQ(receivedSlots(kSources, 1), levels(30, 510));

    // The silent one is forgotten once its 2.5 s have passed.
    u = waitForUniverse(kSources, 30, [&](const QJsonObject& e) {
        return e["sources"].toArray().isEmpty();
    });
    EXPECT_TRUE(u["sources"].toArray().isEmpty());
    EXPECT_EQ(u["expired"].toInt(), 1);
}

TEST(LightingOnTheWire, TwoSourcesAtTheHighestPriorityAreBothListedAsAConflict) {
    Sender sender;
    const Cid low = cid(7), first = cid(8), second = cid(9);
    const Bytes fromFirst = levels(31, 510, 1), fromSecond = levels(31, 510, 2);
    sender.send(sacn(low, "Backup", 50, 1, 0, 31, levels(31, 510, 3)), group(31), kSacnPort);
    sender.send(sacn(first, "Desk A", 100, 1, 0, 31, fromFirst), group(31), kSacnPort);
    sender.send(sacn(second, "Desk B", 100, 1, 0, 31, fromSecond), group(31), kSacnPort);
    // The lower priority still streams, but drives nothing.
    sender.send(sacn(low, "Backup", 50, 2, 0, 31, levels(31, 510, 4)), group(31), kSacnPort);
    const QJsonObject u = waitForUniverse(kSources, 31, [&](const QJsonObject& e) {
        return sourceWith(e["sources"].toArray(), low)["frames"].toInt() == 2;
    });
    const QJsonArray sources = u["sources"].toArray();
    EXPECT_EQ(sources.size(), 3);
    EXPECT_TRUE(u["conflict"].toBool());
    EXPECT_EQ(sourceWith(sources, first)["name"].toString(), "Desk A");
    EXPECT_EQ(sourceWith(sources, second)["name"].toString(), "Desk B");
    EXPECT_EQ(sourceWith(sources, second)["priority"].toInt(), 100);
    EXPECT_EQ(sourceWith(sources, low)["priority"].toInt(), 50);
    EXPECT_FALSE(sourceWith(sources, low)["drives"].toBool());
    EXPECT_TRUE(sourceWith(sources, first)["drives"].toBool());
    EXPECT_TRUE(sourceWith(sources, second)["drives"].toBool());
    EXPECT_EQ(receivedSlots(kSources, 2), fromSecond);
}

TEST(LightingOnTheWire, LatePacketsAreCountedAndDropped) {
    Sender sender;
    const Cid source = cid(10);
    const Bytes current = levels(32, 510, 1);
    sender.send(sacn(source, "Console", 100, 10, 0, 32, current), group(32), kSacnPort);
    // 5 is behind 10 by less than 20: late, dropped.
    sender.send(sacn(source, "Console", 100, 5, 0, 32, levels(32, 510, 2)), group(32), kSacnPort);
    const QJsonObject u = waitForUniverse(kSources, 32, [&](const QJsonObject& e) {
        return sourceWith(e["sources"].toArray(), source)["sequenceErrors"].toInt() == 1;
    });
    EXPECT_EQ(sourceWith(u["sources"].toArray(), source)["sequence"].toInt(), 10);
    EXPECT_EQ(receivedSlots(kSources, 3), current);
    // 200 is 66 behind: a source that started again, taken.
    const Bytes restarted = levels(32, 510, 3);
    sender.send(sacn(source, "Console", 100, 200, 0, 32, restarted), group(32), kSacnPort);
    EXPECT_EQ(waitForSlots(kSources, 3, restarted), restarted);
}

// The simulator's own source (--send-sacn, arguments in the ctest entry), read here from its
// multicast groups byte by byte.
class GroupReceiver {
  public:
    explicit GroupReceiver(const std::vector<uint16_t>& universes) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kSacnPort);
        if (bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
            throw std::runtime_error("bind 5568");
        for (uint16_t u : universes) {
            ip_mreqn request{};
            inet_pton(AF_INET, group(u).c_str(), &request.imr_multiaddr);
            inet_pton(AF_INET, env("GLINTRA_CLIENT_ADDR").c_str(), &request.imr_address);
            if (setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
                throw std::runtime_error("join " + group(u));
        }
    }
    ~GroupReceiver() { close(fd_); }
    GroupReceiver(const GroupReceiver&) = delete;
    GroupReceiver& operator=(const GroupReceiver&) = delete;

    std::optional<Datagram> receive() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(kPatience.count())) <= 0) return std::nullopt;
        Datagram d;
        d.bytes.resize(2048);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const auto n = recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0,
                                reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) return std::nullopt;
        d.bytes.resize(static_cast<std::size_t>(n));
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        d.from = text;
        return d;
    }

  private:
    int fd_ = -1;
};

// The fields of a received data packet, read at their offsets.
struct Seen {
    std::string cid, name, from;
    int priority = 0, options = 0, universe = 0, slotCount = 0, firstSlot = -1, lastSlot = -1;
};

Seen seen(const Datagram& d) {
    const Bytes& b = d.bytes;
    Seen s;
    if (b.size() < 126) return s;
    s.cid = hex(slice(b, 22, 16));
    s.name = std::string(reinterpret_cast<const char*>(&b[44]));
    s.priority = b[108];
    s.options = b[112];
    s.universe = b[113] << 8 | b[114];
    s.slotCount = (b[123] << 8 | b[124]) - 1;
    if (b.size() > 126) {
        s.firstSlot = b[126];
        s.lastSlot = b.back();
    }
    s.from = d.from;
    return s;
}

TEST(SimulatedSource, SendsEachStreamAndStopsWithStreamTerminatedOnSigusr1) {
    GroupReceiver receiver({30, 31});
    // --send-sacn 30:100:DeskA --send-sacn 30:100:DeskB:10.77.0.36 --send-sacn 31:90:DeskA
    std::map<std::pair<std::string, int>, Seen> streams;
    while (streams.size() < 3) {
        const auto d = receiver.receive();
        ASSERT_TRUE(d) << "the simulator's source sent nothing";
        const Seen s = seen(*d);
        streams[{s.name, s.universe}] = s;
    }
    const Seen a30 = streams[{"DeskA", 30}], b30 = streams[{"DeskB", 30}],
               a31 = streams[{"DeskA", 31}];
    EXPECT_EQ(a30.cid, "676c736d000040008000000000000001");
    EXPECT_EQ(b30.cid, "676c736d000040008000000000000002");
    EXPECT_EQ(a31.cid, a30.cid) << "one name is one source";
    EXPECT_EQ(a30.from, kSimpleRgb) << "the first controller's address";
    EXPECT_EQ(b30.from, kSources);
    EXPECT_EQ(a30.priority, 100);
    EXPECT_EQ(a31.priority, 90);
    EXPECT_EQ(a30.slotCount, 512);
    EXPECT_EQ(a30.firstSlot, 1);
    EXPECT_EQ(b30.lastSlot, 2);
    EXPECT_EQ(a31.firstSlot, 3);
    EXPECT_EQ(a30.options, 0);

    // The simulated controller on universe 30 hears both at one priority.
    const QJsonObject u = waitForUniverse(kSources, 30, [](const QJsonObject& e) {
        return e["sources"].toArray().size() == 2;
    });
    EXPECT_TRUE(u["conflict"].toBool());

    ASSERT_EQ(kill(std::stoi(env("GLINTRA_SIM_PID")), SIGUSR1), 0);
    std::map<std::pair<std::string, int>, int> terminated;
    while (terminated.size() < 3 || std::any_of(terminated.begin(), terminated.end(),
                                                [](const auto& t) { return t.second < 3; })) {
        const auto d = receiver.receive();
        ASSERT_TRUE(d) << "no stream-terminated packets";
        const Seen s = seen(*d);
        if (s.options & 0x40) ++terminated[{s.name, s.universe}];
    }
    const QJsonObject after = waitForUniverse(kSources, 30, [](const QJsonObject& e) {
        return e["sources"].toArray().isEmpty();
    });
    EXPECT_EQ(after["terminated"].toInt(), 2);
    EXPECT_EQ(after["expired"].toInt(), 0);
}

}  // namespace
}  // namespace e2e
