/*
 * Checks the conflict finder against worked patches: outputs whose universe channel ranges
 * overlap, shared static addresses, repeated nicknames and controllers outside the adapter's
 * network. Fleets come from the fixtures' controller helpers. patchRows turns them into rows, and
 * findConflicts takes the fleet and those rows. Its per-kind limit and truncated flag are
 * exercised too. sharedChannels and sharedRange are tested directly on hand-made rows, in both
 * argument orders. A brute-force check of every row pair over a random fleet confirms that
 * findConflicts reports exactly the overlapping pairs.
 */
#include "rules/fleet/PatchConflicts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::fleet {
namespace {

using testing::currentController;
using testing::legacyController;
using testing::setOutput;

const Ipv4 kA{10, 77, 0, 11};
const Ipv4 kB{10, 77, 0, 12};

// The overlaps found among the controllers: (first controller, output, second controller,
// output), and where the first shared channels lie.
struct Overlap {
    // Controller indices are positions in the fleet vector given to findConflicts, and outputs
    // count from 1. The defaulted == lets whole vectors be compared with EXPECT_EQ.
    std::size_t first;
    int firstOutput;
    std::size_t second;
    int secondOutput;
    // Only the first universe the two outputs share, as sharedChannels gives it: {1, 508, 510} is
    // universe 1, channels 508 to 510.
    SharedChannels where;
    bool operator==(const Overlap&) const = default;
};

// Keeps only the universe-overlap conflicts. For each one it finds both rows by controller and
// output so that sharedChannels can be recomputed for them.
std::vector<Overlap> overlapsOf(const std::vector<TGlintraCtrl>& fleet) {
    const auto rows = patchRows(fleet);
    std::vector<Overlap> found;
    // No adapter is passed, so no outside-network conflicts can arise here.
    for (const auto& c : findConflicts(fleet, rows, std::nullopt).conflicts) {
        if (c.kind != ConflictKind::UniverseOverlap) continue;
        const PatchRow* a = nullptr;
        const PatchRow* b = nullptr;
        for (const auto& r : rows) {
            if (r.controller == c.first && r.output == c.firstOutput) a = &r;
            if (r.controller == *c.second && r.output == c.secondOutput) b = &r;
        }
        found.push_back(
            {c.first, c.firstOutput, *c.second, c.secondOutput, *sharedChannels(*a, *b)});
    }
    return found;
}

// Prints each overlap as first.output/second.output at universe:first-last, e.g. "0.1/1.1 at
// 1:508-510; ", so a failing case shows what was found.
std::string describeOverlaps(const std::vector<Overlap>& overlaps) {
    std::string text;
    for (const auto& o : overlaps) {
        text += std::to_string(o.first) + "." + std::to_string(o.firstOutput) + "/" +
                std::to_string(o.second) + "." + std::to_string(o.secondOutput) + " at " +
                std::to_string(o.where.universe) + ":" + std::to_string(o.where.firstChannel) +
                "-" + std::to_string(o.where.lastChannel) + "; ";
    }
    return text;
}

TEST(FindConflicts, OverlappingUniverseRanges) {
    // One output each on two controllers (or two outputs on one).
    auto pair = [](auto setA, auto setB) {
        TGlintraCtrl a = currentController(kA, "A", 2);
        TGlintraCtrl b = currentController(kB, "B", 1);
        setA(a);
        setB(b);
        return std::vector<TGlintraCtrl>{a, b};
    };
    // Makes a setter for output n from universe u, channel c with px pixels. Grouped pixels share
    // channels, so 200 pixels in groups of 2 take 100 × 3 = 300 channels, 1-300, leaving 301 free.
    auto out = [](int n, uint16_t u, uint16_t c, uint32_t px, uint16_t group = 1) {
        return [=](TGlintraCtrl& r) { setOutput(r, n, u, c, px, group); };
    };
    auto both = [](auto f, auto g) {
        return [=](TGlintraCtrl& r) {
            f(r);
            g(r);
        };
    };
    // LedType 1 makes the controller 4-colour: each pixel takes four channels and a universe holds
    // all 512, so 128 pixels fill universe 1 exactly.
    auto rgbw = [](auto f) {
        return [=](TGlintraCtrl& r) {
            r.LedType = 1;
            f(r);
        };
    };
    // Protocol 1 moves the controller off the fixtures' default protocol, and rows on different
    // protocols never share channels.
    auto artNet = [](auto f) {
        return [=](TGlintraCtrl& r) {
            r.Protocol = 1;
            f(r);
        };
    };
    auto nothing = [](TGlintraCtrl&) {};

    // A simple layout: 4 outputs of 100 RGB pixels from 1/1, so output 2 runs 1/301 to 2/90.
    TGlintraCtrl simple = currentController(kA, "A", 4);
    simple.SimpleConfig = 1;
    setOutput(simple, 1, 1, 1, 100);
    TGlintraCtrl perOutput = currentController(kB, "B", 1);
    // Ten RGB pixels from 2/50 take channels 50-79, all inside the simple layout's output 2.
    setOutput(perOutput, 1, 2, 50, 10);

    // A legacy record's sixteenth output counts; an entry beyond it is not an output.
    TGlintraCtrl legacy = legacyController(kA, "A");
    // Output 16 takes 150 channels, 5/1-5/150, which the current controller's output 1 at
    // 5/100-5/129 overlaps. Output 17 on universe 7 would clash with output 2 there if it were
    // read.
    setOutput(legacy, 16, 5, 1, 50);
    setOutput(legacy, 17, 7, 1, 50);
    TGlintraCtrl current = currentController(kB, "B", 2);
    setOutput(current, 1, 5, 100, 10);
    setOutput(current, 2, 7, 1, 10);

    // Worked: 170 RGB pixels take 510 channels, a whole universe, so one pixel at 508 shares
    // 508-510. 171 pixels spill 3 channels into universe 2. 1020 pixels span six universes, so all
    // of universe 3 is taken. A 3-colour row ends each universe at 510, so a 4-colour pixel at
    // 509-512 shares only 509-510 with it.
    const struct {
        const char* name;
        std::vector<TGlintraCtrl> fleet;
        std::vector<Overlap> overlaps;
    } cases[] = {
        {"a full universe then the next universe", pair(out(1, 1, 1, 170), out(1, 2, 1, 170)), {}},
        {"the last pixel of a universe",
         pair(out(1, 1, 1, 170), out(1, 1, 508, 1)),
         {{0, 1, 1, 1, {1, 508, 510}}}},
        {"one channel into the next universe",
         pair(out(1, 1, 1, 171), out(1, 2, 1, 1)),
         {{0, 1, 1, 1, {2, 1, 3}}}},
        {"different protocols never conflict",
         pair(artNet(out(1, 1, 1, 170)), out(1, 1, 1, 170)),
         {}},
        {"grouped pixels take fewer channels", pair(out(1, 1, 1, 200, 2), out(1, 1, 301, 1)), {}},
        {"grouped pixels overlapping",
         pair(out(1, 1, 1, 200, 2), out(1, 1, 298, 1)),
         {{0, 1, 1, 1, {1, 298, 300}}}},
        {"4-colour pixels fill 512 channels",
         pair(rgbw(out(1, 1, 1, 128)), rgbw(out(1, 2, 1, 1))),
         {}},
        {"4-colour pixels at the universe's end",
         pair(rgbw(out(1, 1, 1, 128)), rgbw(out(1, 1, 509, 1))),
         {{0, 1, 1, 1, {1, 509, 512}}}},
        {"3-colour data stops at 510, 4-colour goes on to 512",
         pair(out(1, 1, 1, 171), rgbw(out(1, 1, 509, 1))),
         {{0, 1, 1, 1, {1, 509, 510}}}},
        {"a universe wholly inside a longer range",
         pair(out(1, 1, 1, 1020), out(1, 3, 200, 1)),
         {{0, 1, 1, 1, {3, 200, 202}}}},
        {"outputs without pixels take nothing", pair(out(1, 1, 1, 0), out(1, 1, 1, 170)), {}},
        {"two outputs of one controller",
         pair(both(out(1, 1, 1, 170), out(2, 1, 100, 5)), nothing),
         {{0, 1, 0, 2, {1, 100, 114}}}},
        {"simple layout against a per-output table",
         {simple, perOutput},
         {{0, 2, 1, 1, {2, 50, 79}}}},
        {"legacy 16-entry table", {legacy, current}, {{0, 16, 1, 1, {5, 100, 129}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = overlapsOf(c.fleet);
        EXPECT_EQ(found, c.overlaps) << describeOverlaps(found);
    }
}

// Compares findConflicts with a brute-force test of every row pair by sharedChannels, on a random
// fleet that mixes protocols, colour counts, groups and starts.
TEST(FindConflicts, FindsEveryOverlappingPairOfACrowdedFleet) {
    // Many short outputs on few universes, both protocols, 3 and 4 colours, groups: every
    // pair that shares a channel must be reported once, in the order of the rows.
    std::mt19937 random(12);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    std::vector<TGlintraCtrl> fleet;
    // Twelve controllers of eight outputs each, on universes 1-4 with up to 300 pixels per output,
    // so many ranges collide.
    for (uint8_t n = 1; n <= 12; ++n) {
        TGlintraCtrl c = currentController({10, 77, 1, n}, "", 8);
        c.Protocol = static_cast<uint8_t>(pick(0, 1));
        c.LedType = static_cast<uint8_t>(pick(0, 1));
        for (int o = 1; o <= 8; ++o) {
            setOutput(c, o, static_cast<uint16_t>(pick(1, 4)), static_cast<uint16_t>(pick(1, 508)),
                      static_cast<uint32_t>(pick(0, 300)), static_cast<uint16_t>(pick(1, 3)));
        }
        fleet.push_back(c);
    }
    const auto rows = patchRows(fleet);
    std::vector<std::pair<std::size_t, std::size_t>> expected;  // pairs of row indices
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (sharedChannels(rows[i], rows[j])) expected.emplace_back(i, j);
        }
    }
    // Guards the premise: if the draws gave too few overlaps, the comparison would prove little.
    ASSERT_GT(expected.size(), 20u);  // the fleet really is crowded

    const auto [conflicts, truncated] = findConflicts(fleet, rows, std::nullopt);
    EXPECT_FALSE(truncated);
    std::vector<std::pair<std::size_t, std::size_t>> found;
    // Maps a controller and its 1-based output back to a row index. This holds because each
    // controller here gives exactly eight rows in output order, so controller 2, output 3 is row
    // 18.
    auto rowOf = [&](std::size_t controller, int output) {
        return controller * 8 + static_cast<std::size_t>(output - 1);
    };
    for (const auto& c : conflicts) {
        if (c.kind == ConflictKind::UniverseOverlap)
            found.emplace_back(rowOf(c.first, c.firstOutput), rowOf(*c.second, c.secondOutput));
    }
    // Equal vectors mean the same pairs, none repeated, in the lower-row-first order of the nested
    // loops.
    EXPECT_EQ(found, expected);
}

TEST(SharedChannels, ComparesChannelByChannelWithinEachUniverse) {
    auto row = [](uint8_t protocol, bool rgbw, int64_t su, int64_t sc, int64_t eu, int64_t ec) {
        PatchRow r;
        r.protocol = protocol;
        r.fourColour = rgbw;
        r.startUniverse = su;
        r.startChannel = sc;
        r.endUniverse = eu;
        r.endChannel = ec;
        r.channels = 1;  // any non-zero count: the range is what is compared
        return r;
    };
    // A 3-colour row uses channels up to 510 of each universe and a 4-colour row up to 512.
    // sharedChannels gives only the first universe where both ranges meet: 1/1-3/10 against
    // 2/500-3/20 first meet at 2/500-510.
    const struct {
        const char* name;
        PatchRow a, b;
        std::optional<SharedChannels> shared;
    } cases[] = {
        {"touching, not overlapping", row(0, false, 1, 1, 1, 300), row(0, false, 1, 301, 1, 400),
         std::nullopt},
        {"one channel", row(0, false, 1, 1, 1, 300), row(0, false, 1, 300, 1, 400),
         SharedChannels{1, 300, 300}},
        {"other protocol", row(0, false, 1, 1, 1, 300), row(2, false, 1, 1, 1, 300), std::nullopt},
        {"3-colour leaves 511 and 512 free", row(0, false, 1, 400, 2, 3),
         row(0, true, 1, 511, 1, 512), std::nullopt},
        {"4-colour takes 511 and 512", row(0, true, 1, 400, 2, 3), row(0, true, 1, 511, 1, 512),
         SharedChannels{1, 511, 512}},
        {"a whole universe against the start of another", row(0, false, 1, 1, 3, 10),
         row(0, false, 2, 500, 3, 20), SharedChannels{2, 500, 510}},
        {"free at the end of the first universe, shared in the next", row(0, false, 1, 400, 2, 100),
         row(0, true, 1, 511, 2, 50), SharedChannels{2, 1, 50}},
        {"ends before the other starts in its last universe", row(0, false, 1, 1, 3, 10),
         row(0, false, 3, 11, 4, 20), std::nullopt},
    };
    // Each pair is checked both ways round, so the result must not depend on argument order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sharedChannels(c.a, c.b), c.shared);
        EXPECT_EQ(sharedChannels(c.b, c.a), c.shared);
    }
}

// The whole shared stretch, which the universe map draws in the warning colour.
TEST(SharedRange, RunsFromTheFirstSharedChannelToTheLast) {
    auto row = [](bool rgbw, int64_t su, int64_t sc, int64_t eu, int64_t ec) {
        PatchRow r;
        r.fourColour = rgbw;
        r.startUniverse = su;
        r.startChannel = sc;
        r.endUniverse = eu;
        r.endChannel = ec;
        r.channels = 1;
        return r;
    };
    // Worked: 1/1-5/10 against 2/500-4/20 first meet at 2/500-510 and last at 4/1-20. A 4-colour
    // row to 3/511 against a 3-colour row from 2/1 to 3/510 shares 1-510 in each universe, since
    // the 3-colour row never uses 511 or 512.
    const struct {
        const char* name;
        PatchRow a, b;
        std::optional<SharedRange> shared;
    } cases[] = {
        {"disjoint", row(false, 1, 1, 1, 300), row(false, 1, 301, 1, 400), std::nullopt},
        {"within one universe", row(false, 1, 1, 1, 300), row(false, 1, 200, 1, 400),
         SharedRange{{1, 200, 300}, {1, 200, 300}}},
        {"over three universes", row(false, 1, 1, 5, 10), row(false, 2, 500, 4, 20),
         SharedRange{{2, 500, 510}, {4, 1, 20}}},
        {"one inside the other", row(false, 1, 1, 9, 510), row(false, 3, 7, 3, 9),
         SharedRange{{3, 7, 9}, {3, 7, 9}}},
        {"each in the channels its universes hold", row(true, 1, 1, 3, 511),
         row(false, 2, 1, 3, 510), SharedRange{{2, 1, 510}, {3, 1, 510}}},
        {"4-colour channels past a 3-colour end", row(true, 1, 1, 2, 512), row(false, 1, 5, 3, 1),
         SharedRange{{1, 5, 510}, {2, 1, 510}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sharedRange(c.a, c.b), c.shared);
        EXPECT_EQ(sharedRange(c.b, c.a), c.shared);
    }
}

// A controller is named by model, quoted nickname if it has one, address and MAC. B has no
// nickname, so it appears without quotes.
TEST(FindConflicts, OverlapTextNamesBothOutputsAndWhere) {
    TGlintraCtrl a = currentController(kA, "Stage left", 1);
    TGlintraCtrl b = currentController(kB, "", 3);
    setOutput(a, 1, 1, 1, 170);
    // One pixel at 1/508 takes 508-510, the last three channels of A's full universe.
    setOutput(b, 3, 1, 508, 1);
    b.ModelName = u"Glintra 4 MkII";
    const std::vector<TGlintraCtrl> fleet{a, b};
    const auto conflicts = findConflicts(fleet, patchRows(fleet), std::nullopt).conflicts;
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].text,
              "Output 1 of Glintra 16 MkII \"Stage left\" at 10.77.0.11 (02:47:4c:00:00:0b) "
              "overlaps output 3 of "
              "Glintra 4 MkII at 10.77.0.12 (02:47:4c:00:00:0c) on sACN (E1.31) universe 1, "
              "channels 508-510");

