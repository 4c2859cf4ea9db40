#include "app/ProgramWindows.h"

namespace glintra {

ProgramWindows::ProgramWindows(MainWindowSettings settings) : Form1(std::move(settings)) {}

}  // namespace glintra
