/*
 * Derives the heights and tab captions of the advanced output and advanced colour-order dialogs
 * from an output count. Outputs 1 to 16 share the first tab; a second tab appears only above 16. A
 * count below 1 leaves the layout's default heights.
 */
#include "editor/geometry/DialogLayouts.h"

#include <algorithm>

namespace glintra::geometry {

namespace {

constexpr int kRowsPerTab = 16;

void setCaptions(AdvancedDialogLayout& layout, int outputs) {
    layout.firstTabCaption = outputs < 2 ? "Output 1" : "Outputs 1 - " + std::to_string(outputs);
    layout.secondTabShown = outputs > kRowsPerTab;
    if (layout.secondTabShown) {
        layout.firstTabCaption = "Outputs 1 - 16";
        layout.secondTabCaption =
            outputs == 17 ? "Output 17" : "Outputs 17 - " + std::to_string(outputs);
    }
}

}  // namespace

AdvancedDialogLayout advancedOutputLayout(int outputs) {
    AdvancedDialogLayout layout;
    if (outputs >= 1) {
        // Each row past the first adds 32, up to 16 rows: 4 outputs give a client height of 145 +
        // 96 = 241.
        const int extraRows = std::min(outputs, kRowsPerTab) - 1;
        layout.clientHeight = 145 + 32 * extraRows;
        layout.tabHeight = 98 + 32 * extraRows;
    }
    setCaptions(layout, outputs);
    return layout;
}

AdvancedDialogLayout advancedRgbLayout(int outputs) {
    AdvancedDialogLayout layout;
    if (outputs >= 1) {
        const int extraRows = std::min(outputs - 1, 7);
        layout.clientHeight = 155 + 33 * extraRows;
        layout.tabHeight = 100 + 32 * extraRows;
    }
    layout.firstTabRightHeading = outputs > 8;
    layout.secondTabRightHeading = outputs > 24;
    setCaptions(layout, outputs);
    return layout;
}

}  // namespace glintra::geometry
