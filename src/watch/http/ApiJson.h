#pragma once

// The API's JSON: the controllers as GET /api/controllers gives them, and lists of events.

#include <QByteArray>
#include <vector>

#include "rules/watch/FleetWatch.h"
#include "rules/watch/WatchEvents.h"

namespace glintra::watch {

// [{mac, ip, nickname, model, firmware, status ("found" or "missing"), health: ["Warning: …"],
//   worst ("OK", "Warning", "Error"), temperature (°C or null), voltages: [V per bank],
//   lastSeen (ISO 8601 UTC)}]
QByteArray controllersJson(const std::vector<ControllerStatus>& controllers);

// A JSON array of eventJson objects, oldest first.
QByteArray eventsJson(const std::vector<WatchEvent>& events);

// {"error": text}
QByteArray errorJson(const QString& text);

}  // namespace glintra::watch
