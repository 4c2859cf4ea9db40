/*
 * Checks planning an import of an xLights networks file onto found controllers. planController
 * compares one wanted xLights controller with one found record. It yields an ImportEntry that is
 * Unchanged, Changes (a list of field from->to changes plus a layout text) or Refused with a
 * reason. planImport first groups file entries by address, resolving host names through a given
 * ResolvedNames map, and returns one entry per group or per entry left alone. hostNamesIn lists
 * the names needing lookup beforehand.
 */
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
    // With SimpleConfig set, the cases below either keep the consecutive layout by moving its
    // start, or turn it to 0 when the universes are not consecutive.
    c.SimpleConfig = 1;
    for (int o = 1; o <= 4; ++o) setOutput(c, o, static_cast<uint16_t>(o), 1, 170);
    return c;
}

// Builds a wanted xLights controller at simpleFour's address with every universe the same size.
// The default of 510 channels is what 170 RGB pixels fill.
XController wanted(std::string protocol, std::vector<int64_t> universes, int64_t channels = 510) {
    XController c;
    c.name = "Left";
    c.type = "Ethernet";
    c.ip = "10.77.0.41";
    c.protocol = std::move(protocol);
    for (int64_t u : universes) c.universes.push_back({u, channels});
    return c;
}

// Flattens planned changes to "field:from->to;" so a case can compare a whole change list, or its
// start, as one string.
std::string changesText(const ImportEntry& entry) {
    std::string text;
    for (const auto& c : entry.plan.changes) text += c.field + ":" + c.from + "->" + c.to + ";";
    return text;
}

TEST(XLightsImportPlan, EachControllerGetsXLightsUniversesOrTheReasonWhyNot) {
    TGlintraCtrl rgbw = simpleFour();
    rgbw.LedType = 1;
    // With 128 pixels there is still one universe per output, but LedType 1 makes each output need
    // 512 channels.
    for (int o = 1; o <= 4; ++o) setOutput(rgbw, o, static_cast<uint16_t>(o), 1, 128);
    TGlintraCtrl bnm = simpleFour();
    bnm.Protocol = 2;
    TGlintraCtrl spanning = simpleFour();
    // With NumStrings 1 only output 1 counts, so this controller uses universes 1 and 2 and no
    // others.
    spanning.NumStrings = 1;
    setOutput(spanning, 1, 1, 1, 171);  // universe 1 and three channels of universe 2
    // Outputs on universes 1 and 3 leave a gap, so this record has a per-output table rather than
    // a simple layout.
    TGlintraCtrl perOutput = currentController({10, 77, 0, 41}, "Left", 2);
    setOutput(perOutput, 1, 1, 1, 170);
    setOutput(perOutput, 2, 3, 1, 170);
    // This legacy record's single start universe and channel change through simpleStartUniverse,
    // as the legacy case expects.
    TGlintraCtrl legacy = legacyController({10, 77, 0, 41}, "Left");
    legacy.NumStrings = 2;
    legacy.SacnUniv = 1;
    legacy.SacnChan = 1;
    legacy.NumNodes[0] = 170;
    XController problem = wanted("E131", {1, 2, 3, 4});
    // A problem text on the wanted controller refuses it with that text, even though its universes
    // 1 to 4 would otherwise be unchanged.
    problem.problem = "network 2: attribute BaudRate is not a number (\"x\")";

    // simpleFour needs universes 1 to 4, so three universes are too few and extra ones are
    // ignored. 500 channels cannot hold 170 RGB pixels (510). Universes 11 to 14 are consecutive
    // and only move the start, while 1, 2, 7, 8 are not and switch to the per-output table.
    // Art-Net accepts 1 to 32767 and sACN 1 to 63999; 32768 is shown by its low 15 bits, 0:0:0.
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
            // Refusals are matched by the start of the reason, and other states by the start of
            // the change list. An empty detail matches anything, so Unchanged cases are checked by
            // their state alone.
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
    // Universe 6 now holds 50 channels, too few for the 99 the output used of the second universe.
    // So the start moves to channel 1, where all 510 channels fit in universe 5.
    given.universes[1].maxChannels = 50;
    const ImportEntry entry = planController(given, target);
    ASSERT_EQ(entry.state, State::Changes) << entry.reason;
    EXPECT_EQ(changesText(entry), "startUniverse:1->5;startChannel:100->1;");
    EXPECT_EQ(entry.layout, "simple, from universe 5 channel 1");
}

