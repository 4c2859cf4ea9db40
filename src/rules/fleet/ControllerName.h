#pragma once

#include <string>

#include "model/GlintraCtrl.h"

namespace glintra::fleet {

// Who a controller is, as texts in UTF-8 with the padding of the fixed-length fields removed:
// what the patch, its conflicts, its CSV and every message name it by.
struct ControllerIdentity {
    std::string model;     // ModelName of a current controller, Model of a legacy one
    std::string nickname;  // may be empty
    std::string address;   // "10.77.0.11"
    std::string mac;       // "02-47-4c-00-00-11", as the CSV and backup files write it
};

ControllerIdentity identityOf(const TGlintraCtrl& record);

// The one way every message, note and report names a controller:
//   Glintra 16 MkII "Stage left" at 10.77.0.11 (02:47:4c:00:00:11)
// without the quoted nickname when it is empty, and "Controller" for a model with no name.
std::string controllerName(const ControllerIdentity& identity);
std::string controllerName(const TGlintraCtrl& record);

}  // namespace glintra::fleet
