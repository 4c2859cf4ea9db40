#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "sim/FleetJson.h"
#include "sim/LightingPackets.h"
#include "sim/LightingReceiver.h"

using glintra::fuzz::require;
namespace sim = glintra::sim;

namespace {

// An sACN and an Art-Net controller, both on universe 1 (Art-Net port address 1).
std::vector<sim::SimController> twoControllers() {
    return sim::fleetFromJson(R"({"controllers": [
      {"ip": "10.77.0.31", "Protocol": 0, "NumStrings": 2, "NumNodes": [200, 200]},
      {"ip": "10.77.0.32", "Protocol": 1, "NumStrings": 2, "NumNodes": [200, 200]}
    ]})")
        .controllers;
}

std::size_t sourceCount(const sim::LightingReceiver& receiver) {
    std::size_t n = 0;
    for (const auto& c : receiver.controllers())
        for (const auto& [u, sources] : c.universes) n += sources.sources.size();
    return n;
}

}  // namespace

// The first byte picks the reader and the destination; the rest is the datagram. A packet
// that is read stays inside the datagram and its limits; one that fails its checks says why
// and lists no source at the simulated controllers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const sim::Fleet fleet(twoControllers());
    static sim::LightingReceiver receiver(fleet);
    if (size < 1) return 0;
    const std::span<const uint8_t> datagram(data + 1, size - 1);
    const bool sacn = (data[0] & 1) == 0;
    const glintra::Ipv4 to = (data[0] & 2) ? glintra::Ipv4{239, 255, 0, 1}
                                           : (sacn ? glintra::Ipv4{10, 77, 0, 31}
                                                   : glintra::Ipv4{10, 77, 0, 32});

    bool readOk = false;
    if (sacn) {
        const auto read = sim::readSacnData(datagram);
        readOk = read.ok;
        require(read.ok || !read.why.empty());
        if (read.ok) {
            require(read.frame.levels.size() <= 512);
            require(read.frame.levels.data() + read.frame.levels.size() ==
                    datagram.data() + datagram.size());
            require(read.frame.priority <= 200);
            require(read.frame.universe >= 1 && read.frame.universe <= 63999);
            require(read.frame.sourceName.size() <= 64);
        }
    } else {
        const auto read = sim::readArtDmx(datagram);
        readOk = read.ok;
        require(read.ok || !read.why.empty());
        if (read.ok) {
            require(!read.frame.levels.empty() && read.frame.levels.size() <= 512);
            require(read.frame.levels.data() >= datagram.data() &&
                    read.frame.levels.data() + read.frame.levels.size() <=
                        datagram.data() + datagram.size());
            require(read.frame.portAddress <= 0x7FFF);
        }
    }

    const std::size_t before = sourceCount(receiver);
    const uint64_t ignoredBefore = receiver.ignored();
    const sim::Incoming in{datagram, {10, 77, 0, 200}, 5568, to};
    if (sacn) {
        receiver.takeSacn(in, 0);
    } else {
        receiver.takeArtNet(in, 0);
    }
    if (!readOk) {
        require(receiver.ignored() == ignoredBefore + 1);
        require(sourceCount(receiver) == before);
    }
    // Sources do not pile up over the run.
    receiver.expire(sim::kArtNetSourceTimeoutMs + 1);
    return 0;
}
