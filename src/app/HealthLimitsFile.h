#pragma once

#include <QString>

#include "rules/fleet/HealthLimitsText.h"

namespace glintra {

// The health limits the Fleet tab holds readings against:
// $XDG_CONFIG_HOME/glintra-config/health-limits.conf, beside the extra poll addresses. A file
// that does not exist or cannot be read gives the built-in limits.
QString healthLimitsFilePath();
fleet::HealthLimitsRead loadHealthLimits();

}  // namespace glintra
