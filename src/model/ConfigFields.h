#pragma once

// The configurable fields of a controller record by stable, readable names: what a backup file
// holds, what `set FIELD=VALUE` changes, and what verify-after-write compares. A field belongs
// to a generation when that generation's configuration message carries it, so writing every
// field of a record's generation into another record and sending it reproduces the settings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::config {

enum class FieldKind {
    Integer,       // one number
    Flag,          // on or off
    Text,          // characters below U+0100 (each travels as one byte)
    Address,       // an IPv4 address
    List,          // numbers, one per output, per DMX512 output or per channel
    ColourOrders,  // one colour-order index per output (the dialog's RGB or RGBW list)
};

// How many entries a list field holds in a given record.
enum class ListLength {
    None,        // not a list
    Outputs,     // current: the record's output count; legacy: always 16
    DmxOutputs,  // current: the record's DMX512 output count; legacy: always 4
    Three,       // three bytes
};

// Which settings a clone onto another controller leaves alone unless asked.
enum class FieldGroup {
    Settings,
    Network,  // address settings: DHCP, static address and mask
    Name,     // the nickname
};

// Which generations' configuration messages carry a field.
enum class Carried {
    Both,
    Current,           // protocol versions 5 and up
    CurrentWithWhite,  // protocol versions 6 and up
    Legacy,            // protocol version 4 and below
};

struct FieldInfo {
    std::string_view name;
    FieldKind kind;
    ListLength entries;
    int64_t min;  // Integer, List and ColourOrders entries
    int64_t max;  // Integer, List and ColourOrders entries; Text: most characters
    FieldGroup group;
    Carried carried;
    std::string_view meaning;  // one line for --help and the file format document
};

// Numbers and list entries are int64_t so that a value out of range can be held and refused
// with a message rather than wrapped silently.
using FieldValue = std::variant<int64_t, bool, Text, Ipv4, std::vector<int64_t>>;

// Every field of both generations, in reading order (address settings, name, lighting
// protocol, outputs, DMX512, pixel IC and LEDs, fan).
const std::vector<FieldInfo>& allFields();

// The fields that the configuration message of this protocol version carries.
std::vector<const FieldInfo*> fieldsFor(uint8_t protocolVersion);
bool carries(uint8_t protocolVersion, const FieldInfo& field);

// A field of either generation by name, or nothing.
const FieldInfo* findField(std::string_view name);

// Entries of a list field in this record (0 for a field that is not a list).
std::size_t listLength(const TGlintraCtrl& record, const FieldInfo& field);

FieldValue readField(const TGlintraCtrl& record, const FieldInfo& field);

// Empty when the value suits the field: the right kind, every number inside the field's range,
// a list of `expectedLength` entries, a text that fits and travels. Otherwise a message that
// begins with the field's name.
std::string checkValue(const FieldInfo& field, const FieldValue& value, std::size_t expectedLength);

// Checks the value against the field and the record's own list lengths, then writes it.
// Empty on success, otherwise the message of checkValue and the record unchanged.
std::string writeField(TGlintraCtrl& record, const FieldInfo& field, const FieldValue& value);

// The value as `set` takes it and as lists of differences show it: numbers in decimal,
// "true"/"false", dotted addresses, list entries joined by ",", texts in UTF-8.
std::string formatValue(const FieldInfo& field, const FieldValue& value);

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

// Empty when the saved controller holds exactly the fields of its generation, each valid, with
// list lengths a controller of that generation can have (per-output lists of one length up to
// 32, or 16 for a legacy controller; DMX512 lists likewise up to 4). Otherwise a message that
// names the field.
std::string checkSaved(const SavedController& saved);

// The entries that per-output and DMX512 lists of a saved controller hold (0 when absent).
std::size_t savedOutputs(const SavedController& saved);
std::size_t savedDmxOutputs(const SavedController& saved);

// Text as UTF-8 (each code unit is one character below U+0100), and back: nothing when the
// UTF-8 is malformed or holds a character that cannot travel as one byte.
std::string utf8FromText(const Text& text);
std::optional<Text> textFromUtf8Strict(std::string_view utf8);

// "0a-1b-2c-3d-4e-5f" (also with ":" between the bytes, any case), or nothing.
std::optional<MacAddress> parseMac(std::string_view text);

}  // namespace glintra::config
