#pragma once

#include <functional>
#include <optional>

#include "model/GlintraCtrl.h"

namespace glintra {

class ControllerChannel;

// What the firmware window needs of the selected controller. The record is looked up at each
// use, never kept, because a search can empty the list while the window is open; nullptr means
// the selected index no longer names a record.
struct FirmwareContext {
    std::function<TGlintraCtrl*()> selectedRecord;
    // The program's conversation with its controllers, for the firmware update operation.
    ControllerChannel* channel = nullptr;
    // The controller as found in its bootloader by the "Update Firmware" that opened the
    // window, if it did: the file goes to it where it answers now.
    std::function<std::optional<TGlintraCtrl>()> switchedRecord;
};

}  // namespace glintra
