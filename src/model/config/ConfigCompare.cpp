/*
 * Checks a controller's reply against what was sent. The sent record is first reduced to what its
 * configuration message could carry. Then each field of its generation is compared, and every
 * mismatch is kept with its name and both values formatted for display.
 */
#include "model/config/ConfigCompare.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "model/config/ConfigFields.h"

namespace glintra::config {

TGlintraCtrl asSent(const TGlintraCtrl& record) {
    TGlintraCtrl sent = record;
    for (auto& pixels : sent.NumNodes) pixels &= 0xFFFF;
    for (auto& unit : sent.Nickname) unit &= 0xFF;
    return sent;
}

std::vector<FieldDifference> differingFields(const TGlintraCtrl& sent, const TGlintraCtrl& reported,
                                             const CompareScope& scope) {
    // Comparing the reduced copy means that a pixel count of 70000, which goes out as 4464, is not
    // reported as a difference when the controller reports 4464.
    const TGlintraCtrl wire = asSent(sent);
    std::vector<FieldDifference> differences;
    for (const FieldInfo* field : fieldsFor(sent.QuorvaneProtVer)) {
        if (!scope.onlyFields.empty() && std::find(scope.onlyFields.begin(), scope.onlyFields.end(),
                                                   field->name) == scope.onlyFields.end()) {
            continue;
        }
        if (isLegacy(sent) && !scope.legacyReplyHasLedType && field->name == "ledType") continue;
        const FieldValue want = readField(wire, *field);
        const FieldValue got = readField(reported, *field);
        if (want != got) {
            differences.push_back(
                {std::string(field->name), formatValue(*field, want), formatValue(*field, got)});
        }
    }
    return differences;
}

}  // namespace glintra::config
