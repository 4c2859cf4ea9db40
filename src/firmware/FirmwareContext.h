#pragma once

#include <QString>
#include <functional>

#include "model/GlintraCtrl.h"

namespace glintra {

// What the firmware window needs of the selected controller. The record is looked up at each
// use, never kept, because a search can empty the list while the window is open; nullptr means
// the selected index no longer names a record.
struct FirmwareContext {
    std::function<TGlintraCtrl*()> selectedRecord;
    // The model text of the selected controller's row, which the firmware file's name must
    // match.
    std::function<QString()> selectedModel;
};

}  // namespace glintra
