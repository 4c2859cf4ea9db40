/*
 * Checks of how outputs are placed in universes of 512 channels, with three or four channels per
 * pixel. outputEnd finds an output's last channel, and nextSequentialStart picks the next output's
 * start from the previous end. calculateSimpleOutputs uses both to write a run of outputs into a
 * TGlintraCtrl record. tabOrderNumber numbers the cells of the output grid for keyboard tab order.
 */
#include <gtest/gtest.h>

#include "rules/config/OutputLayout.h"

namespace glintra::config {
namespace {

// Each group takes one pixel's channels, so the channel count is ceil(pixels / group) × colours (5
// pixels in groups of 2 give 3 × 3 = 9). A group of 0 counts as 1. Pixels are never split across
// universes: the 171st RGB pixel goes to channels 1–3 of the next universe. Zero pixels end one
// channel before the start, and universe numbers may pass 63999.
TEST(OutputEnd, GroupsFillUniversesFromTheStartChannel) {
    const struct {
        const char* name;
        UniverseChannel start;
        int64_t pixels, group;
        bool fourColour;
        UniverseChannel end;
    } cases[] = {
        {"170 RGB pixels fill one universe", {1, 1}, 170, 1, false, {1, 510}},
        {"the 171st spills over", {1, 1}, 171, 1, false, {2, 3}},
        {"groups of two", {1, 1}, 200, 2, true, {1, 400}},
        {"a part group is a whole group", {1, 1}, 5, 2, false, {1, 9}},
        {"no pixels end before the start", {1, 1}, 0, 1, false, {1, 0}},
        {"128 RGBW pixels fill one universe", {7, 1}, 128, 1, true, {7, 512}},
        {"several universes", {1, 1}, 1020, 1, false, {6, 510}},
        {"starting late in a universe", {3, 508}, 2, 1, false, {4, 3}},
        {"a group of 0 counts as 1", {1, 1}, 10, 0, false, {1, 30}},
        {"beyond the last universe", {63999, 1}, 171, 1, false, {64000, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UniverseChannel end = outputEnd(c.start, c.pixels, c.group, c.fourColour);
        EXPECT_EQ(end.universe, c.end.universe);
        EXPECT_EQ(end.channel, c.end.channel);
    }
}

// After an RGB end at 507 the next start is 508, but after an end at 508 it moves to the next
// universe. An RGBW output can still start at 509 and fill 509–512. An end at channel 0, from an
// output with no pixels, gives the next start at 1.
TEST(NextSequentialStart, NextUniverseWhenNoWholePixelFits) {
    const struct {
        UniverseChannel previousEnd;
        bool fourColour;
        UniverseChannel start;
    } cases[] = {
        {{1, 510}, false, {2, 1}},  {{1, 507}, false, {1, 508}}, {{1, 508}, false, {2, 1}},
        {{1, 508}, true, {1, 509}}, {{1, 509}, true, {2, 1}},    {{4, 512}, true, {5, 1}},
        {{1, 0}, false, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.previousEnd.universe) + "/" +
                     std::to_string(c.previousEnd.channel));
        const UniverseChannel start = nextSequentialStart(c.previousEnd, c.fourColour);
        EXPECT_EQ(start.universe, c.start.universe);
        EXPECT_EQ(start.channel, c.start.channel);
    }
}

// Each output starts at nextSequentialStart after the previous one's end, with 200 RGB pixels
// filling 170 in one universe and 90 channels of the next, so the next start is 2/91. The arrays
// are prefilled with markers to show the rules. AdvNull, AdvZig and AdvReverse are reset to 0,
// while Grouping and Brightness are left alone. Positions are computed as if ungrouped, even
// though Grouping is 3. Universe numbers wrap at 16 bits (65535 is followed by 0). With 65535
// pixels, 385 full universes hold 65450 pixels and the other 85 fill channels 1–255 of universe
// 386.
TEST(CalculateSimpleOutputs, OutputsAreLaidEndToEnd) {
    const struct {
        const char* name;
        SimpleOutputs settings;
        int count;
        std::vector<std::pair<uint16_t, uint16_t>> starts;
    } cases[] = {
        {"3 colours, 200 pixels", {1, 1, 200, false}, 4, {{1, 1}, {2, 91}, {3, 181}, {4, 271}}},
        {"3 colours, a full universe each", {5, 1, 170, false}, 3, {{5, 1}, {6, 1}, {7, 1}}},
        {"4 colours, 100 pixels", {1, 1, 100, true}, 3, {{1, 1}, {1, 401}, {2, 289}}},
        {"4 colours, 127 pixels leave the last slot",
         {1, 1, 127, true},
         3,
         {{1, 1}, {1, 509}, {2, 505}}},
        {"no pixels", {3, 7, 0, false}, 2, {{3, 7}, {3, 7}}},
        {"late start channel", {1, 508, 1, false}, 3, {{1, 508}, {2, 1}, {2, 4}}},
        {"universe wraps at 16 bits", {65535, 1, 170, false}, 2, {{65535, 1}, {0, 1}}},
        {"many universes at once", {1, 1, 65535, false}, 2, {{1, 1}, {386, 256}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGlintraCtrl record;
        record.AdvNull.fill(9);
        record.AdvZig.fill(9);
        record.AdvReverse.fill(1);
        record.Grouping.fill(3);
        record.Brightness.fill(50);
        calculateSimpleOutputs(record, c.count, c.settings);
        for (int i = 0; i < c.count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(record.AdvUniv[i], c.starts[i].first);
            EXPECT_EQ(record.AdvChan[i], c.starts[i].second);
            EXPECT_EQ(record.NumNodes[i], c.settings.pixels);
            EXPECT_EQ(record.AdvNull[i], 0);
            EXPECT_EQ(record.AdvZig[i], 0);
            EXPECT_EQ(record.AdvReverse[i], 0);
            EXPECT_EQ(record.Grouping[i], 3);
            EXPECT_EQ(record.Brightness[i], 50);
        }
        // The entry at index count must stay at its marker, so no output past the requested count
        // is touched.
        EXPECT_EQ(record.AdvNull[c.count], 9) << "outputs beyond the count keep their values";
    }
}

// Asks for more outputs than the test reads back. At 170 pixels per universe, 17 ten-pixel outputs
// fit in universe 1. Index 31 is therefore the fifteenth output in universe 2 and starts at
// channel 14 × 30 + 1 = 421.
TEST(CalculateSimpleOutputs, NeverWritesBeyondTheRecord) {
    TGlintraCtrl record;
    calculateSimpleOutputs(record, 200, {1, 1, 10, false});
    // 17 outputs of 10 pixels fill a universe: output 32 starts 140 pixels into universe 2.
    EXPECT_EQ(record.NumNodes[31], 10u);
    EXPECT_EQ(record.AdvUniv[31], 2);
    EXPECT_EQ(record.AdvChan[31], 421);
}

// Numbers start at 1000. Going down, the number is 1000 + column × rows + row (7, 6 with 8 rows
// gives 1055). Going right, it is 1000 + row × 7 + column (1, 0 gives 1007). Both orders therefore
// span the same 1000..1055 for an 8 × 7 grid.
TEST(TabOrder, DownGoesColumnByColumnAndRightRowByRow) {
    const struct {
        int row, column, rows;
        bool down;
        int number;
    } cases[] = {
        {0, 0, 8, true, 1000},  {7, 0, 8, true, 1007},  {0, 1, 8, true, 1008},
        {7, 6, 8, true, 1055},  {0, 0, 8, false, 1000}, {0, 1, 8, false, 1001},
        {1, 0, 8, false, 1007}, {7, 6, 8, false, 1055}, {0, 6, 1, true, 1006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) +
                     (c.down ? " down" : " right"));
        EXPECT_EQ(tabOrderNumber(c.row, c.column, c.rows, c.down), c.number);
    }
}

}  // namespace
}  // namespace glintra::config
