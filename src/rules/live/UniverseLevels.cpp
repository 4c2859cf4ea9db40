/*
 * Keeps one entry per universe holding the levels of the packet last accepted, with its sender's
 * priority, identity and arrival time. take replaces the entry unless one still within the
 * protocol's SourceTable timeout has a higher priority; levelsOf returns empty once the entry is
 * older than that.
 */
#include "rules/live/UniverseLevels.h"

#include <numeric>

namespace glintra::live {

bool UniverseLevels::current(const Shown& shown, UniverseKey key, int64_t nowMs) {
    const int64_t timeout =
        key.protocol == kProtocolSacn ? SourceTable::kLossTimeoutMs : SourceTable::kArtNetTimeoutMs;
    // Inclusive, matching SourceTable, which drops a source only once it is silent for longer than
    // the timeout.
    return nowMs - shown.atMs <= timeout;
}

bool UniverseLevels::sameSource(const Shown& shown, const Sighting& frame) {
    if (frame.key.protocol == kProtocolSacn) return shown.cid == frame.cid;
    return shown.address == frame.address;
}

void UniverseLevels::take(const Sighting& frame, std::span<const uint8_t> levels, int64_t nowMs) {
    const auto found = shown_.find(frame.key);
    if (frame.terminated) {
        // Only the source holding the universe releases it by terminating; another source's
        // terminator changes nothing.
        if (found != shown_.end() && sameSource(found->second, frame)) shown_.erase(found);
        return;
    }
    const uint8_t priority = frame.key.protocol == kProtocolSacn ? frame.priority : 0;
    // An equal priority replaces the entry, so among ties the latest packet wins; an entry past
    // its timeout is replaced whatever its priority.
    if (found != shown_.end() && current(found->second, frame.key, nowMs) &&
        priority < found->second.priority) {
        return;
    }
    Shown& shown = shown_[frame.key];
    // Assigned in place: the vector keeps its storage from one packet to the next.
    shown.levels.assign(levels.begin(), levels.end());
    shown.priority = priority;
    shown.cid = frame.cid;
    shown.address = frame.address;
    shown.atMs = nowMs;
}

std::span<const uint8_t> UniverseLevels::levelsOf(UniverseKey key, int64_t nowMs) const {
    const auto found = shown_.find(key);
    if (found == shown_.end() || !current(found->second, key, nowMs)) return {};
    // The span points into the stored vector and is valid only until the next take for this key or
    // a clear.
    return found->second.levels;
}

int meanLevel(std::span<const uint8_t> levels) {
    if (levels.empty()) return 0;
    // Summed in 64 bits; {0, 255, 255} gives 510 / 3 = 170.
    const uint64_t sum = std::accumulate(levels.begin(), levels.end(), uint64_t{0});
    return static_cast<int>(sum / levels.size());
}

}  // namespace glintra::live
