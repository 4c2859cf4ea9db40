#pragma once

#include <QString>

#include "model/GlintraCtrl.h"
#include "rules/fleet/ControllerName.h"

namespace glintra {

// The controller's one name (see fleet::controllerName) as the windows and glintra print it.
inline QString nameOf(const TGlintraCtrl& record) {
    return QString::fromStdString(fleet::controllerName(record));
}

}  // namespace glintra
