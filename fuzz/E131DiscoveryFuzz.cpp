#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/E131.h"

using glintra::fuzz::require;
namespace e131 = glintra::e131;

// A decoded discovery page lists at most 512 universes, each a real one, in ascending order,
// and no page after the last; the encoder makes the same list from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto page = e131::decodeDiscovery(std::span<const uint8_t>(data, size));
    if (!page) return 0;

    require(page->universes.size() <= e131::kUniversesPerPage);
    require(page->page <= page->lastPage);
    for (std::size_t i = 0; i < page->universes.size(); ++i) {
        require(page->universes[i] >= e131::kFirstUniverse &&
                page->universes[i] <= e131::kLastUniverse);
        if (i > 0) require(page->universes[i - 1] < page->universes[i]);
    }

    const auto again = e131::encodeDiscovery(page->cid, page->sourceName, page->universes);
    require(again.size() == 1);
    const auto decodedAgain = e131::decodeDiscovery(again[0]);
    require(decodedAgain.has_value() && decodedAgain->universes == page->universes);
    return 0;
}
