/*
 * Tests the port sheet, which sets a show's layout for one controller beside a controller record,
 * output by output, and names each place where they differ. spansOf turns the networks file into
 * the chosen controllers' channel spans. locate maps a show channel into those spans as a universe
 * and channel. portSheet combines the spans, the show's ports and models and the record into
 * per-output rows. Each mismatch case starts from fresh fixtures that agree and then applies one
 * change, so it expects exactly the message that change causes.
 */
#include "rules/show/PortSheet.h"

#include <gtest/gtest.h>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::show {
namespace {

using fleet::testing::currentController;
using fleet::testing::setOutput;

// "Other" takes show channels 1 to 510; "Left" follows with universes 1 to 3 from channel 511,
// so a sheet must count Left's channels from its own first, not from the show's.
XNetworksFile twoControllers() {
    XNetworksFile file;
    file.controllers.resize(2);
    file.controllers[0].name = "Other";
    file.controllers[0].protocol = "E131";
    file.controllers[0].universes = {{9, 510}};
    file.controllers[1].name = "Left";
    file.controllers[1].protocol = "E131";
    // Left's universes take show channels 511 to 1020, 1021 to 1530 and, with 600 counted as 512,
    // 1531 to 2042.
    file.controllers[1].universes = {{1, 510}, {2, 510}, {3, 600}};
    return file;
}

XModel model(std::string name) {
    XModel m;
    m.name = std::move(name);
    m.connection = XControllerConnection{};
    return m;
}

// The show's models of the sheet; Arch, first on output 1, gives that port its settings.
std::vector<XModel> showModels() {
    std::vector<XModel> models{model("Arch"), model("Line"), model("Tree")};
    // Only Arch gets a colour order and reverse; Line and Tree get connections with neither.
    models[0].connection->colorOrder = "GRB";
    models[0].connection->reverse = 1;
    return models;
}

PortModel portModel(std::string name, int64_t firstChannel, int64_t nodes) {
    PortModel m;
    m.model = std::move(name);
    m.firstChannel = firstChannel;
    m.nodes = nodes;
    // Three channels per node: these models are taken as RGB pixels.
    m.channels = nodes * 3;
    return m;
}

ControllerPort port(int64_t output, std::vector<PortModel> models) {
    ControllerPort p;
    p.controller = "Left";
    p.port = output;
    p.models = std::move(models);
    return p;
}

// Output 1: Arch (50 pixels) then Line (120) from Left's channel 1; output 2: Tree (300) from
// universe 2 channel 451.
std::vector<ControllerPort> leftPorts() {
    return {port(1, {portModel("Arch", 511, 50), portModel("Line", 661, 120)}),
            port(2, {portModel("Tree", 1471, 300)})};
}

// A controller laid out per output as the show has it.
TGlintraCtrl matchingLeft() {
    TGlintraCtrl c = currentController({10, 77, 0, 41}, "Left", 2);
    // The arguments after the record are output, universe, start channel and pixel count, as the
    // message of the "another start" case shows.
    setOutput(c, 1, 1, 1, 170);
    setOutput(c, 2, 2, 451, 300);
    return c;
}

TEST(PortSheet, LocatesShowChannelsInTheControllersOwnUniverses) {
    const XNetworksFile file = twoControllers();
    const std::vector<std::string> names{"Left"};
    const std::vector<ShowSpan> spans = spansOf(file, names);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].firstChannel, 511);
    // The third universe's MaxChannels of 600 counts as 512.
    EXPECT_EQ(spans[0].universes[2].channels, 512);
    const struct {
        int64_t channel;
        std::optional<UniverseChannel> expected;
    } cases[] = {
        {510, std::nullopt},  // Other's last channel
        {511, UniverseChannel{1, 1}},  {1020, UniverseChannel{1, 510}},
        {1021, UniverseChannel{2, 1}}, {2042, UniverseChannel{3, 512}},
        {2043, std::nullopt},  // past Left's last universe
    };
    for (const auto& c : cases) {
        // Channel 1021 shows each universe restarting at channel 1 once the 510 channels of the
        // one before are used.
        EXPECT_EQ(locate(spans, c.channel), c.expected) << c.channel;
    }
}

