#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/E131.h"

using glintra::fuzz::require;
namespace e131 = glintra::e131;

// A decoded data packet is one the program could have sent: its fields within the
// standard's ranges, and encoding it again gives a datagram that decodes to the same packet
// (the name aside when it filled its whole field, as the encoder keeps a closing NUL).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto packet = e131::decodeData(std::span<const uint8_t>(data, size));
    if (!packet) return 0;

    require(packet->levels.size() <= e131::kMaxSlots);
    require(packet->levels.size() + e131::kDataHeaderLength == size);
    require(packet->universe >= e131::kFirstUniverse && packet->universe <= e131::kLastUniverse);
    require(packet->priority <= e131::kMaxPriority);
    require(packet->sourceName.size() <= e131::kSourceNameLength);

    const auto again = e131::encodeData(*packet);
    require(again.size() == size);
    const auto decodedAgain = e131::decodeData(again);
    require(decodedAgain.has_value());
    if (packet->sourceName.size() < e131::kSourceNameLength) require(*decodedAgain == *packet);
    return 0;
}
