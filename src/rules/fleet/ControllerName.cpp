#include "rules/fleet/ControllerName.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "rules/fleet/TextUtf8.h"

namespace glintra::fleet {

ControllerIdentity identityOf(const TGlintraCtrl& record) {
    const Text& model = isLegacy(record) ? record.Model : record.ModelName;
    return {utf8Of(trimmedText(model)),
            utf8Of(trimmedText(Text(record.Nickname.begin(), record.Nickname.end()))),
            addressText(record.CurrentIP), macText(record.MAC)};
}

std::string controllerName(const ControllerIdentity& identity) {
    std::string text = identity.model.empty() ? "Controller" : identity.model;
    if (!identity.nickname.empty()) text += " \"" + identity.nickname + "\"";
    std::string mac = identity.mac;
    std::replace(mac.begin(), mac.end(), '-', ':');
    return text + " at " + identity.address + " (" + mac + ")";
}

std::string controllerName(const TGlintraCtrl& record) {
    return controllerName(identityOf(record));
}

}  // namespace glintra::fleet
