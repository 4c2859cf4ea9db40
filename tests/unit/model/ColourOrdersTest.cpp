#include "model/ColourOrders.h"

#include <gtest/gtest.h>

namespace glintra {
namespace {

TEST(ColourOrders, RgbListInWireOrder) {
    const std::vector<std::string> expected = {"R-G-B", "R-B-G", "G-R-B",
                                               "B-R-G", "G-B-R", "B-G-R"};
    EXPECT_EQ(buildRgbList(), expected);
}

// The rule that builds the four-colour list must reproduce the published table exactly: the
// index is what controllers store.
TEST(ColourOrders, RgbwListMatchesTable) {
    const std::vector<std::string> expected = {
        "R-G-B-W", "R-B-G-W", "G-R-B-W", "B-R-G-W", "G-B-R-W", "B-G-R-W", "R-G-W-B", "R-B-W-G",
        "G-R-W-B", "B-R-W-G", "G-B-W-R", "B-G-W-R", "R-W-G-B", "R-W-B-G", "G-W-R-B", "B-W-R-G",
        "G-W-B-R", "B-W-G-R", "W-R-G-B", "W-R-B-G", "W-G-R-B", "W-B-R-G", "W-G-B-R", "W-B-G-R"};
    EXPECT_EQ(buildRgbwList(), expected);
}

}  // namespace
}  // namespace glintra
