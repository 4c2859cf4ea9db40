#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/config/ConfigDraft.h"

namespace glintra {

// How the configuration dialogs close: OK, Cancel, and the configuration dialog's
// "Update Firmware".
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrFirmware = 3 };

// What the configuration dialogs share: the configuration being edited, the record of the
// selected controller (its live test state) and the main window's colour-order lists. The
// draft and the record are looked up at each use, never kept, because a search can empty the list
// while a dialog is open; nullptr means the selected index no longer names a record, and the rules
// then do nothing.
struct EditorContext {
    // The draft that the three dialogs fill from and read into.
    std::function<config::ConfigDraft*()> configDraft;
    std::function<TGlintraCtrl*()> selectedRecord;
    config::ConfigDraft* draft() const { return configDraft ? configDraft() : nullptr; }
    // RGBW pixels chosen, as the draft holds the LEDs tab's choice: the start channels of
    // every dialog step by four channels then.
    bool fourColourPixels() const {
        const config::ConfigDraft* edited = draft();
        return edited && edited->fourColour();
    }
    std::function<std::vector<QString>()> rgbList;
    std::function<std::vector<QString>()> rgbwList;
    // The messages that the Test tab and the identify buttons send at once to the selected
    // controller: the test-mode message with the record's test colour, output and pixel, and
    // the identify message. Unset, nothing is sent.
    std::function<void(int testMode)> sendTestSet;
    std::function<void(bool identifyEnable, uint8_t duration)> sendIdentify;
};

}  // namespace glintra
