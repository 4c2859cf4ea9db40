#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rules/fleet/HealthRules.h"

namespace glintra::fleet {

// The health limits a user may set in a small text file, one "key = value" a line:
//   temperature-warning = 65        (°C)
//   temperature-error = 80          (°C)
//   voltage-warning-percent = 10    (off the nominal supply voltage)
//   voltage-error-percent = 20
// Blank lines and lines starting with '#' are skipped, unknown keys are ignored. A key that is
// missing keeps its built-in value; so does one whose value is not a number (or is a negative
// percentage), and that is reported in `problems` so the user learns the line was not used.
struct HealthLimitsRead {
    HealthSettings settings;
    std::vector<std::string> problems;  // UTF-8, one sentence per rejected line
};

HealthLimitsRead readHealthLimits(std::string_view text);

}  // namespace glintra::fleet
