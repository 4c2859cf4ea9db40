/*
 * Checks how controllerInput turns a controller record into each output's start universe, start
 * channel and channel count. It covers simple mode, the per-output table, legacy records, and the
 * protocols and firmware that drive nothing. It also checks how slotPosition maps a slot index on
 * an output to a universe and slot. Records come from the shared test controllers and are edited
 * field by field before each call.
 */
#include "sim/LightingLayout.h"

#include <gtest/gtest.h>

#include "sim/tests/SimTestSupport.h"

namespace glintra::sim {
namespace {

using testing::currentController;
using testing::legacyController;
using testing::text;

// One expected output: the universe and channel where it starts and how many channels it takes.
struct Start {
    uint16_t universe;
    uint16_t channel;
    uint32_t channels;
};

std::vector<Start> startsOf(const ControllerInput& input) {
    std::vector<Start> starts;
    for (const auto& o : input.outputs) starts.push_back({o.startUniverse, o.startChannel, o.channels});
    return starts;
}

void expectStarts(const ControllerInput& input, const std::vector<Start>& expected,
                  const std::string& what) {
    const auto got = startsOf(input);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].universe, expected[i].universe) << what << ", output " << i + 1;
        EXPECT_EQ(got[i].channel, expected[i].channel) << what << ", output " << i + 1;
        EXPECT_EQ(got[i].channels, expected[i].channels) << what << ", output " << i + 1;
    }
}

// Builds a simple-mode record whose first table entry gives the start and pixel count for every
// output, with grouping 1 on each driven output; LedType 1 selects four colours.
TGlintraCtrl simple(int outputs, uint16_t universe, uint16_t channel, uint32_t pixels,
                    bool fourColour) {
    TGlintraCtrl r = currentController(8, 10, 7, outputs).rec;
    r.SimpleConfig = 1;
    r.LedType = fourColour ? 1 : 0;
    r.AdvUniv[0] = universe;
    r.AdvChan[0] = channel;
    r.NumNodes[0] = pixels;
    for (int i = 0; i < outputs; ++i) r.Grouping[static_cast<std::size_t>(i)] = 1;
    return r;
}

TEST(LightingLayout, SimpleLayoutPlacesOutputsAtTheNextPixelPosition) {
    struct Case {
        const char* what;
        TGlintraCtrl record;
        std::vector<Start> expected;
    };
    // Outputs are placed as if each carried its full pixel count. With 3 colours at 510 channels
    // per universe, 200 pixels take 600 channels: the second output starts at channel 601, which
    // is universe 2 channel 91, and the third at 1201, universe 3 channel 181. With 4 colours at
    // 512 per universe, 100 pixels put the third start at 801, universe 21 channel 289.
    const std::vector<Case> cases = {
        {"3 colours, 170 pixels: a universe each", simple(3, 1, 1, 170, false),
         {{1, 1, 510}, {2, 1, 510}, {3, 1, 510}}},
        {"3 colours, 200 pixels", simple(3, 1, 1, 200, false),
         {{1, 1, 600}, {2, 91, 600}, {3, 181, 600}}},
        {"3 colours, 169 pixels: the next starts at 508", simple(2, 1, 1, 169, false),
         {{1, 1, 507}, {1, 508, 507}}},
        {"4 colours, 100 pixels", simple(3, 20, 1, 100, true),
         {{20, 1, 400}, {20, 401, 400}, {21, 289, 400}}},
        {"4 colours, 128 pixels: a universe each", simple(2, 5, 1, 128, true),
         {{5, 1, 512}, {6, 1, 512}}},
        {"start mid-universe", simple(2, 7, 301, 100, false), {{7, 301, 300}, {8, 91, 300}}},
    };
    for (const auto& c : cases) {
        const auto input = controllerInput(c.record);
        EXPECT_TRUE(input.simple) << c.what;
        expectStarts(input, c.expected, c.what);
    }
}

TEST(LightingLayout, GroupingAndColoursSetTheChannelsOfEachOutput) {
    TGlintraCtrl r = simple(3, 1, 1, 200, false);
    r.Grouping = {};
    r.Grouping[1] = 2;
    r.Grouping[2] = 3;  // 200 / 3 = 66.7: 67 groups
    const auto input = controllerInput(r);
    // Grouping shrinks the channels of an output but not the spacing of the starts. Group 0 counts
    // as 1 (600 channels) and group 2 gives 100 groups (300), while every start matches the
    // ungrouped case.
    expectStarts(input, {{1, 1, 600}, {2, 91, 300}, {3, 181, 201}}, "grouping 0, 2, 3");
    EXPECT_EQ(input.outputs[0].channelsPerUniverse, 510u);
    r.LedType = 1;
    EXPECT_EQ(controllerInput(r).outputs[0].channelsPerUniverse, 512u);
}

