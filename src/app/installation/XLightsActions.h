#pragma once

// "Export to xLights..." and "Import from xLights..." of the installation window: the file the
// user chooses, then the export, or the import's read, check and plan, a refusal told before
// anything is sent, and the preview dialog that sends what the user confirms.

#include <QString>
#include <span>

#include "link/ops/RestoreOperation.h"
#include "model/GlintraCtrl.h"

class QWidget;

namespace glintra::installation {

// Qt's own open dialog for a show: either file of a show folder stands for the show. Named
// `objectName`, opened in `folder` when one is given; empty when cancelled.
QString chooseShowFile(QWidget* parent, const QString& title, const QString& objectName,
                       const QString& folder = {});

// The show file to import from (the dialog named "xlightsImportFileDialog"); empty when
// cancelled.
QString chooseXLightsImport(QWidget* parent);

// Reads and checks the whole file, plans it against `found` and shows the preview, whose Send
// goes through `channel`. A file that cannot be used is told in an error box and nothing is
// sent.
void importFromXLights(QWidget* parent, const QString& path, std::span<const TGlintraCtrl> found,
                       ops::RestoreChannel& channel);

}  // namespace glintra::installation
