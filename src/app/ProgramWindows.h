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

// When the main window is shown: by the caller once every window is built, or as soon as the
// main window itself is built, before the dialogs.
enum class MainWindowShown { ByCaller, BeforeTheDialogs };

// Every window of the program, each created once at start and living until the program
// ends: the main window first, then the dialogs, hidden until a flow shows them.
class ProgramWindows {
  public:
    explicit ProgramWindows(MainWindowSettings settings = {},
                            MainWindowShown shown = MainWindowShown::ByCaller);

    TForm1 Form1;

  private:
    // Declared between the main window and the dialogs so that, when asked, the main window is
    // shown and painted before the dialogs are built: they take as long again as the main
    // window, and the user should not wait for windows that are hidden.
    [[maybe_unused]] bool shownBeforeTheDialogs_;

  public:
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
