#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "rules/live/SourceTable.h"

// The levels each universe shows in the Live page's preview: those of the source a receiver
// follows. That is the highest priority source sending (sACN); among sources of one priority,
// and for Art-Net, which carries none, the latest packet, so a conflict shows as the pixels
// show it, flickering. A source that ended its stream or timed out (as SourceTable times
// sources out) no longer holds the universe, so a lower priority source takes it over.
namespace glintra::live {

class UniverseLevels {
  public:
    // A data packet that passed the decoders' checks, with the slot values it carries.
    void take(const Sighting& frame, std::span<const uint8_t> levels, int64_t nowMs);

    // The levels the universe shows now; empty when nobody sends to it.
    std::span<const uint8_t> levelsOf(UniverseKey key, int64_t nowMs) const;

    void clear() { shown_.clear(); }

  private:
    struct Shown {
        std::vector<uint8_t> levels;
        uint8_t priority = 0;
        Cid cid{};
        uint32_t address = 0;
        int64_t atMs = 0;
    };
    static bool current(const Shown& shown, UniverseKey key, int64_t nowMs);
    static bool sameSource(const Shown& shown, const Sighting& frame);

    std::map<UniverseKey, Shown> shown_;
};

// The mean of the levels, 0 to 255, rounded down; 0 for none.
int meanLevel(std::span<const uint8_t> levels);

}  // namespace glintra::live
