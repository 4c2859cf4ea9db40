// Start channels in every form xLights writes, followed from model to model, and the models laid
// out on each controller port.
#include "rules/show/StartChannels.h"

#include <gtest/gtest.h>

#include <map>

#include "rules/show/XLightsModelsPorts.h"

namespace glintra::show {
namespace {

using Form = StartChannelRef::Form;

// A line of 50 RGB pixels: 150 channels.
XModel line(std::string name, std::string startChannel, std::string chain = {}) {
    XModel m;
    m.name = std::move(name);
    m.displayAs = "Single Line";
    m.parm1 = 1;
    m.parm2 = 50;
    m.startChannel = std::move(startChannel);
    // The chain stands in for the start when startChannel is empty, as Arch and Loop rely on.
    m.modelChain = std::move(chain);
    return m;
}

// Stage's channels are 1 to 1020, Porch's 1021 to 2044.
const std::vector<ShowController> kControllers = {
    {"Stage", "10.0.0.5", {{1, 510}, {2, 510}}},
    {"Porch", "10.0.0.6", {{1, 512}, {7, 512}}},
};

TEST(StartChannelText, EachFormIsTakenApart) {
    // A bare number is absolute, ! names a controller, > and < follow a model, @ sits at a model,
    // and # gives a universe and channel with an optional address. Zero, trailing text, a missing
    // name or channel, a surplus field, a non-numeric universe and a number beyond int64 are all
    // Invalid.
    const struct {
        const char* text;
        Form form;
        std::string name;
        int64_t universe;
        int64_t channel;
    } cases[] = {
        {"1234", Form::Absolute, "", 0, 1234},
        {" 7 ", Form::Absolute, "", 0, 7},
        {"!Stage:12", Form::Controller, "Stage", 0, 12},
        {"! Stage Left :3", Form::Controller, "Stage Left", 0, 3},
        {">Roof:1", Form::AfterModel, "Roof", 0, 1},
        {"<Roof:2", Form::AfterModel, "Roof", 0, 2},
        {"@Roof:4", Form::AtModel, "Roof", 0, 4},
        {"#5:1", Form::Universe, "", 5, 1},
        {"#10.0.0.6:7:20", Form::AddressUniverse, "10.0.0.6", 7, 20},
        {"", Form::Invalid, "", 0, 0},
        {"0", Form::Invalid, "", 0, 0},
        {"12a", Form::Invalid, "", 0, 0},
        {">Roof:", Form::Invalid, "", 0, 0},
        {">:1", Form::Invalid, "", 0, 0},
        {"!Stage:1:2", Form::Invalid, "", 0, 0},
        {"#1:2:3:4", Form::Invalid, "", 0, 0},
        {"#x:1", Form::Invalid, "", 0, 0},
        {"2:5", Form::Invalid, "", 0, 0},
        {":5", Form::Invalid, "", 0, 0},
        {"99999999999999999999", Form::Invalid, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const StartChannelRef ref = parseStartChannel(c.text);
        EXPECT_EQ(ref.form, c.form) << ref.error;
        EXPECT_EQ(ref.name, c.name);
        EXPECT_EQ(ref.universe, c.universe);
        EXPECT_EQ(ref.channel, c.channel);
        // Invalid text also keeps name, universe and channel at their empty or zero values, as the
        // rows above expect.
        EXPECT_EQ(ref.error.empty(), c.form != Form::Invalid);
    }
}

TEST(StartChannels, EveryFormResolvesAgainstTheControllers) {
    XModel cube = line("Cube1", "!Stage:1");
    cube.displayAs = "Cube";
    const std::vector<XModel> models = {
        line("Gutter", ">Roof:1"),  // before the model it follows: order does not matter
        line("Roof", "!Stage:1"),
        line("Door", "@Gutter:4"),
        line("Bush", "#7:1"),
        line("Path", "#10.0.0.6:1:10"),
        line("Step", "#1:10"),  // universe 1 without an address:
                                // Stage's, the first
        line("Fence", "700"),
        line("Arch", "", ">Fence"),  // chained with no start
                                     // channel of its own
        line("Lamp", "!Porch:3"),
        line("Post", ">Arch:11"),
        cube,
    };
    // Gutter follows Roof's last channel 150, so it starts at 151; Door is Gutter's 151 plus 4
    // less 1; Bush is Porch's universe 7, which starts at 1533; Path is 1021 + 9; Arch follows
    // Fence's 700 to 849; Post is 11 past Arch's last, 999; Lamp is Porch's third channel, 1023.
    const struct {
        const char* model;
        int64_t first;
    } expected[] = {
        {"Gutter", 151}, {"Roof", 1},    {"Door", 154},  {"Bush", 1533},
        {"Path", 1030},  {"Step", 10},   {"Fence", 700}, {"Arch", 850},
        {"Lamp", 1023},  {"Post", 1010}, {"Cube1", 1},
    };
    const std::vector<ModelChannels> result = resolveStartChannels(models, kControllers);
    ASSERT_EQ(result.size(), std::size(expected));
    for (std::size_t i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(expected[i].model);
        // Results keep the input order, whatever order the references resolve in.
        EXPECT_EQ(result[i].model, expected[i].model);
        EXPECT_EQ(result[i].error, "");
        EXPECT_EQ(result[i].firstChannel, expected[i].first);
    }
}

TEST(StartChannels, UnknownReferencesAndCyclesAreErrorsNamingTheModel) {
    XModel cube = line("Cube1", "!Stage:1");
    cube.displayAs = "Cube";
    // Left and Right wait on each other; Star waits on Left; Self, and Loop through its chain,
    // wait on themselves. Cube1 resolves, but After needs Cube1's end, and its error names the
    // type Cube.
    const std::vector<XModel> models = {
        line("Tree", ">Ghost:1"),  line("Left", ">Right:1"),  line("Right", "@Left:1"),
        line("Star", ">Left:1"),   line("Self", "@Self:1"),   line("Far", "!Nobody:1"),
        line("Nowhere", "#99:1"),  line("Odd", "2:5"),        cube,
        line("After", ">Cube1:1"), line("Loop", "", ">Loop"),
    };
    const struct {
        const char* model;
        const char* mentions;
    } expected[] = {
        {"Tree", "\"Ghost\""}, {"Left", "\"Right\""}, {"Right", "itself"}, {"Star", "\"Left\""},
        {"Self", "itself"},    {"Far", "\"Nobody\""}, {"Nowhere", "99"},   {"Odd", "\"2:5\""},
        {"Cube1", ""},         {"After", "\"Cube\""}, {"Loop", "itself"},
    };
    const std::vector<ModelChannels> result = resolveStartChannels(models, kControllers);
    ASSERT_EQ(result.size(), std::size(expected));
    for (std::size_t i = 0; i < result.size(); ++i) {
        SCOPED_TRACE(expected[i].model);
        // An empty mention marks a model that is expected to resolve.
        if (std::string(expected[i].mentions).empty()) {
            EXPECT_TRUE(result[i].resolved()) << result[i].error;
            continue;
        }
        EXPECT_FALSE(result[i].resolved());
        EXPECT_EQ(result[i].firstChannel, 0);
        // rfind at position 0 checks that the error begins with model "Name".
        EXPECT_EQ(result[i].error.rfind("model \"" + std::string(expected[i].model) + "\"", 0), 0u)
            << result[i].error;
        EXPECT_NE(result[i].error.find(expected[i].mentions), std::string::npos) << result[i].error;
    }
}

TEST(StartChannels, ALongChainIsFollowedWithoutRecursion) {
    // Each model follows the next one in the file, so every model waits on all those after it.
    constexpr int kCount = 50000;
    std::vector<XModel> models;
    for (int i = 0; i < kCount; ++i) {
        const std::string next = "m" + std::to_string(i + 1);
        // Model i starts at model i+1's first channel plus 151 less 1; only the last model has a
        // fixed start, 1.
        models.push_back(line("m" + std::to_string(i), i + 1 < kCount ? "@" + next + ":151" : "1"));
    }
    const std::vector<ModelChannels> result = resolveStartChannels(models, kControllers);
    EXPECT_EQ(result.back().firstChannel, 1);
    // m0 starts at 1 + 150 × 49999 = 7499851; a resolver that recursed once per link would go
    // 50000 calls deep here.
    EXPECT_EQ(result.front().firstChannel, 1 + int64_t{150} * (kCount - 1));
}

// A model of `strings` strings of `perString` RGB nodes each.
XModel strings(std::string name, std::string type, int64_t count, int64_t perString,
               std::string startChannel) {
    XModel m = line(std::move(name), std::move(startChannel));
    m.displayAs = std::move(type);
    m.parm1 = count;
    m.parm2 = perString;
    m.parm3 = 1;
    return m;
}

XModel withStringStarts(XModel m, std::map<int64_t, std::string> starts) {
    // The map's texts count only when individualStartChannels is set; its keys are 0-based string
    // indexes, while errors name strings from 1.
    m.individualStartChannels = true;
    m.stringStartChannels = std::move(starts);
    return m;
}

TEST(StartChannels, IndividualStringStartsPlaceEachString) {
    XModel ignored = strings("Plain", "Arches", 3, 10, "!Stage:1");
    ignored.stringStartChannels = {{1, "!Porch:1"}};  // without Advanced="1" they do not count
    const std::vector<XModel> models = {
        // String 2 has no text of its own: it follows string 1.
        withStringStarts(strings("Arches", "Arches", 3, 50, "!Stage:1"),
                         {{0, "!Stage:1"}, {2, "!Porch:1"}}),
        withStringStarts(strings("Canes", "Candy Canes", 2, 10, "!Stage:501"),
                         {{0, " "}, {1, ">Arches:1"}}),
        withStringStarts(strings("Self", "Single Line", 2, 10, "!Stage:601"), {{1, "@Self:61"}}),
        withStringStarts(strings("Lost", "Arches", 2, 10, "!Stage:700"), {{1, ">Nobody:1"}}),
        withStringStarts(strings("Zero", "Arches", 2, 10, "!Stage:800"), {{1, "0"}}),
        ignored,
        line("After", ">Arches:1"),
        withStringStarts(strings("Many", "Arches", 5000, 1, "1"), {{0, "1"}}),
    };
    const std::vector<ModelChannels> result = resolveStartChannels(models, kControllers);
    ASSERT_EQ(result.size(), models.size());
    // String 1 of Arches has no text, so it follows string 0 at 1 + 150; string 2 is Porch channel
    // 1, 1021.
    EXPECT_EQ(result[0].stringStarts, (std::vector<int64_t>{1, 151, 1021}));
    // After Arches means after its furthest string, 1021 to 1170.
    EXPECT_EQ(result[1].stringStarts, (std::vector<int64_t>{501, 1171}));
    // The blank string 0 of Canes falls back to the model's start, 501, and its string 1, like
    // After, starts after the furthest string of Arches.
    EXPECT_EQ(result[6].firstChannel, 1171);
    // Self's @Self:61 is the model's own 601 plus 60, so a string may refer to its own model.
    EXPECT_EQ(result[2].stringStarts, (std::vector<int64_t>{601, 661}));
    // Lost's second string names an unknown model and Zero's reads 0, so each model fails as a
    // whole, keeps no string starts, and has an error naming string 2.
    for (std::size_t i : {3u, 4u}) {
        SCOPED_TRACE(models[i].name);
        EXPECT_FALSE(result[i].resolved());
        EXPECT_TRUE(result[i].stringStarts.empty());
        EXPECT_NE(result[i].error.find("string 2"), std::string::npos) << result[i].error;
    }
    EXPECT_NE(result[3].error.find("\"Nobody\""), std::string::npos) << result[3].error;
    // 5000 single-node strings are refused by their count, not laid out.
    EXPECT_NE(result[7].error.find("5000 strings"), std::string::npos) << result[7].error;
    // Plain resolves from its own start alone.
    EXPECT_TRUE(result[5].resolved());
    EXPECT_TRUE(result[5].stringStarts.empty());
}

XModel onPort(XModel m, int64_t port, int64_t smartRemote = 0, std::string controller = {}) {
    m.controller = std::move(controller);
    XControllerConnection c;
    // Every port in these tests reports ws2811 unless a case changes it, as Dumb does to DMX.
    c.protocol = "ws2811";
    c.port = port;
    c.smartRemote = smartRemote;
    m.connection = c;
    return m;
}

TEST(ModelPorts, ModelsAreListedPerPortInChannelOrder) {
    XModel fixture = onPort(line("Head", "!Stage:900"), 1, 0, "Stage");
    fixture.displayAs = "DmxMovingHead";
    XModel cube = onPort(line("Cube1", "!Stage:1000"), 2, 0, "Stage");
    cube.displayAs = "Cube";
    const std::vector<XModel> models = {
        onPort(line("Gutter", ">Roof:1"), 1, 0, "Stage"),
        onPort(line("Roof", "!Stage:1"), 1),  // its controller comes from its start channel
        onPort(line("Remote B", "!Stage:301"), 1, 2, "Stage"),
        onPort(line("Remote A", "!Stage:601"), 1, 1, "Stage"),
        onPort(line("Porch", "!Porch:1"), 1, 0, "Porch"),
        line("Loose", "!Stage:700"),  // on no port
        fixture,
        cube,
        onPort(line("Lost", ">Nobody:1"), 2, 0, "Stage"),
    };
    // portPlan pairs each model with its resolved channels, so a model whose start fails, like
    // Lost, cannot be placed.
    const PortPlan plan = portPlan(models, resolveStartChannels(models, kControllers));
    ASSERT_EQ(plan.ports.size(), 2u);
    // Porch comes before Stage; Stage port 2 holds only Cube1 and Lost, both unplaced, so it makes
    // no port.
    const ControllerPort& porch = plan.ports[0];
    EXPECT_EQ(porch.controller, "Porch");
    ASSERT_EQ(porch.models.size(), 1u);
    EXPECT_EQ(porch.models[0].firstChannel, 1021);
    const ControllerPort& stage = plan.ports[1];
    EXPECT_EQ(stage.controller, "Stage");
    EXPECT_EQ(stage.port, 1);
    EXPECT_EQ(stage.protocol, "ws2811");
    std::vector<std::string> order;
    for (const PortModel& m : stage.models) order.push_back(m.model);
    // Remote A at 601 comes before Remote B at 301, so the smart remote orders a port's models
    // before the channel does; the DMX fixture Head and the unwired Loose appear neither here nor
    // among the unplaced.
    EXPECT_EQ(order, (std::vector<std::string>{"Roof", "Gutter", "Remote A", "Remote B"}));
    EXPECT_EQ(stage.models[1].firstChannel, 151);
    EXPECT_EQ(stage.models[1].nodes, 50);
    // The port's nodes are the sum of its four models of 50.
    EXPECT_EQ(stage.nodes, 200);
    ASSERT_EQ(plan.unplaced.size(), 2u);
    EXPECT_NE(plan.unplaced[0].find("\"Cube\""), std::string::npos) << plan.unplaced[0];
    EXPECT_NE(plan.unplaced[1].find("\"Nobody\""), std::string::npos) << plan.unplaced[1];
}

TEST(ModelPorts, AModelOfSeveralStringsGivesEachPortItsString) {
    // Strings on consecutive ports.
    XModel matrix = onPort(strings("Matrix", "Horiz Matrix", 4, 50, "!Stage:1"), 5, 0, "Stage");
    // Four strings joined into one physical string ("ts"): all on its port.
    XModel tree = onPort(strings("Tree", "Tree 360", 4, 25, "!Stage:601"), 1, 0, "Stage");
    // With four strings per output the tree stays one row, string 0, of 100 nodes.
    tree.connection->stringsPerOutput = 4;
    // Its second string starts where its own text says, past a gap.
    XModel arches = onPort(
        withStringStarts(strings("Arches", "Arches", 2, 5, "!Stage:901"), {{1, "!Stage:1001"}}), 2,
        0, "Stage");
    // On remote A of port 3, cascading to remote B: ports 3 and 4 of the remote's group of
    // four, then the group's ports on remote B, then with the cascade used up port 5 on A.
    XModel remote = onPort(strings("Remote", "Single Line", 7, 10, "!Porch:101"), 3, 1, "Porch");
    // Remote's seven strings of 30 channels start at Porch 101, which is 1121. Strings 1 and 2 go
    // on ports 3 and 4 of remote A, strings 3 to 6 on ports 1 to 4 of remote B, and string 7, at
    // 1301, on port 5 of remote A.
    remote.connection->smartRemoteMaxCascade = 2;
    // Cascading along the port: remotes A and B of port 7 before port 8.
    XModel cascade = onPort(strings("Cascade", "Single Line", 3, 10, "!Porch:401"), 7, 1, "Porch");
    cascade.connection->smartRemoteMaxCascade = 2;
    // Cascade's strings from 1421 go on port 7 remote A, then port 7 remote B, then port 8 remote
    // A at 1481.
    cascade.connection->smartRemoteCascadeOnPort = true;
    // One string: whole on its port, however the connection would spread more.
    XModel single = onPort(strings("Single", "Single Line", 1, 20, "!Stage:931"), 8, 0, "Stage");
    single.connection->stringsPerOutput = 2;
    // Four strings joined in pairs: two physical strings of two strings' nodes each.
    XModel pairs = onPort(strings("Pairs", "Vert Matrix", 4, 10, "!Porch:501"), 5, 0, "Porch");
    // Pairs start at Porch 501, which is 1521; two strings of 10 make 20 nodes and 60 channels on
    // each of ports 5 and 6.
    pairs.connection->stringsPerOutput = 2;
    // Single-colour strings on a DMX output: one block of channels.
    XModel dmx = onPort(strings("Dumb", "Arches", 4, 1, "!Porch:701"), 2, 0, "Porch");
    dmx.stringType = "Single Color White";
    // Single Color White makes each string one node of one channel, and on DMX the four become one
    // row of 4 channels at Porch 701, which is 1721.
    dmx.connection->protocol = "DMX";
    // Far more strings than outputs: reported, not listed.
    XModel many = onPort(strings("Many", "Single Line", 5000, 1, "!Porch:601"), 1, 1, "Porch");
    const std::vector<XModel> models = {matrix, tree,  arches, remote, cascade,
                                        single, pairs, many,   dmx};

    // Within a port the rows put remote before channel, as Pairs (remote 0, 1521) ahead of Remote
    // (remote 1, 1301) on Porch port 5 shows.
    const PortPlan plan = portPlan(models, resolveStartChannels(models, kControllers));
    ASSERT_EQ(plan.unplaced.size(), 1u);
    EXPECT_NE(plan.unplaced[0].find("\"Many\" on port 1 of \"Porch\": it is wired as 5000"),
              std::string::npos)
        << plan.unplaced[0];
    const struct Row {
        std::string controller;
        int64_t port;
        std::string model;
        int64_t smartRemote;
        int64_t string;
        int64_t first;
        int64_t nodes;
        int64_t channels;
    } expected[] = {
        {"Porch", 1, "Remote", 2, 3, 1181, 10, 30},  {"Porch", 2, "Dumb", 0, 0, 1721, 4, 4},
        {"Porch", 2, "Remote", 2, 4, 1211, 10, 30},  {"Porch", 3, "Remote", 1, 1, 1121, 10, 30},
        {"Porch", 3, "Remote", 2, 5, 1241, 10, 30},  {"Porch", 4, "Remote", 1, 2, 1151, 10, 30},
        {"Porch", 4, "Remote", 2, 6, 1271, 10, 30},  {"Porch", 5, "Pairs", 0, 1, 1521, 20, 60},
        {"Porch", 5, "Remote", 1, 7, 1301, 10, 30},  {"Porch", 6, "Pairs", 0, 2, 1581, 20, 60},
        {"Porch", 7, "Cascade", 1, 1, 1421, 10, 30}, {"Porch", 7, "Cascade", 2, 2, 1451, 10, 30},
        {"Porch", 8, "Cascade", 1, 3, 1481, 10, 30}, {"Stage", 1, "Tree", 0, 0, 601, 100, 300},
        {"Stage", 2, "Arches", 0, 1, 901, 5, 15},    {"Stage", 3, "Arches", 0, 2, 1001, 5, 15},
        {"Stage", 5, "Matrix", 0, 1, 1, 50, 150},    {"Stage", 6, "Matrix", 0, 2, 151, 50, 150},
        {"Stage", 7, "Matrix", 0, 3, 301, 50, 150},  {"Stage", 8, "Matrix", 0, 4, 451, 50, 150},
        {"Stage", 8, "Single", 0, 0, 931, 20, 60},
    };
    std::vector<Row> rows;
    for (const ControllerPort& port : plan.ports) {
        int64_t nodes = 0;
        for (const PortModel& m : port.models) {
            rows.push_back({port.controller, port.port, m.model, m.smartRemote, m.string,
                            m.firstChannel, m.nodes, m.channels});
            nodes += m.nodes;
        }
        // Each port's node total must equal the sum of its rows' nodes.
        EXPECT_EQ(port.nodes, nodes) << "port " << port.port;
    }
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + ": " + expected[i].model);
        EXPECT_EQ(rows[i].controller, expected[i].controller);
        EXPECT_EQ(rows[i].port, expected[i].port);
        EXPECT_EQ(rows[i].model, expected[i].model);
        EXPECT_EQ(rows[i].smartRemote, expected[i].smartRemote);
        EXPECT_EQ(rows[i].string, expected[i].string);
        EXPECT_EQ(rows[i].first, expected[i].first);
        EXPECT_EQ(rows[i].nodes, expected[i].nodes);
        EXPECT_EQ(rows[i].channels, expected[i].channels);
    }
}

}  // namespace
}  // namespace glintra::show
