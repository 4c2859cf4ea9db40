#include <gtest/gtest.h>

#include <QFile>

#include "rules/fleet/PatchConflicts.h"
#include "model/ControllerRules.h"
#include "sim/FleetJson.h"

namespace glintra::fleet {
namespace {

// The patch view's end-to-end test plays this fleet: the simulator's built-in controllers on
// universes of their own, except the porch controller's output 3, which shares universe 14
// with output 14 of "Stage left".
TEST(PatchOverlapFleet, HoldsExactlyOneDeliberateOverlap) {
    QFile file(PATCH_OVERLAP_FLEET);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto load = sim::fleetFromJson(file.readAll());
    ASSERT_EQ(load.error, "");
    std::vector<TGlintraCtrl> records;
    for (const auto& c : load.controllers) records.push_back(c.rec);
    ASSERT_EQ(records.size(), 7u);

    const auto rows = patchRows(records);
    const auto conflicts =
        findConflicts(records, rows, AdapterNetwork{{10, 77, 0, 0}, {255, 255, 255, 0}}).conflicts;
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].kind, ConflictKind::UniverseOverlap);
    EXPECT_EQ(addressText(records[conflicts[0].first].CurrentIP), "10.77.0.11");
    EXPECT_EQ(conflicts[0].firstOutput, 14);
    EXPECT_EQ(addressText(records[*conflicts[0].second].CurrentIP), "10.77.0.22");
    EXPECT_EQ(conflicts[0].secondOutput, 3);
    EXPECT_NE(conflicts[0].text.find("sACN (E1.31) universe 14, channels 1-510"), std::string::npos)
        << conflicts[0].text;
}

}  // namespace
}  // namespace glintra::fleet
