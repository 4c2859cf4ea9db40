#pragma once

#include <cstdint>

#include "model/GlintraCtrl.h"

namespace glintra::config {

struct UniverseChannel {
    int64_t universe;
    int64_t channel;
};

// Where an output's data ends: its groups (pixels ÷ group, rounded up) take channels from the
// start channel on, wrapping into the next universe after 510 (3 colours) or 512 (4 colours).
// An output with no pixels ends one channel before its start. A group below 1 counts as 1.
UniverseChannel outputEnd(UniverseChannel start, int64_t pixels, int64_t group, bool fourColour);

// With automatic sequential channels an output starts right after the previous one ends, or
// at channel 1 of the next universe when no whole pixel fits any more.
UniverseChannel nextSequentialStart(UniverseChannel previousEnd, bool fourColour);

// The simple configuration: one start universe and channel, the same pixel count on each
// output, no null pixels, zig-zag or reversing.
struct SimpleOutputs {
    uint16_t universe;
    uint16_t channel;
    uint32_t pixels;
    bool fourColour;
};

// Lays the first `count` outputs of the record end to end from the simple settings: each
// output starts at the first free pixel slot after the previous one, and a pixel never starts
// past channel 508 (3 colours) or 510 (4 colours). Grouping and brightness are left alone.
void calculateSimpleOutputs(TGlintraCtrl& record, int count, const SimpleOutputs& settings);

// The advanced output table's keyboard order takes its seven input columns (start universe,
// start channel, pixels, null pixels, zig-zag, group, intensity) for the rows in use. Numbers
// start at 1000: "Tab Down" goes column by column, "Tab Right" row by row.
inline constexpr int kTabOrderColumns = 7;
inline constexpr int kFirstTabOrder = 1000;
int tabOrderNumber(int row, int column, int rowsInUse, bool tabDown);

}  // namespace glintra::config
