#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "model/config/ConfigAssignment.h"

using glintra::fuzz::require;
namespace config = glintra::config;

namespace {

// A record's text field is padded with zeros, so zeros at the end of a text are the padding:
// "ab\0" and "ab" leave the same record.
config::FieldValue withoutPadding(config::FieldValue value) {
    if (auto* text = std::get_if<glintra::Text>(&value)) {
        while (!text->empty() && text->back() == 0) text->pop_back();
    }
    return value;
}

}  // namespace

// A `set` argument either changes exactly its field to a value the field accepts, or leaves
// the record alone with a reason; a value it accepts reads back the same through its own text.
// The first byte picks the record: its protocol version and output count.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    glintra::TGlintraCtrl record;
    record.QuorvaneProtVer = data[0] % 9;  // legacy (0 to 4) and current (5 to 8)
    record.NumStrings = static_cast<uint8_t>(data[0] >> 3);
    record.DMXOutputs = data[0] & 0x03;
    record.LedType = data[0] & 0x01;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    glintra::TGlintraCtrl changed = record;
    const std::string error = config::applyAssignment(changed, text);
    if (!error.empty()) {
        require(changed == record);
        return 0;
    }
    const auto parsed = config::parseAssignment(text, record);
    require(parsed.assignment.has_value());
    const config::FieldInfo& field = *parsed.assignment->field;
    const auto value = config::readField(changed, field);
    require(value == withoutPadding(parsed.assignment->value));
    require(config::checkValue(field, value, config::listLength(changed, field)).empty());

    glintra::TGlintraCtrl again = record;
    const std::string restated = std::string(field.name) + "=" + config::formatValue(field, value);
    require(config::applyAssignment(again, restated).empty());
    require(config::readField(again, field) == value);
    return 0;
}
