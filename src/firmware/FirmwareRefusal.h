#pragma once

#include "link/ops/FirmwarePreparation.h"

class QWidget;

namespace glintra {

// Shows why `firmware` is not sent, the same way in both firmware windows, and says whether
// it was refused. Ready and AskFirst are not refusals: the window sends, or asks first in its
// own words.
bool showFirmwareRefusal(QWidget* parent, const ops::PreparedFirmware& firmware);

}  // namespace glintra
