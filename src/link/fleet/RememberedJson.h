#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "link/fleet/RememberedController.h"

namespace glintra::fleet {

// Remembered controllers per adapter network (see RememberedControllerStore::networkKey).
using RememberedNetworks = QMap<QString, QList<RememberedController>>;

// The file's layout:
//   {"format": 1,
//    "networks": {"10.77.0.0/255.255.255.0": [
//        {"mac": "02-47-4c-00-00-11", "model": "...", "nickname": "...",
//         "lastAddress": "10.77.0.11", "firmware": "V3.2.1",
//         "lastSeen": "2026-12-13T10:00:00.000Z", "lastConfigured": "..."}, ...]}}
// "lastConfigured" is left out for controllers never configured.
QByteArray rememberedToJson(const RememberedNetworks& networks);

// Reads the layout back; nothing, with the reason in `error`, when the text is not JSON of
// exactly that layout (a newer format included).
std::optional<RememberedNetworks> rememberedFromJson(const QByteArray& json, QString& error);

}  // namespace glintra::fleet
