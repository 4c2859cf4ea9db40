#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/ArtNet.h"

using glintra::fuzz::require;
namespace artnet = glintra::artnet;

// A decoded ArtPollReply has names that fit their fields and at most four output port
// addresses of 15 bits; encoding it again decodes to the same reply when every name left
// room for its closing NUL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto reply = artnet::decodePollReply(std::span<const uint8_t>(data, size));
    if (!reply) return 0;

    require(reply->shortName.size() <= 18 && reply->longName.size() <= 64 &&
            reply->nodeReport.size() <= 64);
    const auto ports = reply->outputPortAddresses();
    require(ports.size() <= artnet::kPorts);
    for (uint16_t port : ports) require(port <= artnet::kMaxPortAddress);

    const auto again = artnet::decodePollReply(artnet::encodePollReply(*reply));
    require(again.has_value());
    if (reply->shortName.size() < 18 && reply->longName.size() < 64 &&
        reply->nodeReport.size() < 64) {
        require(*again == *reply);
    }
    return 0;
}
