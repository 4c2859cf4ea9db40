#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::cli {

// Every field of a controller's record under its record name, in record order: texts as
// strings, addresses dotted, the MAC as "02:47:4c:00:00:11", versions as "2.3.0", lists as
// arrays.
std::vector<std::pair<QString, QJsonValue>> recordFields(const TGlintraCtrl& record);
QJsonObject recordJson(const TGlintraCtrl& record);
// "Name: value" lines, lists joined with ", ".
QString recordText(const TGlintraCtrl& record);

// What the device list shows of a controller, with its MAC, as one JSON object.
QJsonObject listingJson(const TGlintraCtrl& record);

// The MAC in the command line's spelling.
QString macString(const MacAddress& mac);
// Text from a controller, safe for a terminal: control characters become U+FFFD.
QString printable(const QString& text);

}  // namespace glintra::cli
