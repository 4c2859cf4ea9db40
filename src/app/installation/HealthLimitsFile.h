#pragma once

#include <QString>

#include "rules/fleet/HealthLimitsText.h"

namespace glintra::installation {

// The health limits the Fleet tab holds readings against:
// $XDG_CONFIG_HOME/glintra-config/health-limits.conf, beside the extra poll addresses. A file
// that does not exist gives the built-in limits; so does one that cannot be read (a device, a
// pipe, a folder, a file far too large), and its one problem says why.
QString healthLimitsFilePath();
fleet::HealthLimitsRead loadHealthLimits();

}  // namespace glintra::installation
