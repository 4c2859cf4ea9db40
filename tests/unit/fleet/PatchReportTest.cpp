#include "rules/fleet/PatchReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "rules/fleet/PatchCsv.h"
#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::fleet {
namespace {

using testing::currentController;
using testing::setOutput;

// The address cell (third field) of every record after the header. The fixture's texts hold
// no comma or quote, so splitting is enough.
std::vector<std::string> addressColumn(const std::string& csv) {
    std::vector<std::string> addresses;
    std::size_t start = csv.find("\r\n") + 2;
    while (start < csv.size()) {
        const std::size_t end = csv.find("\r\n", start);
        const std::string record = csv.substr(start, end - start);
        const std::size_t first = record.find(',');
        const std::size_t second = record.find(',', first + 1);
        addresses.push_back(record.substr(second + 1, record.find(',', second + 1) - second - 1));
        start = end + 2;
    }
    return addresses;
}

// A fleet that answers in any order and has one of every conflict: 10.77.0.9 and 10.77.0.100
// (apart by number, the other way round as text) overlap on universe 1 and share the nickname
// "Stage"; 10.77.0.12 answers twice, from two MACs; 10.77.0.12 and 10.77.1.5 are both set to
// the static address 10.77.0.50; 10.77.1.5 lies outside the adapter's 10.77.0.0/24.
std::vector<TGlintraCtrl> mixedFleet() {
    TGlintraCtrl low = currentController({10, 77, 0, 9}, "Stage", 1);
    TGlintraCtrl high = currentController({10, 77, 0, 100}, "Stage", 1);
    TGlintraCtrl twinA = currentController({10, 77, 0, 12}, "Twin", 1);
    TGlintraCtrl twinB = twinA;
    twinB.MAC[5] = 0x99;
    TGlintraCtrl away = currentController({10, 77, 1, 5}, "Away", 2);
    setOutput(low, 1, 1, 1, 170);
    setOutput(high, 1, 1, 301, 20);
    setOutput(twinA, 1, 7, 1, 10);
    setOutput(twinB, 1, 8, 1, 10);
    setOutput(away, 1, 20, 1, 50);
    setOutput(away, 2, 21, 1, 50);
    for (TGlintraCtrl* c : {&twinA, &away}) {
        c->DHCP = 0;
        c->StaticIP = {10, 77, 0, 50};
    }
    return {away, high, twinB, low, twinA};
}

const AdapterNetwork kAdapter{{10, 77, 0, 0}, {255, 255, 255, 0}};

TEST(PatchReport, ListsTheFleetByAddressWhateverOrderItAnsweredIn) {
    const std::vector<TGlintraCtrl> fleet = mixedFleet();
    const PatchReport report = patchReport(fleet, kAdapter);
    // Named as every message names them; by address, not as the addresses sort as text.
    const std::string low = controllerName(fleet[3]);
    const std::string twinA = controllerName(fleet[4]);
    const std::string twinB = controllerName(fleet[2]);
    const std::string high = controllerName(fleet[1]);
    const std::string away = controllerName(fleet[0]);
    std::vector<std::string> order;
    for (const TGlintraCtrl& c : report.controllers) order.push_back(controllerName(c));
    EXPECT_EQ(order, (std::vector<std::string>{low, twinA, twinB, high, away}));

    // The rows and the conflicts count controllers in that order.
    std::vector<std::pair<std::size_t, int>> rows;
    for (const PatchRow& row : report.rows) rows.emplace_back(row.controller, row.output);
    EXPECT_EQ(rows, (std::vector<std::pair<std::size_t, int>>{
                        {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}}));
    EXPECT_EQ(addressColumn(patchCsv(report)),
              (std::vector<std::string>{"10.77.0.9", "10.77.0.12", "10.77.0.12", "10.77.0.100",
                                        "10.77.1.5", "10.77.1.5"}));

    std::vector<std::string> conflicts;
    for (const Conflict& c : report.conflicts.conflicts) {
        conflicts.push_back(conflictKindName(c.kind) + ": " + c.text);
    }
    EXPECT_EQ(conflicts,
              (std::vector<std::string>{
                  "Universe overlap: Output 1 of " + low + " overlaps output 1 of " + high +
                      " on sACN (E1.31) universe 1, channels 301-360",
                  "Same static address: " + twinA + " and " + away +
                      " are both set to the static address 10.77.0.50",
                  "Same nickname: " + twinA + " and " + twinB + " have the same nickname",
                  "Same nickname: " + low + " and " + high + " have the same nickname",
                  "Outside the network: " + away +
                      " is outside the adapter's network 10.77.0.0/255.255.255.0"}));
    EXPECT_FALSE(report.conflicts.truncated);
}

// Whatever order the replies came in, both files come out byte for byte the same: the window's
// export and the command line, each with its own arrival order, agree.
TEST(PatchReport, EveryArrivalOrderGivesTheSameFiles) {
    const std::vector<TGlintraCtrl> fleet = mixedFleet();
    const PatchReport first = patchReport(fleet, kAdapter);
    const std::string patch = patchCsv(first);
    const std::string conflicts = conflictsCsv(first);
    ASSERT_EQ(std::count(conflicts.begin(), conflicts.end(), '\n'), 1 + 5);

    std::vector<std::size_t> order(fleet.size());
    std::iota(order.begin(), order.end(), 0);
    do {
        std::vector<TGlintraCtrl> arrived;
        for (std::size_t i : order) arrived.push_back(fleet[i]);
        const PatchReport report = patchReport(arrived, kAdapter);
        EXPECT_EQ(patchCsv(report), patch);
        EXPECT_EQ(conflictsCsv(report), conflicts);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(PatchReport, WithoutAnAdapterNothingIsOutsideAndTheLimitCutsEachKind) {
    const PatchReport whole = patchReport(mixedFleet(), std::nullopt);
    EXPECT_EQ(whole.conflicts.conflicts.size(), 4u);
    EXPECT_FALSE(whole.conflicts.truncated);

    const PatchReport cut = patchReport(mixedFleet(), kAdapter, 1);
    std::vector<ConflictKind> kinds;
    for (const Conflict& c : cut.conflicts.conflicts) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<ConflictKind>{
                         ConflictKind::UniverseOverlap, ConflictKind::SameStaticAddress,
                         ConflictKind::SameNickname, ConflictKind::OutsideNetwork}));
    EXPECT_TRUE(cut.conflicts.truncated);
    const std::string csv = conflictsCsv(cut);
    EXPECT_EQ(csv.substr(csv.rfind("\r\n", csv.size() - 3) + 2),
              std::string(kMoreConflicts) + ",,," + kMoreConflictsText + "\r\n");
}

}  // namespace
}  // namespace glintra::fleet
