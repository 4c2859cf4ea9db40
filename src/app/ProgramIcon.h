#pragma once

namespace glintra {

// Gives every window the program's icon: the installed icon theme's picture, or the one built
// in when the program is not installed. Finding it (the icon themes, the icon engines) takes a
// while, so the program does this once its main window is up; the window takes the icon then.
void setProgramIcon();

}  // namespace glintra
