#pragma once

// Verify-after-write: what a controller reports after a configuration or network message,
// held against what was sent. One function serves the command line and the windows.

#include <string>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::config {

struct FieldDifference {
    std::string field;     // the field's name (ConfigFields)
    std::string sent;      // formatValue of the value that went out
    std::string reported;  // formatValue of what the controller now reports
};

struct CompareScope {
    // A legacy poll reply shorter than 384 bytes does not carry the LED type (the decoder then
    // reports RGB); pass false for such a reply so the field is not compared.
    bool legacyReplyHasLedType = true;
    // Only these fields, by name (for example the address settings after a network settings
    // message); empty compares every field of the sent record's generation.
    std::vector<std::string> onlyFields;
};

// The configurable fields of the sent record's generation whose value in `reported` (decoded
// from the controller's next poll reply) differs from what the configuration message carried:
// pixel counts travel as their low 16 bits and nickname characters as their low bytes, so those
// are compared as sent. Both poll replies report every field their configuration message
// carries. Empty when the controller took everything.
std::vector<FieldDifference> differingFields(const TGlintraCtrl& sent, const TGlintraCtrl& reported,
                                             const CompareScope& scope = {});

// The record as the configuration message carries it: what a controller that took the message
// reports back.
TGlintraCtrl asSent(const TGlintraCtrl& record);

}  // namespace glintra::config