TEST(LightingLayout, PerOutputTableCoversTheOutputsTheModeDrives) {
    TGlintraCtrl r = currentController(8, 10, 7, 4).rec;
    r.SimpleConfig = 0;
    r.AdvUniv = {9, 9, 12, 40};
    r.AdvChan = {1, 301, 1, 7};
    // Each table entry gives its own output's start. Output 4 has 5 pixels in a group of 5, so one
    // group of 3 channels; output 3 has no pixels and takes 0.
    r.NumNodes = {100, 10, 0, 5};
    r.Grouping = {1, 1, 1, 5};
    expectStarts(controllerInput(r), {{9, 1, 300}, {9, 301, 30}, {12, 1, 0}, {40, 7, 3}},
                 "four outputs");
    // An expandable pixel IC in the table halves the outputs driven unless condensed.
    r.DriverExpandable[1] = 1;
    // Setting one entry is enough to halve the outputs driven; CondensedMode restores all four.
    EXPECT_EQ(controllerInput(r).outputs.size(), 2u);
    r.CondensedMode = 1;
    EXPECT_EQ(controllerInput(r).outputs.size(), 4u);
}

TEST(LightingLayout, LegacyControllersUseTheirSimpleStartOrTable) {
    SimController legacy = legacyController();
    legacy.rec.NumStrings = 4;
    legacy.rec.LedType = 2;  // any non-zero value is RGBW on a legacy controller
    legacy.rec.SacnUniv = 20;
    legacy.rec.SacnChan = 1;
    legacy.rec.NumNodes[0] = 100;
    ControllerInput input = controllerInput(legacy.rec);
    EXPECT_TRUE(input.fourColour);
    // Four RGBW outputs of 100 pixels run on from universe 20 channel 1; the fourth starts at
    // channel 1201, which is universe 22 channel 177 at 512 per universe.
    expectStarts(input, {{20, 1, 400}, {20, 401, 400}, {21, 289, 400}, {22, 177, 400}},
                 "legacy simple");
    // A zero legacy start universe makes the legacy record use its table. The entries not listed
    // read as zero, so outputs 3 and 4 start at 0/0 with no channels. RGBW turns the 1 and 2
    // pixels into 4 and 8 channels.
    legacy.rec.SacnUniv = 0;
    legacy.rec.AdvUniv = {3, 4};
    legacy.rec.AdvChan = {1, 5};
    legacy.rec.NumNodes = {1, 2};
    input = controllerInput(legacy.rec);
    EXPECT_FALSE(input.simple);
    expectStarts(input, {{3, 1, 4}, {4, 5, 8}, {0, 0, 0}, {0, 0, 0}}, "legacy table");
}

TEST(LightingLayout, BnmOtherProtocolsAndTheBootloaderTakeNothing) {
    TGlintraCtrl r = simple(2, 1, 1, 10, false);
    // Protocol values 2, 3 and 255 give no outputs, while 1 gives both outputs of the record.
    for (uint8_t protocol : {uint8_t{2}, uint8_t{3}, uint8_t{255}}) {
        r.Protocol = protocol;
        EXPECT_TRUE(controllerInput(r).outputs.empty()) << int(protocol);
    }
    r.Protocol = 1;
    EXPECT_EQ(controllerInput(r).outputs.size(), 2u);
    // A record whose firmware text is Bootloader drives nothing, even with a protocol that drives.
    r.Firmware = text("Bootloader");
    EXPECT_TRUE(controllerInput(r).outputs.empty());
}

TEST(LightingLayout, SlotPositionsRunIntoTheNextUniverse) {
    // An output starting at universe 5 channel 508 with 510 channels per universe. Slots are
    // 0-based, so index 0 is slot 507 and index 3 is channel 511, which wraps to universe 6 slot
    // 0. Index 8 is channel 516, which is universe 6 slot 5.
    const OutputInput output{1, 5, 508, 9, 510};
    struct Case {
        uint32_t index;
        uint16_t universe;
        uint16_t slot;
    };
    for (const Case c : {Case{0, 5, 507}, Case{2, 5, 509}, Case{3, 6, 0}, Case{8, 6, 5}}) {
        SlotPosition at;
        ASSERT_TRUE(slotPosition(output, c.index, at));
        EXPECT_EQ(at.universe, c.universe) << c.index;
        EXPECT_EQ(at.slot, c.slot) << c.index;
    }
    SlotPosition at;
    // slotPosition returns false rather than wrapping when the position falls past universe 65535.
    // Here index 600 at 512 per universe would need universe 65536.
    EXPECT_FALSE(slotPosition({1, 65535, 1, 2000, 512}, 600, at)) << "past universe 65535";
    ASSERT_TRUE(slotPosition({1, 3, 0, 3, 510}, 0, at)) << "channel 0 is taken as 1";
    EXPECT_EQ(at.slot, 0);
}

}  // namespace
}  // namespace glintra::sim