// An xLights controller of the table below: name, IP, protocol, universes of 510 channels.
XController listed(std::string name, std::string ip, std::string protocol,
                   std::vector<int64_t> universes, bool active = true, int line = 0) {
    XController c = wanted(std::move(protocol), std::move(universes));
    c.name = std::move(name);
    c.ip = std::move(ip);
    c.active = active;
    // line is the file line quoted when a reason names two entries, as in the two-protocols case
    // below.
    c.line = line;
    return c;
}

// Builds an entry of the given type with no address, for types that are not network controllers.
XController ofType(std::string type) {
    XController c;
    c.name = "Dongle";
    c.type = std::move(type);
    return c;
}

TEST(XLightsImportPlan, EntriesAtOneAddressAreOneControllerAndNonAddressesAreLeftAlone) {
    // 10.77.0.41 uses universes 1 to 4; two controllers answer from 10.77.0.43.
    const TGlintraCtrl found[] = {simpleFour(), currentController({10, 77, 0, 43}, "Twin", 4),
                                  currentController({10, 77, 0, 43}, "Twin too", 4)};
    // Host names resolve only through this map: left.show to the first controller's address, and
    // gone.show to an error text. Any other name counts as not looked up.
    const ResolvedNames names = {
        {"left.show", {Ipv4{10, 77, 0, 41}, ""}},
        {"gone.show", {std::nullopt, "Host not found"}},
    };
    struct Want {
        State state;
        std::string name;
        std::string detail;  // the start of the reason, or of the changes
        // The address a host name was matched by; empty for entries given by IP.
        std::string resolved = {};
    };
    // Entries at one address form one controller: names are joined with " + " and universes are
    // merged ascending, so 13,14 plus 11,12 give 11 to 14. A shared universe or a second protocol
    // refuses the group. Inactive entries, multicast, non-network types, blank IPs, and other
    // protocols where no found controller answers are left alone. An unanswered address is
    // NotFound, and one answered twice is refused.
    const struct {
        const char* name;
        std::vector<XController> file;
        std::vector<Want> entries;
    } cases[] = {
        {"several entries at one IP, an inactive one among them",
         {listed("Out 1", "10.77.0.41", "E131", {1, 2}),
          listed("Old", "10.77.0.41", "E131", {9}, false),
          listed("Out 2", "10.77.0.41", "E131", {3, 4})},
         {{State::Unchanged, "Out 1 + Out 2", ""},
          {State::LeftAlone, "Old", "inactive in xLights"}}},
        {"the universes of several entries in ascending order, whatever the file's order",
         {listed("B", "10.77.0.41", "E131", {13, 14}), listed("A", "10.77.0.41", "E131", {11, 12})},
         {{State::Changes, "B + A", "startUniverse:1,2,3,4->11,12,13,14;"}}},
        {"MULTICAST, serial, null and an empty IP are left alone, each with its reason",
         {listed("Sky", "MULTICAST", "E131", {1, 2}), listed("Sea", "MULTICAST", "E131", {3}),
          ofType("Serial"), ofType("Null"), listed("Blank", "", "ArtNet", {1})},
         {{State::LeftAlone, "Sky", "xLights sends it sACN by multicast (IP MULTICAST)"},
          {State::LeftAlone, "Sea", "xLights sends it sACN by multicast (IP MULTICAST)"},
          {State::LeftAlone, "Dongle", "type \"Serial\" is not a network controller"},
          {State::LeftAlone, "Dongle", "type \"Null\" is not a network controller"},
          {State::LeftAlone, "Blank", "it has no IP address"}}},
        {"other protocols: left alone where none of these controllers answers, else refused",
         {listed("Falcon", "10.77.0.50", "DDP", {1}), listed("Zed", "10.77.0.51", "ZCPP", {1}),
          listed("Fade", "10.77.0.52", "OPC", {1}), listed("Left", "10.77.0.41", "DDP", {1})},
         {{State::LeftAlone, "Falcon", "uses DDP, which these controllers do not take"},
          {State::LeftAlone, "Zed", "uses ZCPP, which these controllers do not take"},
          {State::LeftAlone, "Fade", "uses OPC, which these controllers do not take"},
          {State::Refused, "Left", "uses DDP, which these controllers do not take"}}},
        {"two protocols at one IP refuse that IP only",
         {listed("Sacn", "10.77.0.41", "E131", {1, 2, 3, 4}, true, 3),
          listed("Porch", "10.77.0.99", "E131", {1}),
          listed("Art", "10.77.0.41", "ArtNet", {5}, true, 9)},
         {{State::Refused, "Sacn + Art",
           "xLights lists 10.77.0.41 with two protocols: \"Sacn\" (E131, line 3) and \"Art\" "
           "(ArtNet, line 9)"},
          {State::NotFound, "Porch", "no controller answers from 10.77.0.99"}}},
        {"a universe that two entries at one IP both give",
         {listed("A", "10.77.0.41", "E131", {1, 2}), listed("B", "10.77.0.41", "E131", {2, 3, 4})},
         {{State::Refused, "A + B", "xLights gives universe 2 twice"}}},
        {"host names: matched by the address found, joined with that address, or refused",
         {listed("Named", "left.show", "E131", {1, 2}),
          listed("Plain", "10.77.0.41", "E131", {3, 4}), listed("Gone", "gone.show", "E131", {1}),
          listed("Unasked", "porch.local", "E131", {1})},
         {{State::Unchanged, "Named + Plain", "", "10.77.0.41"},
          {State::Refused, "Gone", "its host name \"gone.show\" does not resolve (Host not found)"},
          {State::Refused, "Unasked",
           "its IP \"porch.local\" is not an IPv4 address and was not looked up"}}},
        {"two controllers answering from one IP",
         {listed("Twin", "10.77.0.43", "E131", {1})},
         {{State::Refused, "Twin", "2 controllers answer from 10.77.0.43"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XNetworksFile file;
        file.controllers = c.file;
        const ImportPlan plan = planImport(file, found, names);
        // Each group appears where its first member stands in the file, so expected and planned
        // entries are compared index by index.
        ASSERT_EQ(plan.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const ImportEntry& got = plan.entries[i];
            const Want& want = c.entries[i];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(got.state, want.state) << got.reason;
            EXPECT_EQ(got.name, want.name);
            EXPECT_EQ(got.resolved, want.resolved);
            // Changes entries are compared by their change list, and every other state by its
            // reason.
            const std::string detail = got.state == State::Changes ? changesText(got) : got.reason;
            EXPECT_EQ(detail.substr(0, want.detail.size()), want.detail) << detail;
        }
    }
}

TEST(XLightsImportPlan, OnlyTheHostNamesOfActiveNetworkControllersAreLookedUp) {
    XNetworksFile file;
    file.controllers = {listed("A", "left.show", "E131", {1}),
                        listed("B", "left.show", "E131", {2}),
                        listed("Off", "off.show", "E131", {1}, false),
                        listed("C", "10.77.0.41", "E131", {1}),
                        listed("D", "MULTICAST", "E131", {1}),
                        listed("E", "", "E131", {1}),
                        listed("F", "ddp.show", "DDP", {1})};
    // Only active entries whose IP is not an IPv4 address, MULTICAST or empty are listed, each
    // name once in first-seen order. The DDP entry's name is included too.
    EXPECT_EQ(hostNamesIn(file), (std::vector<std::string>{"left.show", "ddp.show"}));
}

}  // namespace
}  // namespace glintra::show
