#pragma once

#include <QString>
#include <cstdint>

#include "app/TForm1.h"
#include "editor/TGlintraConfig.h"

namespace glintra {

// Everything that sets the configuration flow of one generation of controller apart from the
// other's. Both run the same steps: the bootloader, the program version, the network check,
// the network-only dialog, the full dialog, and what its result does.
struct ConfigFlowGeneration {
    // What the Misc tab's MAC caption shows before the dialog is filled.
    QString macCaption;
    // A controller in its bootloader on another network than the adapter's: warn before the
    // firmware window opens, or open it at once.
    bool warnOfBootloaderElsewhere;
    // Fills the dialogs from the draft; false (a test mode the Test tab does not list) ends the
    // flow without showing them.
    bool (TGlintraConfig::*fillDialog)();
    // Reads the dialogs back into the draft on OK.
    void (TGlintraConfig::*readDialog)();
    void (TForm1::*sendConfig)(int32_t controller);
    void (TForm1::*triggerBootloader)();
};

}  // namespace glintra
