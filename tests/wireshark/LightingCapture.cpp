// Writes a capture of sACN and Art-Net packets made by the program's encoders, and what each
// must decode to, in the lines check-lighting prints from tshark's decoding:
//
//   lighting-capture CAPTURE.pcap EXPECTED.txt
//
// The packets cover the golden cases of the unit tests: 1, 510 and 512 slots, the highest
// universe and priority, stream terminated, discovery pages for 0, 1, 512 and 513 universes,
// ArtDmx of 1 (padded), 2 and 512 slots and a port address with the Net bits set, ArtPoll and
// ArtPollReply.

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

    void add(const Ipv4& destination, uint16_t port, std::vector<uint8_t> payload,
             const std::string& line) {
        if (payload.empty()) throw std::runtime_error("an encoder refused: " + line);
        frames.push_back({0, kSender, destination, port, port, std::move(payload)});
        expected += std::to_string(frames.size()) + "\t" + line + "\n";
    }

    void data(const e131::DataPacket& p, bool unicast) {
        add(unicast ? kController : groupOf(p.universe), e131::kPort, e131::encodeData(p),
            "sacn-data\tuniverse=" + std::to_string(p.universe) + "\tpriority=" +
                std::to_string(p.priority) + "\tsequence=" + std::to_string(p.sequence) +
                "\tterminated=" + ((p.options & e131::kOptionStreamTerminated) ? "1" : "0") +
                "\tname=" + p.sourceName + "\tslots=" + std::to_string(p.slots.size()));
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CAPTURE.pcap EXPECTED.txt\n", argv[0]);
        return 2;
    }
    try {
        Writer w;
        e131::Cid cid{};
        for (std::size_t i = 0; i < cid.size(); ++i) cid[i] = static_cast<uint8_t>(0xa0 + i);

        e131::DataPacket p;
        p.cid = cid;
        p.sourceName = "glintra test";
        p.slots = slotsOf(1);
        w.data(p, false);
        p.universe = 2;
        p.sequence = 17;
        p.slots = slotsOf(510);
        w.data(p, false);
        p.universe = 63999;
        p.priority = 200;
        p.sequence = 255;
        p.slots = slotsOf(512);
        w.data(p, true);
        p.universe = 300;
        p.priority = 0;
        p.sequence = 0;
        p.options = e131::kOptionStreamTerminated;
        p.sourceName = "Console \xc3\xa9 2";
        p.slots = slotsOf(3);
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

        capture::writeUdpFrames(argv[1], w.frames);
        std::ofstream out(argv[2]);
        out << w.expected;
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lighting-capture: %s\n", e.what());
        return 1;
    }
    return 0;
}
