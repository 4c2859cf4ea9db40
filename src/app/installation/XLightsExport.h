#pragma once

// "Export to xLights...": the found controllers into an xLights networks file, through the
// same operation as `glintra xlights export`. The window's button calls xlightsExportClick;
// the two steps are apart so that each can be driven on its own.

#include <QString>
#include <optional>
#include <span>

#include "link/ops/XLightsOperation.h"

class QWidget;

namespace glintra::installation {

struct XLightsExportChoice {
    QString path;
    bool merge = false;  // into the existing file at `path`, keeping it as a backup
};

// Qt's own save dialog (named "xlightsExportFileDialog"); when the chosen file exists, the
// question whether to merge into it (Yes) or replace it (No). Nothing when cancelled.
std::optional<XLightsExportChoice> chooseXLightsExport(QWidget* parent);

// Writes the file and tells the user what became of it: how many controllers were written,
// which were left out and why, and where the old file was kept; or why nothing was written.
ops::XLightsExportOutcome exportForXLights(QWidget* parent, std::span<const TGlintraCtrl> found,
                                           const XLightsExportChoice& choice);

// Both steps, as the button runs them.
void xlightsExportClick(QWidget* parent, std::span<const TGlintraCtrl> found);

}  // namespace glintra::installation
