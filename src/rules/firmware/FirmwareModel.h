#pragma once

#include <span>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::firmware {

// The model a firmware file is judged against: the text of the device list's model column,
// ModelName for a current controller and Model for a legacy one, exactly as the controller
// reported it.
Text firmwareModelOf(const TGlintraCtrl& record);

// The firmware models of `controllers`, each once, in the order they first appear. One file
// goes only to controllers of one model, so more than one entry means they cannot be updated
// together.
std::vector<Text> firmwareModelsOf(std::span<const TGlintraCtrl> controllers);

}  // namespace glintra::firmware
