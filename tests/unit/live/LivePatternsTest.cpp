/*
 * Checks the live test patterns over the small fleet: for a pattern, its settings and a time in
 * milliseconds, patternFrames must light exactly the expected channels and leave every other
 * channel dark. Expected frames are built from Lit runs per output, joined across outputs and laid
 * over the fleet's universes with framesWith. The cases pin the timing: Outputs moves on to the
 * next output every 1000 ms and wraps after output 3, and Walk steps one group every 100 ms and
 * wraps after a row's last group. litOutput and walkPixel give the status line's output and pixel,
 * and pattern names and colour texts must parse back.
 */
#include "rules/live/LivePatterns.h"

#include <gtest/gtest.h>

#include "tests/unit/live/LiveFixture.h"

namespace glintra::live {
namespace {

using testing::Lit;

constexpr Colour kC = {10, 20, 30, 40};  // RGB outputs take 10, 20, 30; RGBW ones all four

// Sizes and used counts are checked first; on a level mismatch only the first differing channel is
// reported, and the return also ends all checking, so later universes go unchecked.
void expectFrames(const Frames& got, const Frames& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [key, frame] : expected) {
        SCOPED_TRACE(testing::nameOf(key));
        ASSERT_EQ(got.count(key), 1u);
        EXPECT_EQ(got.at(key).used, frame.used);
        for (std::size_t slot = 0; slot < kSlots; ++slot) {
            if (got.at(key).levels[slot] != frame.levels[slot]) {
                ADD_FAILURE() << "channel " << slot + 1 << ": " << int{got.at(key).levels[slot]}
                              << ", expected " << int{frame.levels[slot]};
                return;
            }
        }
    }
}

// The runs each output of the small fleet lights when lit whole in `c`.
std::vector<Lit> output1(Colour c) {
    return {{kProtocolSacn, 1, 1, 30, false, c},
            {kProtocolSacn, 10, 1, 512, true, c},
            {kProtocolSacn, 11, 1, 8, true, c},
            {kProtocolArtNet, 5, 1, 6, false, c}};
}
std::vector<Lit> output2(Colour c) {
    // Output 2's 165 RGB pixels need 495 channels: 480 fit into 31-510 and the last 15 spill into
    // universe 2. The RGBW output needs 520 channels: 504 fit into 11/9-512 and 16 go to universe
    // 12.
    return {{kProtocolSacn, 1, 31, 510, false, c},
            {kProtocolSacn, 2, 1, 15, false, c},
            {kProtocolSacn, 11, 9, 512, true, c},
            {kProtocolSacn, 12, 1, 16, true, c}};
}
std::vector<Lit> output3(Colour c) {
    // Six pixels in groups of two make three groups of 3 channels, hence channels 1-9.
    return {{kProtocolSacn, 3, 1, 9, false, c}};
}
// Runs are concatenated in order; framesWith writes them in that order, and the runs joined here
// never overlap.
std::vector<Lit> joined(std::vector<std::vector<Lit>> parts) {
    std::vector<Lit> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Walk at 16000 ms is step 160: the 165-pixel RGB output is on pixel 161, which starts universe 2,
// while the 130-pixel RGBW output has wrapped to step 30, so pixel 31 sits at 9 + 30 x 4 = channel
// 129. At 299 ms the grouped output is on step 2, the channels 7-9 shared by pixels 5 and 6.
TEST(LivePatterns, LightWhatEachPatternLightsAndLeaveTheRestDark) {
    const auto rows = testing::smallFleet();
    const struct {
        std::string what;
        PatternSettings settings;
        int64_t ms;
        std::vector<Lit> lit;
    } cases[] = {
        {"outputs: output 1 first, on every controller",
         {Pattern::Outputs, {}, kC},
         0,
         output1(kC)},
        {"outputs: output 2 after a second, across its universe boundary",
         {Pattern::Outputs, {}, kC},
         1000,
         output2(kC)},
        {"outputs: output 3 until the third second ends",
         {Pattern::Outputs, {}, kC},
         2999,
         output3(kC)},
        {"outputs: back to output 1", {Pattern::Outputs, {}, kC}, 3000, output1(kC)},
        {"outputs: a fixed output stays", {Pattern::Outputs, 2, kC}, 5000, output2(kC)},
        {"outputs: an output no row has lights nothing", {Pattern::Outputs, 9, kC}, 0, {}},
        {"walk: the first pixel of output 2",
         {Pattern::Walk, 2, kC},
         0,
         {{kProtocolSacn, 1, 31, 33, false, kC}, {kProtocolSacn, 11, 9, 12, true, kC}}},
        {"walk: pixel 161 is in the next universe; RGBW has wrapped to its pixel 31",
         {Pattern::Walk, 2, kC},
         16000,
         {{kProtocolSacn, 2, 1, 3, false, kC}, {kProtocolSacn, 11, 129, 132, true, kC}}},
        {"walk: a group of two pixels lights its one set of channels",
         {Pattern::Walk, 3, kC},
         299,
         {{kProtocolSacn, 3, 7, 9, false, kC}}},
        {"walk: after the last group, the first again",
         {Pattern::Walk, 3, kC},
         300,
         {{kProtocolSacn, 3, 1, 3, false, kC}}},
        {"walk: output 1 when none is given",
         {Pattern::Walk, {}, kC},
         100,
         {{kProtocolSacn, 1, 4, 6, false, kC},
          {kProtocolSacn, 10, 5, 8, true, kC},
          {kProtocolArtNet, 5, 4, 6, false, kC}}},
        {"solid: everything",
         {Pattern::Solid, {}, kC},
         12345,
         joined({output1(kC), output2(kC), output3(kC)})},
        {"bars: each output its colour",
         {Pattern::Bars, {}, kC},
         0,
         joined({output1(kBarColours[0]), output2(kBarColours[1]), output3(kBarColours[2])})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectFrames(patternFrames(rows, c.settings, c.ms),
                     testing::framesWith(testing::smallFleetUniverses(), c.lit));
    }
}

TEST(LivePatterns, LitOutputAndWalkedPixelForTheStatusLine) {
    const auto rows = testing::smallFleet();
    // The expected values show 2500 ms falling in the third second and therefore output 3, while a
    // negative time gives output 1, as at the start.
    EXPECT_EQ(litOutput(rows, {Pattern::Outputs, {}, kC}, 0), 1);
    EXPECT_EQ(litOutput(rows, {Pattern::Outputs, {}, kC}, 2500), 3);
    EXPECT_EQ(litOutput(rows, {Pattern::Outputs, {}, kC}, -5), 1);
    EXPECT_EQ(litOutput(rows, {Pattern::Walk, 3, kC}, 0), 3);
    // Output 4 belongs to no row, and Solid lights no single output, so neither has an output to
    // show.
    EXPECT_EQ(litOutput(rows, {Pattern::Walk, 4, kC}, 0), std::nullopt);
    EXPECT_EQ(litOutput(rows, {Pattern::Solid, {}, kC}, 0), std::nullopt);
    EXPECT_EQ(litOutput({}, {Pattern::Outputs, {}, kC}, 0), std::nullopt);
    // 16000 ms is 160 steps of 100 ms; the row's 165 pixels mean no wrap, so it shows pixel 161.
    EXPECT_EQ(walkPixel(rows[1], 16000), 161);
    EXPECT_EQ(walkPixel(rows[2], 250), 3);  // 6 pixels in groups of 2: 3 steps
    // A default row has no pixels, so there is nothing to walk.
    fleet::PatchRow empty;
    EXPECT_EQ(walkPixel(empty, 0), std::nullopt);
}

TEST(LivePatterns, NamesAndColourTexts) {
    for (Pattern p : {Pattern::Outputs, Pattern::Walk, Pattern::Solid, Pattern::Bars}) {
        // Every pattern's name must parse back to that pattern; the next line shows that the
        // capitalised "Walk" is refused.
        EXPECT_EQ(patternFromName(patternName(p)), p);
    }
    EXPECT_EQ(patternFromName("Walk"), std::nullopt);
    EXPECT_EQ(patternFromName(""), std::nullopt);

    const struct {
        std::string text;
        std::optional<Colour> colour;
    } cases[] = {
        {"255,0,10", Colour{255, 0, 10, 0}},
        {"1,2,3,4", Colour{1, 2, 3, 4}},
        {"0,0,0", Colour{}},
        {"256,0,0", std::nullopt},
        {"1,2", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"1, 2,3", std::nullopt},
        {"1,,3", std::nullopt},
        {"1,2,3,", std::nullopt},
        {"-1,2,3", std::nullopt},
        {"a,b,c", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999,0,0", std::nullopt},
    };
    // The accepted texts are exactly three or four comma-separated values from 0 to 255, with no
    // spaces, empty parts or signs, and values too long for a number are refused; three values
    // leave white at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colourFromText(c.text), c.colour);
    }
}

}  // namespace
}  // namespace glintra::live
