/*
 * Picks the model text that a firmware file is judged by, and gathers the distinct models of a
 * selection so that a mixed selection shows up as more than one entry.
 */
#include "rules/firmware/FirmwareModel.h"

#include <algorithm>

#include "model/ControllerRules.h"

namespace glintra::firmware {

Text firmwareModelOf(const TGlintraCtrl& record) {
    return isLegacy(record) ? record.Model : record.ModelName;
}

std::vector<Text> firmwareModelsOf(std::span<const TGlintraCtrl> controllers) {
    std::vector<Text> models;
    for (const TGlintraCtrl& record : controllers) {
        Text model = firmwareModelOf(record);
        // The search is linear, so each record is checked against every model kept so far.
        if (std::find(models.begin(), models.end(), model) == models.end()) {
            models.push_back(std::move(model));
        }
    }
    return models;
}

}  // namespace glintra::firmware
