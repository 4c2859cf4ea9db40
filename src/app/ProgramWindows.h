#pragma once

#include "app/TForm1.h"

namespace glintra {

// Every window of the program, each created once at start and living until the program
// ends: the main window first, then the dialogs, hidden until a flow shows them.
class ProgramWindows {
public:
    explicit ProgramWindows(MainWindowSettings settings = {});

    TForm1 Form1;
};

}  // namespace glintra
