#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/ArtNet.h"

using glintra::fuzz::require;
namespace artnet = glintra::artnet;

// A decoded ArtDmx carries an even 2-512 slots for a 15-bit port address, and encoding it
// again gives back the datagram's bytes up to its last slot (the version byte aside: the
// encoder always says 14).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    const auto dmx = artnet::decodeDmx(datagram);
    if (!dmx) return 0;

    require(dmx->data.size() >= artnet::kMinDmxLength && dmx->data.size() <= artnet::kMaxDmxLength);
    require(dmx->data.size() % 2 == 0);
    require(dmx->portAddress <= artnet::kMaxPortAddress);

    const auto again = artnet::encodeDmx(*dmx);
    require(again.size() == artnet::kDmxHeaderLength + dmx->data.size() && again.size() <= size);
    require(std::equal(again.begin() + 12, again.end(), datagram.begin() + 12));
    return 0;
}
