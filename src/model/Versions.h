#pragma once

#include <string>

#include "model/GlintraCtrl.h"

namespace glintra {

// True when the firmware version written in the text ("V1.4.11") is at least
// major.imp.minor. Only the first 20 characters are read. A text that holds no readable
// version (no "V", or no digits where a number must stand) is never "at least" anything.
bool PixFirmwareCheck(const Text& firmware, int major, int imp, int minor);

// True when this program (or the given version) is new enough for a controller that needs
// at least `required`.
bool programIsNewEnough(const VersionTriple& required, const VersionTriple& program);
bool programIsNewEnough(const VersionTriple& required);

// This build's program version, and its text "2.3.22".
VersionTriple programVersion();
std::string programVersionText();

// The message shown when a controller needs a newer program than this one.
std::string versionRequiredMessage(const VersionTriple& required);

}  // namespace glintra
