/*
 * Tests how a show's layout for controller "Left" becomes a planned controller record. plan()
 * hands planFromShow the networks controller, the target record, Left's channel spans and the
 * show's ports and models. It reads back an entry whose state is Changes, Unchanged or Refused,
 * together with a reason, a layout line, notes and the planned record. The fixtures are a networks
 * file of four 510-channel universes, a four-output controller in the simple layout and a
 * two-output show, and each test alters one piece. The last test checks showOutputs, which
 * measures an output's channel span from its models.
 */
#include "rules/show/ShowImport.h"

#include <gtest/gtest.h>

#include "rules/fleet/PatchRows.h"
#include "rules/show/ShowOutputs.h"
#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::show {
namespace {

using fleet::testing::currentController;
using fleet::testing::legacyController;
using fleet::testing::setOutput;
using State = ImportEntry::State;

// "Left" owns show channels 1 to 2040: universes 1 to 4 of 510 channels.
XNetworksFile leftShow(int64_t channelsEach = 510) {
    XNetworksFile file;
    XController left;
    left.name = "Left";
    left.type = "Ethernet";
    left.ip = "10.77.0.41";
    left.protocol = "E131";
    // Universes 1 to 4 take show channels in turn, 510 each by default; leftShow(512) changes the
    // size of every universe.
    for (int64_t u = 1; u <= 4; ++u) left.universes.push_back({u, channelsEach});
    file.controllers.push_back(left);
    return file;
}

// Four outputs of 170 RGB pixels laid out simply from universe 1: one universe each.
TGlintraCtrl simpleFour() {
    TGlintraCtrl c = currentController({10, 77, 0, 41}, "Left", 4);
    c.SimpleConfig = 1;
    c.MaxPixels = 1024;
    // Output o starts at universe o channel 1, so each of the four fills one universe with 170 × 3
    // = 510 channels.
    for (int o = 1; o <= 4; ++o) setOutput(c, o, static_cast<uint16_t>(o), 1, 170);
    return c;
}

XModel model(std::string name, std::optional<std::string> colourOrder = std::nullopt) {
    XModel m;
    m.name = std::move(name);
    m.connection = XControllerConnection{};
    m.connection->colorOrder = std::move(colourOrder);
    return m;
}

PortModel on(std::string name, int64_t firstChannel, int64_t nodes, int64_t perNode = 3) {
    PortModel m;
    m.model = std::move(name);
    m.firstChannel = firstChannel;
    m.nodes = nodes;
    // A perNode other than 3 gives a model more channels per pixel, as the RGBW refusal case uses.
    m.channels = nodes * perNode;
    return m;
}

ControllerPort port(int64_t output, std::vector<PortModel> models) {
    ControllerPort p;
    p.controller = "Left";
    p.port = output;
    p.models = std::move(models);
    return p;
}

struct Show {
    XNetworksFile file = leftShow();
    std::vector<XModel> models;
    std::vector<ControllerPort> ports;
};

// Output 1: Arch (100 pixels, G-R-B, reversed, 2 nulls) then Eave (50) from 1/1; output 2:
// Tree, 100 pixels from 1/451, running on into universe 2.
Show archEaveTree() {
    Show show;
    show.models = {model("Arch", "GRB"), model("Eave"), model("Tree", "BGR")};
    show.models[0].connection->reverse = 1;
    show.models[0].connection->startNulls = 2;
    // Arch covers channels 1 to 300 and Eave 301 to 450, 150 pixels on output 1; Tree covers 451
    // to 750, the last 60 channels of universe 1 and the first 240 of universe 2.
    show.ports = {port(1, {on("Arch", 1, 100), on("Eave", 301, 50)}),
                  port(2, {on("Tree", 451, 100)})};
    return show;
}

ImportEntry plan(const Show& show, const TGlintraCtrl& target) {
    const std::vector<std::string> members{"Left"};
    return planFromShow(show.file.controllers[0], target, spansOf(show.file, members), show.ports,
                        show.models);
}

TEST(ShowImport, EachOutputTakesItsModelsAndTheOthersKeepTheirSettings) {
    const TGlintraCtrl target = simpleFour();
    const ImportEntry entry = plan(archEaveTree(), target);
    ASSERT_EQ(entry.state, State::Changes) << entry.reason;
    // The layout line names the outputs taken from the show, and the record leaves the simple
    // layout for per-output starts.
    EXPECT_EQ(entry.layout, "per output, from the show's models on outputs 1, 2");
    const TGlintraCtrl& r = entry.plan.record;
    EXPECT_EQ(fleet::outputPlan(r).simple, false);
    // Output 1: 150 pixels from 1/1 after 2 nulls, G-R-B (index 2 of the list), reversed.
    EXPECT_EQ(r.NumNodes[0], 150u);
    EXPECT_EQ(r.AdvUniv[0], 1);
    EXPECT_EQ(r.AdvChan[0], 1);
    EXPECT_EQ(r.AdvNull[0], 2);
    EXPECT_EQ(r.AdvRgbOrder[0], 2);
    EXPECT_EQ(r.AdvReverse[0], 1);
    // Output 2: 100 pixels from 1/451; B-G-R is the list's last three-colour order.
    EXPECT_EQ(r.NumNodes[1], 100u);
    EXPECT_EQ(r.AdvUniv[1], 1);
    EXPECT_EQ(r.AdvChan[1], 451);
    EXPECT_EQ(r.AdvRgbOrder[1], 5);
    EXPECT_EQ(r.AdvReverse[1], 0);
    // Outputs 3 and 4 stay where the simple layout had them, clear of the show's channels.
    EXPECT_EQ(r.NumNodes[2], 170u);
    EXPECT_EQ(r.AdvUniv[2], 3);
    EXPECT_EQ(r.NumNodes[3], 170u);
    EXPECT_EQ(r.AdvUniv[3], 4);
    // No notes are expected, since outputs 3 and 4 overlap neither of the universes the show uses.
    EXPECT_TRUE(entry.notes.empty());

    // Planned again against the controller as it then is, nothing changes.
    EXPECT_EQ(plan(archEaveTree(), r).state, State::Unchanged);
}

TEST(ShowImport, AnOutputInTheShowsWayIsEmptiedAndSaysSo) {
    Show show = archEaveTree();
    // Tree grows to 250 pixels: 1/451 to 3/180, over output 3's universe.
    show.ports[1].models[0] = on("Tree", 451, 250);
    // Tree now covers 451 to 1200: 60 channels of universe 1, all 510 of universe 2 and 180 of
    // universe 3, where output 3 starts; output 4 on universe 4 is untouched.
    const ImportEntry entry = plan(show, simpleFour());
    ASSERT_EQ(entry.state, State::Changes) << entry.reason;
    EXPECT_EQ(entry.plan.record.NumNodes[2], 0u);
    EXPECT_EQ(entry.plan.record.NumNodes[3], 170u);
    EXPECT_EQ(entry.notes, std::vector<std::string>{
                               "output 3 (170 pixels) would take channels the show gives output 2 "
                               "(1/451 to 3/180): it is set to 0 pixels"});
}

TEST(ShowImport, WhatTheControllerCannotTakeIsRefusedWithTheReason) {
    TGlintraCtrl rgbw = simpleFour();
    // LedType 1 sets the record to 4-colour pixels, so the unchanged show's 3-channel pixels are
    // refused at output 1.
    rgbw.LedType = 1;
    TGlintraCtrl legacy = legacyController({10, 77, 0, 41}, "Left");
    legacy.NumStrings = 4;
    legacy.SacnUniv = 0;

    // In the 512-channel case, Tree's 300 channels from 451 take 62 of universe 1 and end at 2/238
    // in the show. The controller takes only 510 per universe, 60 and then 240, and ends at 2/240.
    // The 62 channels are 20 pixels and 2 channels, so pixel 21 is split.
    const struct {
        const char* name;
        void (*change)(Show&);
        TGlintraCtrl target;
        std::string reason;
    } cases[] = {
        {"an output the controller lacks", [](Show& s) { s.ports[1].port = 5; }, simpleFour(),
         "the show puts models on output 5, the controller has 4 outputs"},
        {"more pixels than an output drives",
         [](Show& s) { s.ports[1].models[0] = on("Tree", 451, 1100); }, simpleFour(),
         "output 2: the show has 1100 pixels there, the output drives at most 1024"},
        {"four channels per pixel on a controller of RGB pixels",
         [](Show& s) { s.ports[1].models[0] = on("Tree", 451, 100, 4); }, simpleFour(),
         "output 2 carries 4 channel(s) per pixel in the show, but the controller is set to "
         "3-colour (RGB) pixels"},
        {"RGB nodes on a controller of RGBW pixels", [](Show&) {}, rgbw,
         "output 1 carries 3 channel(s) per pixel in the show, but the controller is set to "
         "4-colour (RGBW) pixels"},
        {"a colour order the controller does not offer",
         [](Show& s) { s.models[0].connection->colorOrder = "RGBW"; }, simpleFour(),
         "output 1: the show asks for colour order RGBW, which the controller does not offer for "
         "3-colour pixels"},
        {"universes of 512 channels: a pixel straddles universes 1 and 2",
         [](Show& s) { s.file = leftShow(512); }, simpleFour(),
         "output 2 runs from 1/451 to 2/238 in the show, but the controller would lay it out to "
         "2/240: it takes 510 channels of 3-colour pixels from each universe, one universe after "
         "the other"},
        {"a start outside the controller's universes",
         [](Show& s) { s.ports[1].models[0] = on("Tree", 2100, 10); }, simpleFour(),
         "output 2: the show starts it at channel 2100, outside this controller's universes"},
        {"a legacy controller takes ten null pixels at most",
         [](Show& s) { s.models[0].connection->startNulls = 11; }, legacy,
         "output 1: the show puts 11 null pixels before it, the controller takes at most 10"},
    };
    // Each case edits a fresh show; start 2100 lies past Left's last channel, 4 × 510 = 2040.
    for (const auto& c : cases) {
        Show show = archEaveTree();
        c.change(show);
        const ImportEntry entry = plan(show, c.target);
        EXPECT_EQ(entry.state, State::Refused) << c.name;
        // The reason is compared whole, so both its wording and its numbers are checked.
        EXPECT_EQ(entry.reason, c.reason) << c.name;
    }
}

TEST(ShowImport, SettingsThatHaveNoPlaceOnTheControllerAreNoted) {
    Show show = archEaveTree();
    // Gamma on Arch, remote 2 on Eave's port entry and an RGB order on Eave each yield a note
    // without a refusal; the notes list gamma first, then the remote, which is named B, then the
    // colour order.
    show.models[0].connection->gamma = 2.2;
    show.models[1].connection->colorOrder = "RGB";
    show.ports[0].models[1].smartRemote = 2;
    const ImportEntry entry = plan(show, simpleFour());
    ASSERT_EQ(entry.state, State::Changes) << entry.reason;
    EXPECT_EQ(entry.notes,
              (std::vector<std::string>{
                  "output 1: gamma 2.2 is left alone; the controller keeps one gamma for all its "
                  "outputs",
                  "model \"Eave\" is on smart remote B of output 1: these controllers have no "
                  "smart receivers, so it counts on the output itself",
                  "model \"Eave\" asks for colour order RGB; output 1 takes GRB from \"Arch\", the "
                  "first model on it"}));
}

TEST(ShowImport, AControllerWithoutModelsIsPlannedFromTheNetworksFileAlone) {
    Show show = archEaveTree();
    // With no ports the plan comes from the networks file's universes alone; the simple
    // four-output record already starts at 1/1, so nothing changes.
    show.ports.clear();
    const std::vector<TGlintraCtrl> found{simpleFour()};
    const ImportPlan plan = planShowImport(show.file, found, {}, show.models, show.ports);
    ASSERT_EQ(plan.entries.size(), 1u);
    EXPECT_EQ(plan.entries[0].state, State::Unchanged) << plan.entries[0].reason;
    EXPECT_EQ(plan.entries[0].layout, "simple, from universe 1 channel 1");
}

TEST(ShowOutputs, AnOutputSpansItsModelsGroupedPixelsIncluded) {
    std::vector<XModel> models{model("A"), model("B"), model("C")};
    models[0].connection->groupCount = 3;
    // B lies inside A (counted once), C starts after a gap of 30 channels.
    const std::vector<ControllerPort> ports{
        port(1, {on("A", 1, 100), on("B", 31, 10), on("C", 331, 20)})};
    // A covers channels 1 to 300, so B's 31 to 60 add nothing; C's 20 nodes take 331 to 390, the
    // last channel of the span.
    const std::vector<ShowOutput> outputs = showOutputs(ports, models);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].span.firstChannel, 1);
    EXPECT_EQ(outputs[0].span.channels, 390);
    EXPECT_EQ(outputs[0].pixels, 130 * 3);
    // The gap from 301 to 330 gives a note, not a refusal, because the output still drives pixels
    // over it.
    EXPECT_EQ(outputs[0].notes,
              std::vector<std::string>{"the show leaves channels 301 to 330 before \"C\" unused: "
                                       "output 1 drives pixels there too"});
}

}  // namespace
}  // namespace glintra::show
