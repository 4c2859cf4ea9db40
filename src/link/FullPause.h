#pragma once

#include <QEventLoop>

namespace glintra {

// Runs the event loop for at least `milliseconds`, measured on the steady clock. Controllers
// need these pauses to get ready (to restart into the bootloader, to erase, to apply a
// configuration); Qt's default timers may fire a few percent early, so the pause waits on a
// precise timer and then waits out whatever is left. Datagrams, timers and repaints are
// handled meanwhile; `flags` can hold back user input.
void pauseAtLeast(int milliseconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

}  // namespace glintra
