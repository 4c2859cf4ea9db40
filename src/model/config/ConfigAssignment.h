#pragma once

// `set FIELD=VALUE`: one configurable field of a record changed from text.

#include <optional>
#include <string>
#include <string_view>

#include "model/config/ConfigFields.h"

namespace glintra::config {

// One `set` argument: "FIELD=VALUE" replaces the field; for a list, one number sets every entry
// and a comma-separated list sets them all; "FIELD[k]=VALUE" sets entry k (counted from 1,
// as outputs are numbered). Flags take true/false, on/off, yes/no or 1/0; colour orders also
// take names such as "GRB" or "G-R-B-W" from the list of the record's LED type. The value is
// the field's whole new value, checked against the field and the record.
struct Assignment {
    const FieldInfo* field = nullptr;
    FieldValue value;
};
struct AssignmentResult {
    std::optional<Assignment> assignment;
    std::string error;  // names the field when there is one
};
AssignmentResult parseAssignment(std::string_view text, const TGlintraCtrl& record);

// Parses and writes one "FIELD=VALUE"; empty on success, otherwise the error and the record
// unchanged.
std::string applyAssignment(TGlintraCtrl& record, std::string_view text);

}  // namespace glintra::config
