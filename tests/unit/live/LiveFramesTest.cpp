/*
 * Checks the live-frame helpers against patch rows: which universes a patch touches and the
 * highest channel it uses in each, which controllers listen to each universe, which protocols and
 * addresses get a frame at all, and where one group's colour lands. Rows come from the shared
 * small fleet or from the local row() builder, and expected frames are built with framesWith, so
 * every check compares whole frame maps. darkFrames is called first to create the universes, and
 * fillRow or setGroup then write levels into that map.
 */
#include "rules/live/LiveFrames.h"

#include <gtest/gtest.h>

#include "tests/unit/live/LiveFixture.h"

namespace glintra::live {
namespace {

// Builds a one-output row holding only the fields these tests need, with one pixel per group;
// channels is groups times 3, or times 4 for RGBW, so 2 RGBW groups give 8 channels.
fleet::PatchRow row(uint8_t protocol, int64_t universe, int64_t channel, int64_t groups,
                    bool fourColour = false) {
    fleet::PatchRow r;
    r.output = 1;
    r.protocol = protocol;
    r.fourColour = fourColour;
    r.startUniverse = universe;
    r.startChannel = channel;
    r.pixels = static_cast<uint32_t>(groups);
    r.channels = groups * (fourColour ? 4 : 3);
    return r;
}

// The universe set and the dark frames are both checked against smallFleetUniverses, so darkFrames
// must report the fixture's used counts, such as 510 for sACN 1, where output 2 ends.
TEST(LiveFrames, EveryUniverseOfThePatchWithTheChannelsItUses) {
    const auto rows = testing::smallFleet();
    std::set<UniverseKey> expected;
    for (const auto& [key, used] : testing::smallFleetUniverses()) expected.insert(key);
    EXPECT_EQ(universesOf(rows), expected);
    EXPECT_EQ(darkFrames(rows), testing::framesWith(testing::smallFleetUniverses(), {}));
}

TEST(LiveFrames, ControllersListeningToEachUniverse) {
    auto rows = testing::smallFleet();
    // A fourth controller sharing universe 2 with the first one's output 2.
    fleet::PatchRow shared = row(kProtocolSacn, 2, 100, 4);
    // Index 3 belongs to no row of the small fleet, so universe 2 gets two listeners: controller 0
    // for output 2's channels 1-15, and this row.
    shared.controller = 3;
    rows.push_back(shared);
    const std::map<UniverseKey, std::set<std::size_t>> expected = {
        {{kProtocolSacn, 1}, {0}},  {{kProtocolSacn, 2}, {0, 3}}, {{kProtocolSacn, 3}, {0}},
        {{kProtocolSacn, 10}, {1}}, {{kProtocolSacn, 11}, {1}},   {{kProtocolSacn, 12}, {1}},
        {{kProtocolArtNet, 5}, {2}}};
    EXPECT_EQ(listenersOf(rows), expected);
}

// Each case frames a single row: sACN from 63999 channel 502 with 6 RGB groups needs channels
// 502-519, but only three groups fit up to 510 and the rest is dropped; Art-Net with 171 groups
// fills 510 channels of 32767 and loses the last group; RGBW from 509 with 2 groups splits as
// 509-512 and 1-4 of the next universe.
TEST(LiveFrames, OnlyWhatTheProtocolCanCarry) {
    const struct {
        std::string what;
        fleet::PatchRow row;
        std::vector<std::pair<UniverseKey, std::size_t>> universes;
    } cases[] = {
        {"sACN runs past 63999: the rest is not sent",
         row(kProtocolSacn, 63999, 502, 6),
         {{{kProtocolSacn, 63999}, 510}}},
        {"Art-Net takes port addresses up to 32767",
         row(kProtocolArtNet, 32767, 1, 171),
         {{{kProtocolArtNet, 32767}, 510}}},
        {"Art-Net universe 0 is no universe of the patch", row(kProtocolArtNet, 0, 1, 1), {}},
        {"BNM is not sent", row(kProtocolBnm, 1, 1, 10), {}},
        {"no pixels, no universe", row(kProtocolSacn, 7, 1, 0), {}},
        {"a start channel below 1 is not guessed at", row(kProtocolSacn, 7, 0, 2), {}},
        {"RGBW fills all 512",
         row(kProtocolSacn, 4, 509, 2, true),
         {{{kProtocolSacn, 4}, 512}, {{kProtocolSacn, 5}, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<fleet::PatchRow> rows = {c.row};
        Frames frames = darkFrames(rows);
        EXPECT_EQ(frames, testing::framesWith(c.universes, {}));
        // Every component of this colour is non-zero, so any channel the row covers ends up
        // non-zero and the checks below can tell used channels from dark ones.
        fillRow(frames, c.row, {1, 2, 3, 4});
        for (const auto& [key, frame] : frames) {
            SCOPED_TRACE(testing::nameOf(key));
            // No expected universe has a used count of 0, so used - 1 always indexes a real slot.
            EXPECT_NE(frame.levels[frame.used - 1], 0) << "the last used channel is lit";
            for (std::size_t slot = frame.used; slot < kSlots; ++slot) {
                ASSERT_EQ(frame.levels[slot], 0) << "channel " << slot + 1;
            }
        }
    }
}

TEST(LiveFrames, GroupsLandWhereThePatchPutsThem) {
    // RGB from channel 509 (off a pixel's first channel): the first group runs on into
    // channel 1 of the next universe, as the patch's end universe and channel count it.
    const auto offStart = row(kProtocolSacn, 1, 509, 2);
    Frames frames = darkFrames(std::vector{offStart});
    setGroup(frames, offStart, 0, {7, 8, 9, 0});
    // Levels are indexed from zero, so levels[508] is channel 509.
    EXPECT_EQ(frames.at({kProtocolSacn, 1}).levels[508], 7);
    EXPECT_EQ(frames.at({kProtocolSacn, 1}).levels[509], 8);
    EXPECT_EQ(frames.at({kProtocolSacn, 1}).levels[510], 0) << "channel 511 is never used by RGB";
    EXPECT_EQ(frames.at({kProtocolSacn, 2}).levels[0], 9);

    // Groups outside the row write nothing.
    const Frames before = frames;
    // The row has groups 0 and 1 only, so 2 is past its end and -1 is before its start.
    setGroup(frames, offStart, 2, {1, 1, 1, 1});
    setGroup(frames, offStart, -1, {1, 1, 1, 1});
    EXPECT_EQ(frames, before);
}

}  // namespace
}  // namespace glintra::live
