/*
 * Checks chooseLit, which takes a fleet of controller records, an optional protocol for all, a
 * pattern, and whether the controllers were named or every one was found. It returns the rows to
 * send with their protocols, the controllers lit, those left out with a reason, and any refusal.
 * The fleet is built from six kinds of controller, and each controller's index in its vector is
 * the number every expectation uses. A second test gathers one left-out controller per reason and
 * checks leftOutText's sentence in both wordings.
 */
#include "rules/live/LightTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::live {
namespace {

using fleet::testing::currentController;
using fleet::testing::setOutput;

// One controller of each kind the rule tells apart, at 10.0.0.n:
//   1 sACN, outputs 1 and 2 on universes 1 and 2      4 in its bootloader
//   2 Art-Net, output 1 on universe 5                  5 sACN, no pixels
//   3 BNM, output 1 on universe 1                      6 sACN, output 1 on universe 40000
enum Kind : std::size_t { Sacn, ArtNet, Bnm, Boot, Dark, High };

TGlintraCtrl controller(Kind kind) {
    // host is kind + 1, so each kind gets its own address, 10.0.0.(kind + 1), which the expected
    // texts repeat.
    const auto host = static_cast<uint8_t>(kind + 1);
    TGlintraCtrl c = currentController({10, 0, 0, host}, "", kind == Sacn ? 2 : 1);
    switch (kind) {
        case Sacn:
            setOutput(c, 1, 1, 1, 10);
            setOutput(c, 2, 2, 1, 10);
            break;
        case ArtNet:
            // Kinds not given a protocol here keep the one currentController gives, which the rows
            // expect to go out as kProtocolSacn.
            c.Protocol = kProtocolArtNet;
            setOutput(c, 1, 5, 1, 10);
            break;
        case Bnm:
            c.Protocol = kProtocolBnm;
            setOutput(c, 1, 1, 1, 10);
            break;
        case Boot:
            // A firmware string naming a bootloader is what the rule is expected to report as
            // Unlit::Bootloader, even though an output is set.
            c.Firmware = u"Bootloader V1.0";
            setOutput(c, 1, 1, 1, 10);
            break;
        // No setOutput call, so this controller is expected to be left out as having no pixels.
        case Dark:
            break;
        case High:
            // Universe 40000 fits sACN but not Art-Net's 0 to 32767, so this controller is left
            // out only when Art-Net is forced.
            setOutput(c, 1, 40000, 1, 10);
            break;
    }
    return c;
}

// The order of kinds fixes the indices: fleetOf({Boot, Sacn}) puts the bootloader at 0 and Sacn at
// 1.
std::vector<TGlintraCtrl> fleetOf(std::initializer_list<Kind> kinds) {
    std::vector<TGlintraCtrl> fleet;
    for (Kind kind : kinds) fleet.push_back(controller(kind));
    return fleet;
}

PatternSettings pattern(Pattern p, std::optional<int> output = std::nullopt) {
    PatternSettings settings;
    settings.pattern = p;
    settings.output = output;
    return settings;
}

// Rows as (controller, output, protocol sent).
using Sent = std::tuple<std::size_t, int, uint8_t>;
// Left out as (controller, why).
using Left = std::pair<std::size_t, Unlit>;

TEST(LightTargets, WhoIsLitWhoIsLeftOutAndWhenTheRunIsRefused) {
    const struct {
        std::string what;
        std::vector<TGlintraCtrl> fleet;
        // nullopt sends each controller its own protocol. A value forces that protocol on every
        // controller, which lights BNM ones too but never the bootloader.
        std::optional<uint8_t> protocol;
        PatternSettings pattern;
        // In these cases, with Named the first controller left out for a reason other than
        // NoPixels refuses the run; with EveryFound nothing refuses.
        Chosen chosen;
        std::vector<Sent> rows;
        std::vector<Left> leftOut;
        // Index of the controller the refusal names. Rows and leftOut are still expected in full
        // when the run is refused.
        std::optional<std::size_t> refusedFor;
    } cases[] = {
        {"every found: what can be lit is, each on its own protocol; the rest named",
         fleetOf({Sacn, ArtNet, Bnm, Boot, Dark}),
         std::nullopt,
         pattern(Pattern::Solid),
         Chosen::EveryFound,
         {{0, 1, kProtocolSacn}, {0, 2, kProtocolSacn}, {1, 1, kProtocolArtNet}},
         {{2, Unlit::NotSacnOrArtNet}, {3, Unlit::Bootloader}, {4, Unlit::NoPixels}},
         std::nullopt},
        {"named: the first that cannot be lit refuses the run",
         fleetOf({Sacn, ArtNet, Bnm, Boot, Dark}),
         std::nullopt,
         pattern(Pattern::Solid),
         Chosen::Named,
         {{0, 1, kProtocolSacn}, {0, 2, kProtocolSacn}, {1, 1, kProtocolArtNet}},
         {{2, Unlit::NotSacnOrArtNet}, {3, Unlit::Bootloader}, {4, Unlit::NoPixels}},
         2},
        {"named: the bootloader refuses too",
         fleetOf({Boot, Sacn}),
         std::nullopt,
         pattern(Pattern::Solid),
         Chosen::Named,
         {{1, 1, kProtocolSacn}, {1, 2, kProtocolSacn}},
         {{0, Unlit::Bootloader}},
         0},
        {"named: a controller without pixels is named but stops nothing",
         fleetOf({Dark, Sacn}),
         std::nullopt,
         pattern(Pattern::Solid),
         Chosen::Named,
         {{1, 1, kProtocolSacn}, {1, 2, kProtocolSacn}},
         {{0, Unlit::NoPixels}},
         std::nullopt},
        {"a protocol chosen for all lights BNM too, never the bootloader",
         fleetOf({Bnm, ArtNet, Boot}),
         kProtocolSacn,
         pattern(Pattern::Solid),
         Chosen::EveryFound,
         {{0, 1, kProtocolSacn}, {1, 1, kProtocolSacn}},
         {{2, Unlit::Bootloader}},
         std::nullopt},
        {"Art-Net for all: universes above 32767 cannot go",
         fleetOf({High, Sacn}),
         kProtocolArtNet,
         pattern(Pattern::Solid),
         Chosen::EveryFound,
         {{1, 1, kProtocolArtNet}, {1, 2, kProtocolArtNet}},
         {{0, Unlit::UniversesOutOfRange}},
         std::nullopt},
        {"sACN carries universe 40000",
         fleetOf({High}),
         std::nullopt,
         pattern(Pattern::Solid),
         Chosen::Named,
         {{0, 1, kProtocolSacn}},
         {},
         std::nullopt},
        {"an output the pattern names that a controller lacks",
         fleetOf({Sacn, ArtNet}),
         std::nullopt,
         pattern(Pattern::Walk, 2),
         Chosen::EveryFound,
         {{0, 1, kProtocolSacn}, {0, 2, kProtocolSacn}},
         {{1, Unlit::NoSuchOutput}},
         std::nullopt},
        {"named, the same output refuses",
         fleetOf({Sacn, ArtNet}),
         std::nullopt,
         pattern(Pattern::Outputs, 2),
         Chosen::Named,
         {{0, 1, kProtocolSacn}, {0, 2, kProtocolSacn}},
         {{1, Unlit::NoSuchOutput}},
         1},
        {"solid and bars light every output, whatever output is set",
         fleetOf({Sacn, ArtNet}),
         std::nullopt,
         pattern(Pattern::Bars, 2),
         Chosen::Named,
         {{0, 1, kProtocolSacn}, {0, 2, kProtocolSacn}, {1, 1, kProtocolArtNet}},
         {},
         std::nullopt},
        {"every found and none can be lit",
         fleetOf({Bnm, Boot, Dark}),
         std::nullopt,
         pattern(Pattern::Solid),
         Chosen::EveryFound,
         {},
         {{0, Unlit::NotSacnOrArtNet}, {1, Unlit::Bootloader}, {2, Unlit::NoPixels}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LightChoice choice = chooseLit(c.fleet, c.protocol, c.pattern, c.chosen);
        std::vector<Sent> rows;
        // lit is expected to list each controller of the rows once, in row order: rows (0,1),
        // (0,2), (1,1) give {0, 1}. This relies on each controller's rows being adjacent.
        std::vector<std::size_t> expectedLit;
        for (const fleet::PatchRow& row : choice.rows) {
            rows.emplace_back(row.controller, row.output, row.protocol);
        }
        for (const Sent& row : c.rows) {
            if (expectedLit.empty() || expectedLit.back() != std::get<0>(row)) {
                expectedLit.push_back(std::get<0>(row));
            }
        }
        std::vector<Left> leftOut;
        // Reduces each LeftOut to its controller and reason, so the vectors compare with the
        // expected pairs.
        for (const LeftOut& left : choice.leftOut) leftOut.emplace_back(left.controller, left.why);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(choice.lit, expectedLit);
        EXPECT_EQ(leftOut, c.leftOut);
        // Presence is compared first, so the dereference below runs only when a refusal exists.
        ASSERT_EQ(choice.refusal.has_value(), c.refusedFor.has_value());
        if (c.refusedFor) {
            EXPECT_EQ(choice.refusal->controller, *c.refusedFor);
        }
    }
}

TEST(LightTargets, EachReasonInBothFrontEndsWordsOnlyTheProtocolHintDiffers) {
    const std::vector<TGlintraCtrl> fleet = fleetOf({Sacn, ArtNet, Bnm, Boot, Dark, High});
    // The first controller left out for each reason, over three runs that give every reason.
    std::vector<LeftOut> every;
    // Keeps the first controller left out for each reason across all runs, in the order the
    // reasons first appear.
    const auto collect = [&](std::optional<uint8_t> protocol, PatternSettings settings) {
        for (const LeftOut& left :
             chooseLit(fleet, protocol, settings, Chosen::EveryFound).leftOut) {
            const bool seen = std::any_of(every.begin(), every.end(),
                                          [&](const LeftOut& e) { return e.why == left.why; });
            if (!seen) every.push_back(left);
        }
    };
    // The solid run on each controller's own protocol gives NotSacnOrArtNet, Bootloader and
    // NoPixels. The Walk on output 2 first gives NoSuchOutput at the Art-Net controller, index 1.
    // Forcing Art-Net adds UniversesOutOfRange for the universe-40000 controller.
    collect(std::nullopt, pattern(Pattern::Solid));
    collect(std::nullopt, pattern(Pattern::Walk, 2));
    collect(kProtocolArtNet, pattern(Pattern::Solid));
    // Each expected text closes this prefix with the controller's host digit and a parenthesis, as
    // in "3)".
    const std::string mac = " (02:47:4c:00:00:0";
    const struct {
        Unlit why;
        std::string window;
        std::string commandLine;
    } cases[] = {
        {Unlit::NotSacnOrArtNet,
         "Glintra 16 MkII at 10.0.0.3" + mac +
             "3) listens to BNM, neither sACN nor Art-Net; choose sACN or Art-Net in the "
             "Protocol box to send one anyway",
         "Glintra 16 MkII at 10.0.0.3" + mac +
             "3) listens to BNM, neither sACN nor Art-Net; --protocol sends one anyway"},
        {Unlit::NoSuchOutput, "Glintra 16 MkII at 10.0.0.2" + mac + "2) has 1 output(s), not 2",
         ""},
        {Unlit::Bootloader,
         "Glintra 16 MkII at 10.0.0.4" + mac + "4) runs its bootloader and takes no show data", ""},
        {Unlit::NoPixels, "Glintra 16 MkII at 10.0.0.5" + mac + "5) has no output with pixels", ""},
        {Unlit::UniversesOutOfRange,
         "output 1 of Glintra 16 MkII at 10.0.0.6" + mac +
             "6) takes universes 40000 to 40000; Art-Net carries 0 to 32767",
         ""},
    };
    // The three runs give five reasons, so each row of the table is checked exactly once.
    ASSERT_EQ(every.size(), std::size(cases));
    for (const auto& c : cases) {
        const auto found = std::find_if(every.begin(), every.end(),
                                        [&](const LeftOut& left) { return left.why == c.why; });
        ASSERT_NE(found, every.end()) << c.window;
        // The text is built from the record of the controller the LeftOut names.
        const TGlintraCtrl& record = fleet[found->controller];
        EXPECT_EQ(leftOutText(record, *found, Wording::Window), c.window);
        EXPECT_EQ(leftOutText(record, *found, Wording::CommandLine),
                  c.commandLine.empty() ? c.window : c.commandLine);
    }
}

}  // namespace
}  // namespace glintra::live
