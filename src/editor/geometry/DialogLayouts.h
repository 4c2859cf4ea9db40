#pragma once

#include <optional>
#include <string>

namespace glintra::geometry {

// How the advanced dialogs are sized and captioned for the number of outputs in use. The
// first tab holds outputs 1 to 16 and the second 17 to 32.
struct AdvancedDialogLayout {
    // Nothing when no output is in use: the dialog keeps its size.
    std::optional<int> clientHeight;
    std::optional<int> tabHeight;
    bool secondTabShown = false;
    std::string firstTabCaption;
    // Nothing when the second tab is not in use: it keeps its caption.
    std::optional<std::string> secondTabCaption;
    // The advanced RGB order dialog: whether the right-hand column of each tab is in use.
    bool firstTabRightHeading = false;
    bool secondTabRightHeading = false;
};

// The advanced output dialog: one row per output, 32 units apart, up to 16 rows per tab.
AdvancedDialogLayout advancedOutputLayout(int outputs);

// The advanced RGB order dialog: two columns of eight rows per tab, so it never grows beyond
// eight rows.
AdvancedDialogLayout advancedRgbLayout(int outputs);

}  // namespace glintra::geometry
