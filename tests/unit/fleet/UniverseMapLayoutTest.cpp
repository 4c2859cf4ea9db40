// The universe map's layout: columns with gaps per protocol, a lane and a bar per output, and
// the overlap stretches the conflicts name.
#include <gtest/gtest.h>

#include "FleetFixtures.h"
#include "rules/fleet/UniverseMapLayout.h"

namespace glintra::fleet {
namespace {

PatchRow row(std::size_t controller, int output, uint8_t protocol, bool rgbw, int64_t su,
             int64_t sc, int64_t eu, int64_t ec) {
    PatchRow r;
    r.controller = controller;
    r.output = output;
    r.protocol = protocol;
    r.fourColour = rgbw;
    r.startUniverse = su;
    r.startChannel = sc;
    r.endUniverse = eu;
    r.endChannel = ec;
    r.channels = 1;  // any non-zero count: the range is what is drawn
    return r;
}

// Each used universe gets a column of its own, and each run of unused universes lying between two
// used ones shrinks to a single gap column covering the whole run. For example, rows on 10-11 and
// 5000 give 10, 11, one gap 12-4999, then 5000. Overlapping or nested spans merge into one set of
// used universes, and a span's universes past 65535 add no columns.
TEST(UniverseMapLayout, ColumnsAreTheUsedUniversesWithOneGapPerUnusedRun) {
    const struct {
        const char* name;
        std::vector<PatchRow> rows;
        std::vector<MapColumn> columns;
    } cases[] = {
        {"one universe", {row(0, 1, 0, false, 3, 1, 3, 30)}, {{3, 3, false}}},
        {"consecutive", {row(0, 1, 0, false, 1, 1, 2, 30), row(0, 2, 0, false, 3, 1, 3, 3)},
         {{1, 1, false}, {2, 2, false}, {3, 3, false}}},
        {"a gap of one", {row(0, 1, 0, false, 1, 1, 1, 30), row(1, 1, 0, false, 3, 1, 3, 3)},
         {{1, 1, false}, {2, 2, true}, {3, 3, false}}},
        {"a long gap is one column",
         {row(0, 1, 0, false, 10, 1, 11, 30), row(1, 1, 0, false, 5000, 1, 5000, 3)},
         {{10, 10, false}, {11, 11, false}, {12, 4999, true}, {5000, 5000, false}}},
        {"overlapping and nested spans",
         {row(0, 1, 0, false, 4, 1, 9, 30), row(1, 1, 0, false, 5, 1, 6, 3),
          row(2, 1, 0, false, 8, 1, 10, 3), row(3, 1, 0, false, 12, 1, 12, 3)},
         {{4, 4, false}, {5, 5, false}, {6, 6, false}, {7, 7, false}, {8, 8, false},
          {9, 9, false}, {10, 10, false}, {11, 11, true}, {12, 12, false}}},
        {"a span claiming millions of universes stops at the highest",
         {row(0, 1, 0, false, 65533, 1, 25000000, 510)},
         {{65533, 65533, false}, {65534, 65534, false}, {65535, 65535, false}}},
        {"outputs without channels take no universe",
         [] {
             // Its end lies before its start and its channel count is zero, so neither universe 49
             // nor 50 may appear on the axis.
             PatchRow empty = row(0, 2, 0, false, 50, 1, 49, 510);
             empty.channels = 0;
             return std::vector<PatchRow>{row(0, 1, 0, false, 1, 1, 1, 3), empty};
         }(),
         {{1, 1, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row here uses protocol 0, so exactly one section is expected; no conflicts are
        // passed, so only the columns are under test.
        const UniverseMapLayout layout = layoutUniverseMap(c.rows, {});
        ASSERT_EQ(layout.sections.size(), 1u);
        EXPECT_EQ(layout.sections[0].columns, c.columns);
    }
}

// Rows of different protocols get separate sections, each with its own columns and lanes. The sACN
// section is expected first even though its row comes last in the input.
TEST(UniverseMapLayout, EachProtocolHasItsOwnAxisAndLanes) {
    const std::vector<PatchRow> rows = {
        row(0, 1, kProtocolArtNet, false, 0, 1, 0, 510),
        row(0, 2, kProtocolArtNet, false, 1, 1, 1, 510),
        row(1, 1, kProtocolSacn, false, 7, 1, 7, 510),
    };
    const UniverseMapLayout layout = layoutUniverseMap(rows, {});
    ASSERT_EQ(layout.sections.size(), 2u);
    EXPECT_EQ(layout.sections[0].protocol, kProtocolSacn);
    EXPECT_EQ(layout.sections[1].protocol, kProtocolArtNet);
    ASSERT_EQ(layout.sections[0].lanes.size(), 1u);
    // A lane's row is the index into the rows passed in, so the only sACN lane points at the third
    // row.
    EXPECT_EQ(layout.sections[0].lanes[0].row, 2u);
    ASSERT_EQ(layout.sections[1].lanes.size(), 2u);
    EXPECT_EQ(layout.sections[1].lanes[0].output, 1);
    EXPECT_EQ(layout.sections[1].lanes[1].output, 2);
    // The Art-Net columns are universes 0 and 1, so universe 1 is column 1. Universe 7 is used
    // only by sACN, has no column in this section, and gives -1.
    EXPECT_EQ(layout.sections[1].columnOf(1), 1);
    EXPECT_EQ(layout.sections[1].columnOf(7), -1);
}

// A bar is measured in columns: the column's index plus the fraction of that universe lying before
// the channel. A three-colour universe has 510 channels and a four-colour one 512. Start channel
// 256 gives 255/510, and end channel 255 of the next universe gives 1 + 255/510, because the end
// channel itself lies inside the bar. The last case is cut at the end of the only column.
TEST(UniverseMapLayout, BarsRunFromTheStartChannelToPastTheEndChannel) {
    const struct {
        const char* name;
        PatchRow row;
        MapStretch bar;
    } cases[] = {
        {"a whole 3-colour universe", row(0, 1, 0, false, 1, 1, 1, 510), {0.0, 1.0}},
        {"half-way in, across into the next", row(0, 1, 0, false, 1, 256, 2, 255),
         {255.0 / 510, 1 + 255.0 / 510}},
        {"a whole 4-colour universe", row(0, 1, 0, true, 4, 1, 4, 512), {0.0, 1.0}},
        {"4-colour, one channel", row(0, 1, 0, true, 4, 129, 4, 129), {0.25, 0.25 + 1.0 / 512}},
        {"past the highest universe, to the end of it", row(0, 1, 0, false, 65535, 256, 900000, 3),
         {255.0 / 510, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PatchRow> rows = {c.row};
        // There is one row per case, so its bar is lane 0 of the only section.
        const UniverseMapLayout layout = layoutUniverseMap(rows, {});
        ASSERT_EQ(layout.sections.size(), 1u);
        EXPECT_DOUBLE_EQ(layout.sections[0].lanes[0].bar.start, c.bar.start);
        EXPECT_DOUBLE_EQ(layout.sections[0].lanes[0].bar.end, c.bar.end);
    }
}

// Made from real records through patchRows and findConflicts, as the window and glintra do.
TEST(UniverseMapLayout, AnOverlapMarksTheSharedStretchOnBothLanes) {
    using testing::currentController;
    using testing::setOutput;
    TGlintraCtrl a = currentController({10, 0, 0, 1}, "A", 2);
    TGlintraCtrl b = currentController({10, 0, 0, 2}, "B", 1);
    setOutput(a, 1, 1, 1, 170);    // universe 1, all 510 channels
    setOutput(a, 2, 2, 1, 100);    // universe 2, channels 1-300
    setOutput(b, 1, 2, 151, 100);  // universe 2, channels 151-450: overlaps a's output 2
    const std::vector<TGlintraCtrl> controllers = {a, b};
    // patchRows gives one row per output, and findConflicts must report just the overlap between a
    // and b; the layout marks only what that list names.
    const auto rows = patchRows(controllers);
    const ConflictList list = findConflicts(controllers, rows, std::nullopt);
    ASSERT_EQ(list.conflicts.size(), 1u);

    const UniverseMapLayout layout = layoutUniverseMap(rows, list.conflicts);
    ASSERT_EQ(layout.sections.size(), 1u);
    const MapSection& section = layout.sections[0];
    // There are three lanes, one per output: a's outputs 1 and 2, then b's output 1. Only the last
    // two share channels.
    ASSERT_EQ(section.lanes.size(), 3u);
    EXPECT_TRUE(section.lanes[0].overlaps.empty());
    // Universe 2 is column 1. The shared channels 151-300 start 150/510 into it and end 300/510
    // into it, since channel 300 is included.
    const MapStretch shared{1 + 150.0 / 510, 1 + 300.0 / 510};
    for (std::size_t lane : {1u, 2u}) {
        SCOPED_TRACE(lane);
        ASSERT_EQ(section.lanes[lane].overlaps.size(), 1u);
        EXPECT_DOUBLE_EQ(section.lanes[lane].overlaps[0].stretch.start, shared.start);
        EXPECT_DOUBLE_EQ(section.lanes[lane].overlaps[0].stretch.end, shared.end);
        // Each mark names its conflict by its index in the list passed to the layout, here the
        // only one.
        EXPECT_EQ(section.lanes[lane].overlaps[0].conflict, 0u);
    }
    EXPECT_EQ(section.lanes[2].controller, 1u);
}

// A record may claim a start channel past its universe's end (channel 515 of universe 258 is
// channel 5 of universe 259): the bar starts there, and the overlap stays on the bar.
TEST(UniverseMapLayout, AnOverlapStaysOnBarsThatStartPastTheirUniversesEnd) {
    // Both rows start 514 channels into universe 258, which carries to channel 5 of universe 259,
    // and both end at channel 7 of 259. Both bars and the shared stretch therefore lie inside
    // universe 259's column.
    const std::vector<PatchRow> rows = {row(0, 1, 0, false, 258, 515, 259, 7),
                                        row(1, 1, 0, false, 258, 515, 259, 7)};
    const std::vector<Conflict> conflicts = {
        {ConflictKind::UniverseOverlap, 0, 1, 1, 1, "universe 259 channels 5-7 used twice"}};
    const UniverseMapLayout layout = layoutUniverseMap(rows, conflicts);
    ASSERT_EQ(layout.sections.size(), 1u);
    for (const MapLane& lane : layout.sections[0].lanes) {
        ASSERT_EQ(lane.overlaps.size(), 1u);
        // The mark must lie within its lane's bar and have a positive width.
        EXPECT_GE(lane.overlaps[0].stretch.start, lane.bar.start);
        EXPECT_LE(lane.overlaps[0].stretch.end, lane.bar.end);
        EXPECT_LT(lane.overlaps[0].stretch.start, lane.overlaps[0].stretch.end);
    }
}

// A start channel past its universe's end is carried into the following universes, as the
// record's end is counted; near the last universe the bar is cut at the map's end and never
// starts after it ends.
TEST(UniverseMapLayout, AStartChannelPastItsUniversesEndIsCarriedOn) {
    // Each case gives the universe and fraction where the bar should start and end, checked
    // through columnOf so that the column positions do not enter the arithmetic.
    const struct {
        const char* name;
        PatchRow row;
        int64_t startUniverse;
        double startFraction;
        int64_t endUniverse;
        double endFraction;
    } cases[] = {
        {"channel 515 of 510", row(0, 1, 0, false, 258, 515, 259, 7), 259, 4.0 / 510, 259,
         7.0 / 510},
        {"far past the last universe", row(0, 1, 0, true, 65535, 15361, 65565, 28), 65535,
         511.0 / 512, 65535, 1.0},
        {"channel 0 is the first", row(0, 1, 0, false, 4, 0, 4, 3), 4, 0.0, 4, 3.0 / 510},
    };
    // Channel 515 of 510 is 514 channels in, i.e. fraction 4/510 of the next universe. The
    // four-colour channel 15361 is 30 whole universes past 65535, off the map, so the start is
    // expected at its last channel (511/512) and the end at its right edge (1.0). Channel 0 is
    // expected at fraction 0, as channel 1 would be.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PatchRow> rows = {c.row};
        const UniverseMapLayout layout = layoutUniverseMap(rows, {});
        ASSERT_EQ(layout.sections.size(), 1u);
        const MapSection& section = layout.sections[0];
        ASSERT_EQ(section.lanes.size(), 1u);
        const MapStretch bar = section.lanes[0].bar;
        EXPECT_DOUBLE_EQ(bar.start, section.columnOf(c.startUniverse) + c.startFraction);
        EXPECT_DOUBLE_EQ(bar.end, section.columnOf(c.endUniverse) + c.endFraction);
        // Whatever the row claims, the bar never reaches past the right edge of the last column.
        EXPECT_LE(bar.end, static_cast<double>(section.columns.size()));
    }
}

// Conflicts of other kinds, or naming outputs the rows do not hold, mark nothing.
TEST(UniverseMapLayout, OnlyOverlapsOfListedOutputsAreMarked) {
    // The rows themselves overlap on channels 50-60 of universe 1, yet neither lane may be marked,
    // because marks come only from matching overlap conflicts and not from the rows.
    const std::vector<PatchRow> rows = {row(0, 1, 0, false, 1, 1, 1, 100),
                                        row(1, 1, 0, false, 1, 50, 1, 60)};
    const std::vector<Conflict> conflicts = {
        {ConflictKind::SameNickname, 0, 1, 0, 0, "same nickname"},
        {ConflictKind::UniverseOverlap, 0, 7, 1, 3, "an output that is not there"},
    };
    const UniverseMapLayout layout = layoutUniverseMap(rows, conflicts);
    for (const MapLane& lane : layout.sections[0].lanes) EXPECT_TRUE(lane.overlaps.empty());
}

}  // namespace
}  // namespace glintra::fleet
