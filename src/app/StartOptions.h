#pragma once

#include <optional>

namespace glintra {

// Reads the command line before any window exists, so that --help and --version answer in a
// terminal without a display. Returns the exit code when the program ends here (0 after
// --help or --version, 2 for an unknown option or argument); nothing when the windows start.
std::optional<int> handleStartOptions(int argc, char* argv[]);

}  // namespace glintra