TEST(PortSheet, EachDifferenceBetweenShowAndControllerIsNamed) {
    const XNetworksFile file = twoControllers();
    const std::vector<std::string> names{"Left"};
    const std::vector<ShowSpan> spans = spansOf(file, names);

    const struct {
        const char* name;
        void (*change)(TGlintraCtrl&, std::vector<ControllerPort>&, std::vector<XModel>&);
        std::vector<std::vector<std::string>> expected;  // per output
    } cases[] = {
        {"as the show has it", [](auto&, auto&, auto&) {}, {{}, {}}},
        {"too few pixels",
         [](TGlintraCtrl& c, auto&, auto&) { c.NumNodes[0] = 100; },
         {{"the show has 170 pixels here, the output drives 100: the last 70 stay dark"}, {}}},
        {"too many pixels",
         [](TGlintraCtrl& c, auto&, auto&) { c.NumNodes[1] = 310; },
         {{},
          {"the show has 300 pixels here, the output drives 310: the show sends nothing to the "
           "last 10"}}},
        {"another start",
         [](TGlintraCtrl& c, auto&, auto&) { setOutput(c, 2, 3, 1, 300); },
         {{}, {"the show starts this output at 2/451, the controller at 3/1"}}},
        {"null pixels count among the output's pixels on both sides",
         [](TGlintraCtrl& c, auto&, std::vector<XModel>& models) {
             // NumNodes is raised to 171 along with the 1 null, and no pixel-count message is
             // expected, only one about the null counts.
             models[0].connection->startNulls = 2;
             c.NumNodes[0] = 171;
             c.AdvNull[0] = 1;
         },
         {{"the show puts 2 null pixels before this output, the controller 1"}, {}}},
        {"a start outside the controller",
         [](auto&, std::vector<ControllerPort>& ports, auto&) {
             // Channel 100 lies in Other's 1 to 510, so it cannot be placed in Left's spans.
             ports[1].models[0].firstChannel = 100;
         },
         {{},
          {"the show starts this output at channel 100 (Tree), outside this controller's "
           "universes"}}},
        {"an output the controller does not have",
         [](auto&, std::vector<ControllerPort>& ports, auto&) { ports[1].port = 3; },
         {{}, {"the show puts models on output 3, the controller has 2 outputs"}}},
    };
    for (const auto& c : cases) {
        TGlintraCtrl record = matchingLeft();
        std::vector<ControllerPort> ports = leftPorts();
        std::vector<XModel> models = showModels();
        // change edits fresh copies, so no case leaks into the next.
        c.change(record, ports, models);
        const PortSheet sheet = portSheet("Left", spans, ports, models, record);
        ASSERT_EQ(sheet.outputs.size(), c.expected.size()) << c.name;
        for (std::size_t o = 0; o < c.expected.size(); ++o) {
            EXPECT_EQ(sheet.outputs[o].mismatches, c.expected[o]) << c.name << ", output " << o + 1;
        }
        // matches() is expected to be true only in the case with no mismatch on either output.
        EXPECT_EQ(sheet.matches(), c.expected == decltype(c.expected)({{}, {}})) << c.name;
    }
}

TEST(PortSheet, AnOutputCarriesItsModelsStartAndTheFirstModelsSettings) {
    const XNetworksFile file = twoControllers();
    const std::vector<std::string> names{"Left"};
    const std::vector<XModel> models = showModels();
    const PortSheet sheet =
        portSheet("Left", spansOf(file, names), leftPorts(), models, matchingLeft());
    ASSERT_EQ(sheet.outputs.size(), 2u);
    const SheetOutput& first = sheet.outputs[0];
    EXPECT_EQ(first.output, 1);
    ASSERT_EQ(first.models.size(), 2u);
    EXPECT_EQ(first.models[1].name, "Line");
    EXPECT_EQ(first.models[1].pixels, 120);
    EXPECT_EQ(first.models[1].startChannel, 661);
    // showPixels sums the output's models, 50 plus 120.
    EXPECT_EQ(first.showPixels, 170);
    EXPECT_EQ(first.start, (UniverseChannel{1, 1}));
    // The show's GRB is written with hyphens, and a reverse of 1 reads as true.
    EXPECT_EQ(first.colourOrder, "G-R-B");
    EXPECT_EQ(first.reverse, true);
    EXPECT_EQ(first.controllerPixels, 170);
    // Tree's connection sets neither colour order nor reverse, so output 2 has neither to show.
    EXPECT_EQ(sheet.outputs[1].colourOrder, std::nullopt);
    EXPECT_EQ(sheet.outputs[1].reverse, std::nullopt);
}

}  // namespace
}  // namespace glintra::show
