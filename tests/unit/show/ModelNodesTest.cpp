// Node counts of xLights models, one row per type, with the parms xLights' own model classes
// read and the counts they come to.
#include "rules/show/ModelNodes.h"

#include <gtest/gtest.h>

namespace glintra::show {
namespace {

using Kind = ModelNodeCount::Kind;

// Name and displayAs both take the type; parm3 is absent unless given, and the string type
// defaults to RGB Nodes at three channels a node.
XModel model(std::string type, std::optional<int64_t> p1, std::optional<int64_t> p2,
             std::optional<int64_t> p3 = std::nullopt, std::string stringType = "RGB Nodes") {
    XModel m;
    m.name = type;
    m.displayAs = std::move(type);
    m.parm1 = p1;
    m.parm2 = p2;
    m.parm3 = p3;
    m.stringType = std::move(stringType);
    return m;
}

// Takes the model by value and returns it changed, so a case can set extra fields in one
// expression inside the table.
XModel with(XModel m, void (*change)(XModel&)) {
    change(m);
    return m;
}

TEST(ModelNodes, EachTypeCountsAsXLightsDoes) {
    const struct {
        const char* name;
        XModel model;
        Kind kind;
        // Expected nodes follow the type: a horizontal matrix of 100 nodes over 3 strands keeps 33
        // a strand, 99 a string, 16 × 99 = 1584; a window frame is 20 + 15 + 15 + 20 = 70; a
        // spinner is 2 × 10 × 4 = 80.
        int64_t nodes;
        // Channels are nodes times the string type's channels, 3 for RGB, 4 for GRBW (50 nodes
        // give 200) and 1 for node single colour; a superstring has one channel per colour per
        // string, 2 × 3 = 6, and the DMX fixture takes parm1, 12, with no nodes.
        int64_t channels;
    } cases[] = {
        {"single line: strings x nodes", model("Single Line", 2, 50), Kind::Counted, 100, 300},
        {"single line without parm2 takes 50", model("Single Line", 1, {}), Kind::Counted, 50, 150},
        {"one node per single-colour string", model("Single Line", 3, 50, 1, "Single Color White"),
         Kind::Counted, 3, 3},
        {"node single colour: a node per light of one channel",
         model("Single Line", 1, 50, 1, "Node Single Color"), Kind::Counted, 50, 50},
        {"GRBW nodes take four channels", model("Single Line", 1, 50, 1, "GRBW Nodes"),
         Kind::Counted, 50, 200},
        {"superstring: a channel per colour",
         with(model("Single Line", 2, 30, 1, "Superstring"),
              [](XModel& m) { m.superStringColours = 3; }),
         Kind::Counted, 2, 6},
        {"arches", model("Arches", 4, 25, 1), Kind::Counted, 100, 300},
        {"arches of 3-channel strings: each segment a node",
         model("Arches", 4, 25, 1, "3 Channel RGB"), Kind::Counted, 100, 300},
        {"candy canes", model("Candy Canes", 3, 20, 1), Kind::Counted, 60, 180},
        {"candy canes of 3-channel strings", model("Candy Canes", 3, 20, 1, "3 Channel RGB"),
         Kind::Counted, 3, 9},
        {"horizontal matrix keeps whole strands", model("Horiz Matrix", 16, 100, 3), Kind::Counted,
         1584, 4752},
        {"vertical matrix", model("Vert Matrix", 10, 50, 1), Kind::Counted, 500, 1500},
        {"more strands than nodes: one node each", model("Vert Matrix", 2, 5, 10), Kind::Counted,
         10, 30},
        {"matrix without strands", model("Horiz Matrix", 2, 5, 0), Kind::Invalid, 0, 0},
        {"tree 360", model("Tree 360", 16, 50, 2), Kind::Counted, 800, 2400},
        {"flat tree", model("Tree Flat", 8, 40, 1), Kind::Counted, 320, 960},
        {"sphere", model("Sphere", 20, 50, 2), Kind::Counted, 1000, 3000},
        {"spinner: strings x arms x nodes per arm", model("Spinner", 2, 10, 4), Kind::Counted, 80,
         240},
        {"star", model("Star", 1, 100, 5), Kind::Counted, 100, 300},
        {"circle", model("Circle", 2, 50, 1), Kind::Counted, 100, 300},
        {"wreath without parm2 takes 50", model("Wreath", 1, {}), Kind::Counted, 50, 150},
        {"icicles", model("Icicles", 4, 40, 1), Kind::Counted, 160, 480},
        {"window frame: top, both sides, bottom", model("Window Frame", 20, 15, 20), Kind::Counted,
         70, 210},
        {"poly line of parm2 lights", model("Poly Line", 1, 100, 1), Kind::Counted, 100, 300},
        {"poly line rounds up to whole drops",
         with(model("Poly Line", 1, 20, 1), [](XModel& m) { m.dropPattern = "3,-4,5"; }),
         Kind::Counted, 24, 72},
        {"poly line segments past its points are not counted",
         with(model("Poly Line", 1, 7, 1),
              [](XModel& m) {
                  // Three points make two segments, 0 and 1; segment 2's 99 lights lie past them,
                  // so the count is 10 + 5 = 15 nodes.
                  m.individualSegments = true;
                  m.numPoints = 3;
                  m.segments = {{0, 10}, {1, 5}, {2, 99}};
              }),
         Kind::Counted, 15, 45},
        {"poly line segments take drops in turn",
         with(model("Poly Line", 1, 7, 1),
              [](XModel& m) {
                  // Segments of 3 and 2 lights take the drops 2,3 in turn, 2 + 3 + 2 and 3 + 2,
                  // for 7 + 5 = 12 nodes.
                  m.individualSegments = true;
                  m.numPoints = 3;
                  m.dropPattern = "2,3";
                  m.segments = {{0, 3}, {1, 2}};
              }),
         Kind::Counted, 12, 36},
        {"poly line whose drops hold no lights",
         with(model("Poly Line", 1, 10, 1), [](XModel& m) { m.dropPattern = "0"; }), Kind::Invalid,
         0, 0},
        {"custom: each node number once, gaps keep their channels",
         with(model("Custom", 4, 2, 1), [](XModel& m) { m.customModel = "1,2,,3;,5,, x"; }),
         Kind::Counted, 4, 15},
        {"custom compressed wins, a cell written twice holds the later node",
         with(model("Custom", 3, 2, 1),
              [](XModel& m) {
                  // The compressed form is read and the plain one ignored; node 9 replaces node 2
                  // in the cell both name, which leaves nodes 1, 9 and 7, and channels run to the
                  // highest node number, 9 × 3 = 27, just as nodes 1, 2, 3 and 5 give 15 in the
                  // case before.
                  m.customModel = "1,2,3,4,5,6,7,8";
                  m.customModelCompressed = "1,0,0;2,0,1;9,0,1;7,1,2,0";
              }),
         Kind::Counted, 3, 27},
        {"DMX fixture: its channels, no pixels", model("DmxMovingHeadAdv", 12, 1, 1), Kind::Dmx, 0,
         12},
        {"negative parm", model("Circle", 2, -5, 1), Kind::Invalid, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelNodeCount count = countNodes(c.model);
        // The reason is printed when the kind differs, to show why a count came out as it did.
        EXPECT_EQ(count.kind, c.kind) << count.reason;
        EXPECT_EQ(count.nodes, c.nodes);
        EXPECT_EQ(count.channels, c.channels);
        EXPECT_EQ(count.reason.empty(), c.kind == Kind::Counted || c.kind == Kind::Dmx);
    }
}

TEST(ModelNodes, ATypeNotCoveredIsNamedNotGuessed) {
    // The empty type is checked too, and its reason must still hold the type in quotes, which here
    // is just two quote marks.
    for (const char* type : {"Cube", "Channel Block", "Image", "MultiPoint", ""}) {
        SCOPED_TRACE(type);
        // The parms are plausible for any type, so the refusal comes from the type alone.
        const ModelNodeCount count = countNodes(model(type, 5, 50, 5));
        EXPECT_EQ(count.kind, Kind::NotCovered);
        EXPECT_EQ(count.nodes, 0);
        EXPECT_NE(count.reason.find(std::string("\"") + type + "\""), std::string::npos)
            << count.reason;
    }
}

// Unknown and empty string types fall back to three channels a node, with a node per light rather
// than per string.
TEST(ModelNodes, ChannelsPerNodeFollowTheStringType) {
    const struct {
        const char* stringType;
        int64_t channels;
        bool onePerString;
    } cases[] = {
        {"RGB Nodes", 3, false},
        {"BGR Nodes", 3, false},
        {"RGBW Nodes", 4, false},
        {"WRGB Nodes", 4, false},
        {"GRBW Nodes", 4, false},
        {"RGBWW Nodes", 5, false},
        {"Node Single Color", 1, false},
        {"Single Color Red", 1, true},
        {"Single Color Intensity", 1, true},
        {"Strobes", 1, true},
        {"3 Channel RGB", 3, true},
        {"4 Channel RGBW", 4, true},
        {"4 Channel WRGB", 4, true},
        {"Superstring", 1, true},
        {"something new", 3, false},
        {"", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stringType);
        EXPECT_EQ(channelsPerNode(c.stringType), c.channels);
        EXPECT_EQ(oneNodePerString(c.stringType), c.onePerString);
    }
}

// Where parm1 is not a string count, as for window frame and custom, the count comes from
// elsewhere; zero strings, and types without strings, give 1.
TEST(ModelNodes, StringsAreCountedWhereEachTypeKeepsThem) {
    const struct {
        const char* name;
        XModel model;
        int64_t strings;
    } cases[] = {
        {"matrix: parm1", model("Horiz Matrix", 16, 100, 3), 16},
        {"tree: parm1", model("Tree 360", 8, 50, 1), 8},
        {"arches: one string per arch", model("Arches", 4, 25, 1), 4},
        {"spinner", model("Spinner", 3, 10, 4), 3},
        {"window frame: parm1 is its top, one string", model("Window Frame", 20, 15, 20), 1},
        {"custom: parm1 is its width, the count is its own",
         with(model("Custom", 30, 20, 1), [](XModel& m) { m.stringCount = 3; }), 3},
        {"custom without a count", model("Custom", 30, 20, 1), 1},
        {"poly line", with(model("Poly Line", 1, 100, 1), [](XModel& m) { m.stringCount = 2; }), 2},
        {"no strings is one", model("Single Line", 0, 50), 1},
        {"a type without strings", model("Cube", 5, 5, 5), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringCount(c.model), c.strings);
    }
}

}  // namespace
}  // namespace glintra::show
