// Start channels in every form xLights writes, followed from model to model, and the models laid
// out on each controller port.
#include "rules/show/StartChannels.h"

#include <gtest/gtest.h>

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
    m.modelChain = std::move(chain);
    return m;
}

// Stage's channels are 1 to 1020, Porch's 1021 to 2044.
const std::vector<ShowController> kControllers = {
    {"Stage", "10.0.0.5", {{1, 510}, {2, 510}}},
    {"Porch", "10.0.0.6", {{1, 512}, {7, 512}}},
};

TEST(StartChannelText, EachFormIsTakenApart) {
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
        EXPECT_EQ(result[i].model, expected[i].model);
        EXPECT_EQ(result[i].error, "");
        EXPECT_EQ(result[i].firstChannel, expected[i].first);
    }
}

TEST(StartChannels, UnknownReferencesAndCyclesAreErrorsNamingTheModel) {
    XModel cube = line("Cube1", "!Stage:1");
    cube.displayAs = "Cube";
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
        if (std::string(expected[i].mentions).empty()) {
            EXPECT_TRUE(result[i].resolved()) << result[i].error;
            continue;
        }
        EXPECT_FALSE(result[i].resolved());
        EXPECT_EQ(result[i].firstChannel, 0);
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
        models.push_back(line("m" + std::to_string(i), i + 1 < kCount ? "@" + next + ":151" : "1"));
    }
    const std::vector<ModelChannels> result = resolveStartChannels(models, kControllers);
    EXPECT_EQ(result.back().firstChannel, 1);
    EXPECT_EQ(result.front().firstChannel, 1 + int64_t{150} * (kCount - 1));
}

XModel onPort(XModel m, int64_t port, int64_t smartRemote = 0, std::string controller = {}) {
    m.controller = std::move(controller);
    XControllerConnection c;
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
    const PortPlan plan = portPlan(models, resolveStartChannels(models, kControllers));
    ASSERT_EQ(plan.ports.size(), 2u);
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
    EXPECT_EQ(order, (std::vector<std::string>{"Roof", "Gutter", "Remote A", "Remote B"}));
    EXPECT_EQ(stage.models[1].firstChannel, 151);
    EXPECT_EQ(stage.models[1].nodes, 50);
    EXPECT_EQ(stage.nodes, 200);
    ASSERT_EQ(plan.unplaced.size(), 2u);
    EXPECT_NE(plan.unplaced[0].find("\"Cube\""), std::string::npos) << plan.unplaced[0];
    EXPECT_NE(plan.unplaced[1].find("\"Nobody\""), std::string::npos) << plan.unplaced[1];
}

}  // namespace
}  // namespace glintra::show
