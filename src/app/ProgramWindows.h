#pragma once

#include "app/AboutWindows.h"
#include "app/TForm1.h"
#include "editor/EditorContext.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "firmware/TTCPFirmware.h"

namespace glintra {

// What the firmware window needs of the main window's selection.
FirmwareContext firmwareContextOf(TForm1& form);

// Every window of the program, each created once at start and living until the program
// ends: the main window first, then the dialogs, hidden until a flow shows them.
class ProgramWindows {
  public:
    explicit ProgramWindows(MainWindowSettings settings = {});

    TForm1 Form1;
    // What the configuration dialogs share: the main window's selected record and colour-order
    // lists, and each other.
    EditorContext editorContext;
    TGlintraConfig GlintraConfig;
    TGlintraAdv GlintraAdv;
    TTCPFirmware TCPFirmware;
    TAboutWin AboutWin;
    TGlintraAdvRGB GlintraAdvRGB;
    TAboutWinBNM AboutWinBNM;
    TAboutWinSVK AboutWinSVK;
    TAboutWinOmbrell AboutWinOmbrell;
};

}  // namespace glintra
