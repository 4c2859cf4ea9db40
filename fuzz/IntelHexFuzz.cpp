#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FuzzCheck.h"
#include "rules/firmware/IntelHexCheck.h"

using glintra::fuzz::require;

// The firmware file's content check on any bytes: it never reads outside the file, a fault
// names a line the file has, and a file it passes is non-empty, within the bound and begins
// with a record.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> file(data, size);
    const auto fault = glintra::firmware::checkIntelHex(file);
    const auto lineCount = static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) + 1;
    if (fault) {
        require(fault->line <= lineCount);
        require(!glintra::firmware::describeHexFault(*fault).empty());
        return 0;
    }
    require(size > 0);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    require(text.front() == ':');
    require(size <= glintra::firmware::kMaxFirmwareFileBytes);
    return 0;
}
