#pragma once

#include <QColor>
#include <QPalette>

#include "rules/fleet/HealthRules.h"

namespace glintra::installation {

// Text colours for states shown in tables, picked for the palette in use: on a dark palette
// (a dark base) lighter shades, so red and amber stay readable. Every state these colour is
// also written out in words beside it.
bool isDarkPalette(const QPalette& palette);
QColor missingColour(const QPalette& palette);
// Nothing (an invalid colour: the palette's own text) for OK.
QColor severityColour(fleet::Severity severity, const QPalette& palette);

}  // namespace glintra::installation
