/*
 * Table-driven checks of the layout that advancedOutputLayout and advancedRgbLayout return for a
 * given output count. Each LayoutCase lists the expected client height, tab height, second-tab
 * flag and both tab captions, and expectLayout compares all five with the returned
 * AdvancedDialogLayout. The RGB test also checks the two right-heading flags.
 */
#include <gtest/gtest.h>

#include "editor/geometry/DialogLayouts.h"

namespace glintra::geometry {
namespace {

// One expected layout. An empty height means the function must leave that height unset, as it does
// for zero outputs.
struct LayoutCase {
    int outputs;
    std::optional<int> clientHeight, tabHeight;
    bool secondTab;
    const char* first;
    std::optional<std::string> second;
};

void expectLayout(const AdvancedDialogLayout& layout, const LayoutCase& c) {
    EXPECT_EQ(layout.clientHeight, c.clientHeight);
    EXPECT_EQ(layout.tabHeight, c.tabHeight);
    EXPECT_EQ(layout.secondTabShown, c.secondTab);
    EXPECT_EQ(layout.firstTabCaption, c.first);
    EXPECT_EQ(layout.secondTabCaption, c.second);
}

// Both heights grow by 32 per output, from 145/98 at one output to 625/578 at sixteen (145 + 15 ×
// 32 = 625), and then stop growing. From output 17 a second tab appears. Its caption names a
// single output ("Output 17") or a range ending at the count.
TEST(AdvancedOutputLayout, GrowsByARowUpToSixteen) {
    const LayoutCase cases[] = {
        {0, std::nullopt, std::nullopt, false, "Output 1", std::nullopt},
        {1, 145, 98, false, "Output 1", std::nullopt},
        {2, 177, 130, false, "Outputs 1 - 2", std::nullopt},
        {8, 369, 322, false, "Outputs 1 - 8", std::nullopt},
        {12, 497, 450, false, "Outputs 1 - 12", std::nullopt},
        {16, 625, 578, false, "Outputs 1 - 16", std::nullopt},
        {17, 625, 578, true, "Outputs 1 - 16", "Output 17"},
        {20, 625, 578, true, "Outputs 1 - 16", "Outputs 17 - 20"},
        {25, 625, 578, true, "Outputs 1 - 16", "Outputs 17 - 25"},
        {32, 625, 578, true, "Outputs 1 - 16", "Outputs 17 - 32"},
    };
    for (const auto& c : cases) {
        // Failures are tagged with the output count of the case.
        SCOPED_TRACE(c.outputs);
        expectLayout(advancedOutputLayout(c.outputs), c);
    }
}

// The RGB dialog stops growing at eight outputs (386/324), so each tab holds two columns of eight.
// The first tab's right heading appears from nine outputs. The second tab's right heading appears
// from 25, which is nine outputs into that tab.
TEST(AdvancedRgbLayout, TwoColumnsOfEightRows) {
    const struct {
        LayoutCase layout;
        bool rightHeading1, rightHeading2;
    } cases[] = {
        {{0, std::nullopt, std::nullopt, false, "Output 1", std::nullopt}, false, false},
        {{1, 155, 100, false, "Output 1", std::nullopt}, false, false},
        {{8, 386, 324, false, "Outputs 1 - 8", std::nullopt}, false, false},
        {{9, 386, 324, false, "Outputs 1 - 9", std::nullopt}, true, false},
        {{12, 386, 324, false, "Outputs 1 - 12", std::nullopt}, true, false},
        {{17, 386, 324, true, "Outputs 1 - 16", "Output 17"}, true, false},
        {{20, 386, 324, true, "Outputs 1 - 16", "Outputs 17 - 20"}, true, false},
        {{24, 386, 324, true, "Outputs 1 - 16", "Outputs 17 - 24"}, true, false},
        {{25, 386, 324, true, "Outputs 1 - 16", "Outputs 17 - 25"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.outputs);
        const AdvancedDialogLayout layout = advancedRgbLayout(c.layout.outputs);
        expectLayout(layout, c.layout);
        EXPECT_EQ(layout.firstTabRightHeading, c.rightHeading1);
        EXPECT_EQ(layout.secondTabRightHeading, c.rightHeading2);
    }
}

}  // namespace
}  // namespace glintra::geometry
