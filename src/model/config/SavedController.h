#pragma once

// One controller as a backup keeps it: who it is and every configurable field of its
// generation, by name.

#include <string>
#include <vector>

#include "model/config/ConfigFields.h"

namespace glintra::config {

// Who a controller is: reported by the controller, never configured.
struct ControllerIdentity {
    MacAddress mac{};
    Text model;                   // ModelName of a current controller, Model of a legacy one
    uint8_t protocolVersion = 0;  // 0 for a legacy controller
    Text firmware;

    bool operator==(const ControllerIdentity&) const = default;
};
ControllerIdentity identityOf(const TGlintraCtrl& record);

struct NamedValue {
    const FieldInfo* field = nullptr;
    FieldValue value;

    bool operator==(const NamedValue& other) const {
        return field == other.field && value == other.value;
    }
};

// One controller's identity and every field of its generation: what a backup keeps.
struct SavedController {
    ControllerIdentity identity;
    std::vector<NamedValue> values;

    bool operator==(const SavedController&) const = default;
};
SavedController saveController(const TGlintraCtrl& record);

// Why this controller's configuration cannot be backed up, or empty: a controller running its
// bootloader reports no configuration, and one speaking a protocol version newer than this
// program knows may carry settings it does not.
std::string backupProblem(const TGlintraCtrl& record);

// Empty when the saved controller holds exactly the fields of its generation, each valid, with
// list lengths a controller of that generation can have (per-output lists of one length up to
// 32, or 16 for a legacy controller; DMX512 lists likewise up to 4). Otherwise a message that
// names the field.
std::string checkSaved(const SavedController& saved);

// The entries that per-output and DMX512 lists of a saved controller hold (0 when absent).
std::size_t savedOutputs(const SavedController& saved);
std::size_t savedDmxOutputs(const SavedController& saved);

}  // namespace glintra::config
