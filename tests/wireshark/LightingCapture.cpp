// Writes a capture of sACN and Art-Net packets made by the program's encoders, and what each
// must decode to, in the lines check-lighting prints from tshark's decoding:
//
//   lighting-capture CAPTURE.pcap EXPECTED.txt EXPECTED-SUMMARY.txt
//
// The packets cover the golden cases of the unit tests: 1, 510 and 512 slots, the highest
// universe and priority, stream terminated, discovery pages for 0, 1, 512 and 513 universes,
// ArtDmx of 1 (padded), 2 and 512 slots and a port address with the Net bits set, ArtPoll and
// ArtPollReply; then runs of frames for check-lighting --summary, whose expected lines go to
// the third file.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Pcap.h"
#include "protocol/ArtNet.h"
#include "protocol/E131.h"

namespace {

using namespace glintra;
using capture::UdpFrame;

const Ipv4 kSender = {10, 77, 0, 1};
const Ipv4 kController = {10, 77, 0, 11};
const Ipv4 kBroadcast = {10, 77, 255, 255};

std::vector<uint8_t> slotsOf(std::size_t count) {
    std::vector<uint8_t> slots(count);
    for (std::size_t i = 0; i < count; ++i) slots[i] = static_cast<uint8_t>(i * 3 + 1);
    return slots;
}

Ipv4 groupOf(uint16_t universe) {
    const auto group = e131::multicastGroup(universe);
    return {group[0], group[1], group[2], group[3]};
}

struct Writer {
    std::vector<UdpFrame> frames;
    std::string expected;

    Ipv4 source = kSender;

    void add(const Ipv4& destination, uint16_t port, std::vector<uint8_t> payload,
             const std::string& line) {
        if (payload.empty()) throw std::runtime_error("an encoder refused: " + line);
        frames.push_back({0, source, destination, port, port, std::move(payload)});
        expected += std::to_string(frames.size()) + "\t" + line + "\n";
    }

    void data(const e131::DataPacket& p, bool unicast) {
        add(unicast ? kController : groupOf(p.universe), e131::kPort, e131::encodeData(p),
            "sacn-data\tuniverse=" + std::to_string(p.universe) + "\tpriority=" +
                std::to_string(p.priority) + "\tsequence=" + std::to_string(p.sequence) +
                "\tterminated=" + ((p.options & e131::kOptionStreamTerminated) ? "1" : "0") +
                "\tname=" + p.sourceName + "\tslots=" + std::to_string(p.levels.size()));
    }

    void discovery(const e131::Cid& cid, const std::string& name,
                   const std::vector<uint16_t>& universes) {
        for (auto& page : e131::encodeDiscovery(cid, name, universes)) {
            // Wireshark 4.0 does not dissect discovery: its datagrams show as plain UDP.
            const std::string line = "udp\tlength=" + std::to_string(page.size());
            add(groupOf(e131::kDiscoveryUniverse), e131::kPort, std::move(page), line);
        }
    }

    void dmx(const artnet::Dmx& d) {
        const std::size_t length = d.data.size() + d.data.size() % 2;
        add(kController, artnet::kPort, artnet::encodeDmx(d),
            "artdmx\tuniverse=" + std::to_string(d.portAddress) +
                "\tsequence=" + std::to_string(d.sequence) + "\tlength=" + std::to_string(length));
    }

    void poll() { add(kBroadcast, artnet::kPort, artnet::encodePoll(), "artpoll\tversion=14"); }

