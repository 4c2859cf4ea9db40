#pragma once

#include <QComboBox>
#include <QString>
#include <memory>

#include "editor/EditorContext.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "model/GlintraCtrl.h"

namespace glintra::test {

// A chip of a current controller's driver tables.
struct Driver {
    const char16_t* name;
    uint8_t type;        // 0 RGB, 1 RGBW, 2 either
    uint8_t speed;       // 0 none, 1 slow, 2 fast, 3 slow or fast, 4 adjustable clock
    uint8_t expandable;  // 0 normal only, 1 expandable, 2 condensable
};

// A current controller (protocol version 8) with `outputs` pixel outputs and the given chips.
TGlintraCtrl currentController(int outputs, std::initializer_list<Driver> drivers);

// The three configuration dialogs working on one record, as the program's windows do on the
// selected record of the main window.
class EditorWindows {
  public:
    explicit EditorWindows(TGlintraCtrl controller);

    // Fills the dialogs from the record the way a configuration flow does before showing the
    // configuration dialog.
    void fillLikeAFlow();

    // The configuration being edited. Its record also stands for the selected controller's
    // record, as the draft of the selected controller does in the program.
    config::ConfigDraft draft;
    TGlintraCtrl& record;
    EditorContext context;
    std::unique_ptr<TGlintraConfig> config;
    std::unique_ptr<TGlintraAdv> advanced;
    std::unique_ptr<TGlintraAdvRGB> advancedRgb;
};

}  // namespace glintra::test
