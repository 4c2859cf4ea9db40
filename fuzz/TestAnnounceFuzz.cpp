/*
 * Decodes the input as a test announce and, when it decodes, applies it twice to a default record:
 * the second application must report no change, and TestMode must match the announce.
 */
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/Announcements.h"

using glintra::fuzz::require;

// Applying an announce stores it: a second application changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto announce = glintra::decodeTestAnnounce(std::span<const uint8_t>(data, size));
    if (!announce) return 0;

    glintra::TGlintraCtrl record;
    glintra::applyTestAnnounce(record, *announce);
    require(!glintra::applyTestAnnounce(record, *announce));
    require(record.TestMode == announce->testMode);
    return 0;
}