    void pollReply(const artnet::PollReply& r) {
        std::string outputs;
        for (std::size_t port = 0; port < artnet::kPorts; ++port) {
            outputs += (port ? "," : "") + std::to_string(r.outputPortAddress(port));
        }
        add(kSender, artnet::kPort, artnet::encodePollReply(r),
            "artpollreply\tname=" + r.shortName + "\toutputs=" + outputs);
    }
};

std::vector<uint16_t> universesFrom(uint16_t first, std::size_t count) {
    std::vector<uint16_t> universes(count);
    for (std::size_t i = 0; i < count; ++i) universes[i] = static_cast<uint16_t>(first + i);
    return universes;
}

// One packet of each golden case.
void singlePackets(Writer& w, const e131::Cid& cid) {
    e131::DataPacket p;
    p.cid = cid;
    p.sourceName = "glintra test";
    p.levels = slotsOf(1);
    w.data(p, false);
    p.universe = 2;
    p.sequence = 17;
    p.levels = slotsOf(510);
    w.data(p, false);
    p.universe = 63999;
    p.priority = 200;
    p.sequence = 255;
    p.levels = slotsOf(512);
    w.data(p, true);
    p.universe = 300;
    p.priority = 0;
    p.sequence = 0;
    p.options = e131::kOptionStreamTerminated;
    p.sourceName = "Console \xc3\xa9 2";
    p.levels = slotsOf(3);
    w.data(p, true);

    w.discovery(cid, "glintra test", {});
    w.discovery(cid, "glintra test", {7});
    w.discovery(cid, "glintra test", universesFrom(1, 512));
    w.discovery(cid, "glintra test", universesFrom(100, 513));

    w.dmx({1, 0, 0, {0xff}});
    w.dmx({2, 0, 1, {0x12, 0x34}});
    w.dmx({3, 0, 0x0123, slotsOf(512)});
    w.dmx({4, 0, 0x5a21, slotsOf(6)});

    w.poll();
    artnet::PollReply reply;
    reply.address = {10, 77, 0, 11};
    reply.netSwitch = 0x12;
    reply.subSwitch = 0x03;
    reply.shortName = "Node A";
    reply.longName = "Glintra test node A";
    reply.numPorts = 4;
    reply.portTypes = {0x80, 0x80, 0x80, 0x80};
    reply.swOut = {0, 1, 2, 0xf};
    w.pollReply(reply);
}

// Runs of frames as a sender makes them, for the summary: sACN sequences wrapping through 0
// and ending in three stream-terminated frames, a second source on one universe, and an
// Art-Net run that wraps from 255 to 1 and then skips a number.
void streams(Writer& w, const e131::Cid& cid) {
    e131::DataPacket p;
    p.cid = cid;
    p.sourceName = "glintra test";
    p.universe = 7;
    p.levels = slotsOf(510);
    for (int sequence : {254, 255, 0}) {
        p.sequence = static_cast<uint8_t>(sequence);
        w.data(p, false);
    }
    p.options = e131::kOptionStreamTerminated;
    for (int sequence : {1, 2, 3}) {
        p.sequence = static_cast<uint8_t>(sequence);
        w.data(p, false);
    }
    w.source = {10, 77, 0, 2};
    p.sourceName = "Second desk";
    p.options = 0;
    p.sequence = 40;
    p.levels = slotsOf(24);
    w.data(p, false);
    w.source = kSender;

    artnet::Dmx d{254, 0, 9, slotsOf(512)};
    for (int sequence : {254, 255, 1, 3}) {
        d.sequence = static_cast<uint8_t>(sequence);
        w.dmx(d);
    }
}

// What check-lighting --summary must print for the capture, worked out by hand.
constexpr const char* kSummary =
    "artdmx\tuniverse=0\tfrom=10.77.0.1\tlength=2\tframes=1\tgaps=0\n"
    "artdmx\tuniverse=1\tfrom=10.77.0.1\tlength=2\tframes=1\tgaps=0\n"
    "artdmx\tuniverse=9\tfrom=10.77.0.1\tlength=512\tframes=4\tgaps=1\n"
    "artdmx\tuniverse=291\tfrom=10.77.0.1\tlength=512\tframes=1\tgaps=0\n"
    "artdmx\tuniverse=23073\tfrom=10.77.0.1\tlength=6\tframes=1\tgaps=0\n"
    "sacn-data\tuniverse=1\tfrom=10.77.0.1\tpriority=100\tname=glintra test\tslots=1"
    "\tframes=1\tterminated=0\tgaps=0\n"
    "sacn-data\tuniverse=2\tfrom=10.77.0.1\tpriority=100\tname=glintra test\tslots=510"
    "\tframes=1\tterminated=0\tgaps=0\n"
    "sacn-data\tuniverse=7\tfrom=10.77.0.1\tpriority=100\tname=glintra test\tslots=510"
    "\tframes=6\tterminated=3\tgaps=0\n"
    "sacn-data\tuniverse=7\tfrom=10.77.0.2\tpriority=100\tname=Second desk\tslots=24"
    "\tframes=1\tterminated=0\tgaps=0\n"
    "sacn-data\tuniverse=300\tfrom=10.77.0.1\tpriority=0\tname=Console \xc3\xa9 2\tslots=3"
    "\tframes=1\tterminated=1\tgaps=0\n"
    "sacn-data\tuniverse=63999\tfrom=10.77.0.1\tpriority=200\tname=glintra test\tslots=512"
    "\tframes=1\tterminated=0\tgaps=0\n";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CAPTURE.pcap EXPECTED.txt EXPECTED-SUMMARY.txt\n", argv[0]);
        return 2;
    }
    try {
        Writer w;
        e131::Cid cid{};
        for (std::size_t i = 0; i < cid.size(); ++i) cid[i] = static_cast<uint8_t>(0xa0 + i);
        singlePackets(w, cid);
        streams(w, cid);
        capture::writeUdpFrames(argv[1], w.frames);
        writeText(argv[2], w.expected);
        writeText(argv[3], kSummary);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lighting-capture: %s\n", e.what());
        return 1;
    }
    return 0;
}
