#pragma once

#include <QDateTime>
#include <QString>

#include "model/GlintraCtrl.h"

namespace glintra::fleet {

// One controller as it was last seen, remembered by its MAC address.
struct RememberedController {
    QString mac;    // "02-47-4c-00-00-11", the key
    QString model;  // model name as the controller reports it
    QString nickname;
    QString lastAddress;       // "10.77.0.11"
    QString firmware;          // firmware text, e.g. "V3.2.1" or "Bootloader"
    QDateTime lastSeen;        // UTC
    QDateTime lastConfigured;  // UTC; invalid when this program never configured it

    bool operator==(const RememberedController&) const = default;
};

// What a poll reply says of a controller, seen at `now`. The texts lose the padding of their
// fixed-length fields.
RememberedController rememberedFrom(const TGlintraCtrl& record, const QDateTime& now);

}  // namespace glintra::fleet