    // Output 1 moves to 9/1 and a second output sits at 9/3, so 9/1-3 against 9/3-5 share channel
    // 3 alone and the text says channel, not channels.
    setOutput(a, 1, 9, 1, 1);
    a.NumStrings = 2;
    setOutput(a, 2, 9, 3, 1);
    const std::vector<TGlintraCtrl> one{a};
    const auto own = findConflicts(one, patchRows(one), std::nullopt).conflicts;
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].text,
              "Output 1 of Glintra 16 MkII \"Stage left\" at 10.77.0.11 (02:47:4c:00:00:0b) "
              "overlaps output 2 of the "
              "same controller on sACN (E1.31) universe 9, channel 3");
}

TEST(FindConflicts, AddressesNicknamesAndTheAdapterNetwork) {
    // DHCP 0 makes StaticIP the setting in use. No outputs are given, so only the address and
    // nickname checks can fire.
    auto onStatic = [](Ipv4 current, Ipv4 statik, const std::string& nickname) {
        TGlintraCtrl c = currentController(current, nickname, 0);
        c.DHCP = 0;
        c.StaticIP = statik;
        return c;
    };
    TGlintraCtrl dhcp = onStatic({10, 77, 0, 13}, {10, 77, 0, 50}, "");
    dhcp.DHCP = 1;  // its static setting is not in use
    const std::vector<TGlintraCtrl> fleet{
        onStatic({10, 77, 0, 11}, {10, 77, 0, 50}, "Truss"),
        onStatic({10, 77, 0, 12}, {10, 77, 0, 50}, "truss"),  // nicknames differ in case
        dhcp,
        onStatic({10, 77, 1, 14}, {0, 0, 0, 0}, "Truss"),  // unset static address
        onStatic({10, 77, 0, 15}, {0, 0, 0, 0}, ""),
        onStatic({10, 77, 0, 16}, {0, 0, 0, 0}, ""),  // empty nicknames never clash
    };
    // The adapter as the adapter list gives it: its own address and mask as text.
    const auto adapter = adapterNetwork("10.77.0.250", "255.255.255.0");
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->network, (Ipv4{10, 77, 0, 0}));
    EXPECT_EQ(adapter->mask, (Ipv4{255, 255, 255, 0}));
    // An address with three parts and a mask that is not IPv4 both give no network.
    EXPECT_FALSE(adapterNetwork("10.77.0", "255.255.255.0"));
    EXPECT_FALSE(adapterNetwork("10.77.0.250", "fe80::1"));
    const auto conflicts = findConflicts(fleet, patchRows(fleet), adapter).conflicts;

    const struct {
        ConflictKind kind;
        std::size_t first;
        std::optional<std::size_t> second;
        std::string text;
    } expected[] = {
        {ConflictKind::SameStaticAddress, 0, 1,
         "Glintra 16 MkII \"Truss\" at 10.77.0.11 (02:47:4c:00:00:0b) and Glintra 16 MkII "
         "\"truss\" at 10.77.0.12 (02:47:4c:00:00:0c) are "
         "both set to the static address 10.77.0.50"},
        {ConflictKind::SameNickname, 0, 3,
         "Glintra 16 MkII \"Truss\" at 10.77.0.11 (02:47:4c:00:00:0b) and Glintra 16 MkII "
         "\"Truss\" at 10.77.1.14 (02:47:4c:00:00:0e) "
         "have the same nickname"},
        {ConflictKind::OutsideNetwork, 3, std::nullopt,
         "Glintra 16 MkII \"Truss\" at 10.77.1.14 (02:47:4c:00:00:0e) is outside the adapter's "
         "network "
         "10.77.0.0/255.255.255.0"},
    };
    // The kinds come grouped in this order: static address, nickname, then outside the network.
    ASSERT_EQ(conflicts.size(), std::size(expected));
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(conflicts[i].kind, expected[i].kind);
        EXPECT_EQ(conflicts[i].first, expected[i].first);
        EXPECT_EQ(conflicts[i].second, expected[i].second);
        EXPECT_EQ(conflicts[i].text, expected[i].text);
    }
    // Without an adapter nobody is outside.
    EXPECT_EQ(findConflicts(fleet, patchRows(fleet), std::nullopt).conflicts.size(), 2u);
}

