#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "sim/IntelHex.h"

using glintra::fuzz::require;

// A verdict on any file: accepted with at least the end-of-file record and no more payload
// than its hexadecimal digits can carry, or refused with a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const glintra::sim::HexCheck check =
        glintra::sim::checkIntelHex(std::span<const uint8_t>(data, size));
    if (check.ok) {
        require(check.error.empty());
        require(check.records >= 1);
        require(check.dataBytes <= size / 2);
    } else {
        require(!check.error.empty());
    }
    return 0;
}
