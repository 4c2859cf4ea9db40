#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

#include "link/PrintableText.h"
#include "model/GlintraCtrl.h"

namespace glintra::cli {

// What `glintra show` prints of a controller, in the names of `glintra set` and the backup
// file: "identity" (MAC, model, protocol version, firmware; as a backup's identity), "settings"
// (every field of the controller's generation, as a backup holds it and as `set` takes it;
// absent while the controller reports no configuration) and "reported" (what the controller
// reports about itself and no message configures: its current address, temperature, outputs,
// pixel ICs, test mode...). Identity and reported are read-only.
QJsonObject recordJson(const TGlintraCtrl& record);
// The same as text: the settings one "name=value" line each, exactly as `set` takes them, then
// the read-only names as "name: value" lines.
QString recordText(const TGlintraCtrl& record);

// The read-only names `show` prints beside the settings, with what each means, for
// `glintra help fields`.
std::vector<std::pair<QString, QString>> readOnlyFieldHelp();

// What the device list shows of a controller, with its MAC, as one JSON object.
QJsonObject listingJson(const TGlintraCtrl& record);

// The MAC in the command line's spelling.
QString macString(const MacAddress& mac);

}  // namespace glintra::cli
