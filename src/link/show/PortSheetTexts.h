#pragma once

// How a port sheet's values read, the same on paper and in the installation window's Ports
// page: "5/151" for a start, "as set" where the show leaves a port setting to the controller.

#include <QString>
#include <optional>

#include "model/GlintraCtrl.h"
#include "rules/show/PortSheet.h"

namespace glintra::show {

// "5/151"; "?" when the show's start lies outside the controller's universes.
QString startText(const std::optional<UniverseChannel>& at);
QString colourOrderText(const SheetOutput& output);  // "G-R-B" or "as set"
QString reverseText(const SheetOutput& output);      // "yes", "no" or "as set"
// What the controller drives on the output now: "170 px from 1/1", or "no such output".
QString controllerNowText(const SheetOutput& output);
// "Gutter: 100 px from channel 1"
QString modelText(const SheetModel& model);

// The name a sheet is headed with: the controller's nickname, its model when it has none.
QString sheetTitle(const TGlintraCtrl& controller);
// "Glintra 16 MkII, IP 10.77.0.61, MAC 02:47:4c:00:00:61"
QString controllerFacts(const TGlintraCtrl& controller);
// "Matches the show", or how many of the outputs differ.
QString sheetVerdict(const PortSheet& sheet);

}  // namespace glintra::show
