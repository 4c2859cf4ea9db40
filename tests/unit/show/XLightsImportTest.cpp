#include "rules/show/XLightsImport.h"

#include <gtest/gtest.h>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::show {
namespace {

using fleet::testing::currentController;
using fleet::testing::legacyController;
using fleet::testing::setOutput;
using State = ImportEntry::State;

// Four outputs of 170 RGB pixels laid out simply from universe 1 channel 1: one universe each.
TGlintraCtrl simpleFour() {
    TGlintraCtrl c = currentController({10, 77, 0, 41}, "Left", 4);
    c.SimpleConfig = 1;
    for (int o = 1; o <= 4; ++o) setOutput(c, o, static_cast<uint16_t>(o), 1, 170);
    return c;
}

XController wanted(std::string protocol, std::vector<int64_t> universes, int64_t channels = 510) {
    XController c;
    c.name = "Left";
    c.type = "Ethernet";
    c.ip = "10.77.0.41";
    c.protocol = std::move(protocol);
    for (int64_t u : universes) c.universes.push_back({u, channels});
    return c;
}

std::string changesText(const ImportEntry& entry) {
    std::string text;
    for (const auto& c : entry.plan.changes) text += c.field + ":" + c.from + "->" + c.to + ";";
    return text;
}

TEST(XLightsImportPlan, EachControllerGetsXLightsUniversesOrTheReasonWhyNot) {
    TGlintraCtrl rgbw = simpleFour();
    rgbw.LedType = 1;
    for (int o = 1; o <= 4; ++o) setOutput(rgbw, o, static_cast<uint16_t>(o), 1, 128);
    TGlintraCtrl bnm = simpleFour();
    bnm.Protocol = 2;
    TGlintraCtrl spanning = simpleFour();
    spanning.NumStrings = 1;
    setOutput(spanning, 1, 1, 1, 171);  // universe 1 and three channels of universe 2
    TGlintraCtrl perOutput = currentController({10, 77, 0, 41}, "Left", 2);
    setOutput(perOutput, 1, 1, 1, 170);
    setOutput(perOutput, 2, 3, 1, 170);
    TGlintraCtrl legacy = legacyController({10, 77, 0, 41}, "Left");
    legacy.NumStrings = 2;
    legacy.SacnUniv = 1;
    legacy.SacnChan = 1;
    legacy.NumNodes[0] = 170;
    XController problem = wanted("E131", {1, 2, 3, 4});
    problem.problem = "network 2: attribute BaudRate is not a number (\"x\")";

    const struct {
        const char* name;
        TGlintraCtrl target;
        XController wanted;
        State state;
        std::string detail;  // the changes, or the start of the reason
    } cases[] = {
        {"the same universes change nothing", simpleFour(), wanted("E131", {1, 2, 3, 4}),
         State::Unchanged, ""},
        {"more universes than used are fine", simpleFour(), wanted("E131", {1, 2, 3, 4, 5}),
         State::Unchanged, ""},
        {"consecutive universes move the simple start", simpleFour(),
         wanted("E131", {11, 12, 13, 14}), State::Changes, "startUniverse:1,2,3,4->11,12,13,14;"},
        {"Art-Net is chosen with xLights' number", simpleFour(), wanted("ArtNet", {16, 17, 18, 19}),
         State::Changes, "protocol:0->1;startUniverse:1,2,3,4->16,17,18,19;"},
        {"universes apart give the per-output table", simpleFour(), wanted("E131", {1, 2, 7, 8}),
         State::Changes, "simpleConfig:1->0;startUniverse:1,2,3,4->1,2,7,8;"},
        {"a per-output table keeps its layout, moved", perOutput, wanted("E131", {21, 22}),
         State::Changes, "startUniverse:1,3->21,22;"},
        {"legacy simple start", legacy, wanted("E131", {9, 10}), State::Changes,
         "simpleStartUniverse:1->9;"},
        {"too few universes", simpleFour(), wanted("E131", {1, 2, 3}), State::Refused,
         "universes too few: its outputs use 4 (1 to 4), xLights gives 3"},
        {"a protocol it cannot do", simpleFour(), wanted("DDP", {1}), State::Refused,
         "xLights sends it DDP"},
        {"Art-Net universe 0", simpleFour(), wanted("ArtNet", {0, 1, 2, 3}), State::Refused,
         "Art-Net universe 0 (0:0:0) is beyond what the controller holds (1 to 32767)"},
        {"Art-Net past 15 bits", simpleFour(), wanted("ArtNet", {32767, 32768, 32769, 32770}),
         State::Refused, "Art-Net universe 32768 (0:0:0) is beyond"},
        {"sACN past the controller's range", simpleFour(), wanted("E131", {64000, 1, 2, 3}),
         State::Refused, "universe 64000 is beyond what the controller holds (1 to 63999)"},
        {"fewer channels than the pixels take", simpleFour(), wanted("E131", {1, 2, 3, 4}, 500),
         State::Refused, "output 1 uses channels up to 510 of universe 1"},
        {"4-colour pixels need 512", rgbw, wanted("E131", {1, 2, 3, 4}, 510), State::Refused,
         "output 1 uses channels up to 512 of universe 1"},
        {"BNM", bnm, wanted("E131", {1, 2, 3, 4}), State::Refused, "the controller runs BNM"},
        {"an output running into universes xLights gives apart", spanning, wanted("E131", {1, 5}),
         State::Refused,
         "output 1 runs from universe 1 into 2, but xLights gives those as 1 and 5"},
        {"an attribute problem names the attribute", simpleFour(), problem, State::Refused,
         "network 2: attribute BaudRate is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportEntry entry = planController(c.wanted, c.target);
        EXPECT_EQ(entry.state, c.state) << entry.reason;
        if (c.state == State::Refused) {
            EXPECT_EQ(entry.reason.substr(0, c.detail.size()), c.detail) << entry.reason;
        } else {
            EXPECT_EQ(changesText(entry).substr(0, c.detail.size()), c.detail);
        }
    }
}

TEST(XLightsImportPlan, AChannelThatNoLongerFitsMovesToTheFirst) {
    TGlintraCtrl target = simpleFour();
    target.NumStrings = 1;
    setOutput(target, 1, 1, 100, 170);  // universe 1 channel 100 to universe 2 channel 99
    XController given = wanted("E131", {5, 6});
    given.universes[1].maxChannels = 50;
    const ImportEntry entry = planController(given, target);
    ASSERT_EQ(entry.state, State::Changes) << entry.reason;
    EXPECT_EQ(changesText(entry), "startUniverse:1->5;startChannel:100->1;");
    EXPECT_EQ(entry.layout, "simple, from universe 5 channel 1");
}

TEST(XLightsImportPlan, TheFileIsMatchedByAddress) {
    const TGlintraCtrl found[] = {simpleFour(), currentController({10, 77, 0, 42}, "Centre", 4),
                                  currentController({10, 77, 0, 43}, "Twin", 4),
                                  currentController({10, 77, 0, 43}, "Twin too", 4)};
    XNetworksFile file;
    file.controllers.push_back(wanted("E131", {1, 2, 3, 4}));
    XController absent = wanted("E131", {1});
    absent.name = "Porch";
    absent.ip = "10.77.0.99";
    file.controllers.push_back(absent);
    XController inactive = absent;
    inactive.name = "Garage";
    inactive.ip = "10.77.0.42";
    inactive.active = false;
    file.controllers.push_back(inactive);
    XController serial;
    serial.name = "Dongle";
    serial.type = "Serial";
    file.controllers.push_back(serial);
    XController twice = absent;
    twice.ip = "10.77.0.43";
    twice.name = "Twin";
    file.controllers.push_back(twice);
    XController hostname = absent;
    hostname.ip = "porch.local";
    hostname.name = "Host";
    file.controllers.push_back(hostname);

    const ImportPlan plan = planImport(file, found);
    ASSERT_EQ(plan.refusal, "");
    ASSERT_EQ(plan.entries.size(), 6u);
    EXPECT_EQ(plan.entries[0].state, State::Unchanged);
    EXPECT_EQ(plan.entries[0].listed, std::optional<std::size_t>(0));
    EXPECT_EQ(plan.entries[1].state, State::NotFound);
    EXPECT_EQ(plan.entries[1].reason, "no controller answers from 10.77.0.99");
    EXPECT_EQ(plan.entries[2].state, State::LeftAlone);
    EXPECT_EQ(plan.entries[2].reason, "inactive in xLights");
    EXPECT_EQ(plan.entries[3].state, State::LeftAlone);
    EXPECT_EQ(plan.entries[4].state, State::Refused);
    EXPECT_EQ(plan.entries[4].reason, "2 controllers answer from 10.77.0.43");
    EXPECT_EQ(plan.entries[5].state, State::Refused);

    // The same IP twice in the file: the whole file is refused, naming both.
    XController again = wanted("E131", {9});
    again.name = "Right";
    again.line = 12;
    file.controllers[0].line = 3;
    file.controllers.push_back(again);
    EXPECT_EQ(planImport(file, found).refusal,
              "xLights lists 10.77.0.41 twice: \"Left\" (line 3) and \"Right\" (line 12)");
}

}  // namespace
}  // namespace glintra::show