// How many conflicts of each kind a list holds.
std::map<ConflictKind, std::size_t> countByKind(const std::vector<Conflict>& conflicts) {
    // operator[] starts each new kind at zero, so kinds absent from the list are absent from the
    // map.
    std::map<ConflictKind, std::size_t> counts;
    for (const auto& c : conflicts) ++counts[c.kind];
    return counts;
}

TEST(FindConflicts, ALimitCutsEachKindAndSaysSo) {
    // Four controllers on factory universes (outputs 1 and 2 overlap across all four: 12
    // overlaps), all set to one static address (3), two pairs of nicknames (2), two outside
    // the adapter's network (2).
    std::vector<TGlintraCtrl> fleet;
    for (uint8_t n = 1; n <= 4; ++n) {
        // Controllers 1 and 2 sit in 10.77.0.x and 3 and 4 in 10.77.1.x. Odd numbers are named Odd
        // and even ones Even, which pairs 1 with 3 and 2 with 4.
        TGlintraCtrl c = currentController({10, 77, n <= 2 ? uint8_t{0} : uint8_t{1}, n},
                                           n % 2 ? "Odd" : "Even", 2);
        c.DHCP = 0;
        c.StaticIP = {10, 77, 0, 50};
        // Outputs 1 and 2 fill universes 1 and 2 whole, so each output clashes with the same
        // output on the other three controllers: 6 pairs per output, 12 in all.
        setOutput(c, 1, 1, 1, 170);
        setOutput(c, 2, 2, 1, 170);
        fleet.push_back(c);
    }
    const auto rows = patchRows(fleet);
    const auto adapter = adapterNetwork("10.77.0.250", "255.255.255.0");
    const auto whole = findConflicts(fleet, rows, adapter);
    ASSERT_FALSE(whole.truncated);
    const std::map<ConflictKind, std::size_t> wholeCounts{{ConflictKind::UniverseOverlap, 12},
                                                          {ConflictKind::SameStaticAddress, 3},
                                                          {ConflictKind::SameNickname, 2},
                                                          {ConflictKind::OutsideNetwork, 2}};
    ASSERT_EQ(countByKind(whole.conflicts), wholeCounts);

    const struct {
        std::size_t limit;
        bool truncated;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {11, true}, {12, false}, {50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        const auto cut = findConflicts(fleet, rows, adapter, c.limit);
        EXPECT_EQ(cut.truncated, c.truncated);
        // Each kind holds up to the limit, and kinds under it stay whole.
        std::map<ConflictKind, std::size_t> expected;
        for (const auto& [kind, count] : wholeCounts) {
            // For limit 3 this gives 3 overlaps and keeps the other kinds whole at 3, 2 and 2. A
            // zero count stays out of the map, as it does in countByKind.
            if (std::min(count, c.limit) > 0) expected[kind] = std::min(count, c.limit);
        }
        EXPECT_EQ(countByKind(cut.conflicts), expected);
        // What is listed comes from the whole list, in its order.
        std::size_t next = 0;
        // Each listed conflict must appear after the previous one in the whole list, so the cut
        // list is an ordered subsequence of it.
        for (const auto& conflict : cut.conflicts) {
            while (next < whole.conflicts.size() && !(whole.conflicts[next] == conflict)) ++next;
            ASSERT_LT(next, whole.conflicts.size()) << conflict.text;
            ++next;
        }
    }
}

// Rows 0 and 1 clash on universe 9 and rows 2 and 3 on universe 1. With a limit of 1, the overlap
// kept is the one lowest in the patch, not the first in row order.
TEST(FindConflicts, ACutKeepsTheOverlapsThatStartLowestInThePatch) {
    // The first controller's rows come first but overlap high up; the lowest overlap is the
    // last pair of rows.
    TGlintraCtrl a = currentController(kA, "", 1);
    TGlintraCtrl b = currentController(kB, "", 1);
    TGlintraCtrl c = currentController({10, 77, 0, 13}, "", 1);
    TGlintraCtrl d = currentController({10, 77, 0, 14}, "", 1);
    setOutput(a, 1, 9, 1, 10);
    setOutput(b, 1, 9, 1, 10);
    setOutput(c, 1, 1, 1, 10);
    setOutput(d, 1, 1, 1, 10);
    const std::vector<TGlintraCtrl> fleet{a, b, c, d};
    const auto cut = findConflicts(fleet, patchRows(fleet), std::nullopt, 1);
    EXPECT_TRUE(cut.truncated);
    ASSERT_EQ(cut.conflicts.size(), 1u);
    EXPECT_EQ(cut.conflicts[0].first, 2u);
    EXPECT_EQ(cut.conflicts[0].second, 3u);
}

// Each universe 1-16 holds one output from every controller, so 10,000 outputs share it:
// 49,995,000 pairs per universe, 799,920,000 over sixteen.
TEST(FindConflicts, TenThousandControllersOnFactoryUniversesStopAtTheLimit) {
    // Every output of every controller on the same universes: listed pair by pair this would
    // be nearly 800 million overlaps.
    TGlintraCtrl factory = currentController(kA, "", 16);
    for (int o = 1; o <= 16; ++o) setOutput(factory, o, static_cast<uint16_t>(o), 1, 170);
    std::vector<TGlintraCtrl> fleet(10000, factory);
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        // Gives each copy its own address, 10.78.(i / 256).(i % 256).
        fleet[i].CurrentIP = {10, 78, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
    }
    const auto rows = patchRows(fleet);
    ASSERT_EQ(rows.size(), 160000u);
    const auto [conflicts, truncated] = findConflicts(fleet, rows, std::nullopt);
    EXPECT_TRUE(truncated);
    // With no limit passed, kConflictLimit applies, and the list stops exactly there.
    ASSERT_EQ(conflicts.size(), kConflictLimit);
    for (const auto& c : conflicts) {
        ASSERT_EQ(c.kind, ConflictKind::UniverseOverlap);
        ASSERT_EQ(c.firstOutput, c.secondOutput);  // the same universe on every controller
    }
}

}  // namespace
}  // namespace glintra::fleet
