#pragma once

#include <compare>
#include <optional>
#include <string>

#include "model/GlintraCtrl.h"

namespace glintra {

// A firmware version read from a firmware text; compared number by number, so 1.4.10 is newer
// than 1.4.9.
struct FirmwareVersion {
    long long major = 0;
    long long imp = 0;
    long long minor = 0;

    auto operator<=>(const FirmwareVersion&) const = default;
};

// The version written in the first 20 characters of a firmware text ("V1.4.11", read from the
// last "V"), or nothing when no "V" followed by three dotted numbers stands there.
std::optional<FirmwareVersion> parseFirmwareVersion(const Text& firmware);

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
