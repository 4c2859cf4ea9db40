#pragma once

// The configurable fields of a controller record by stable, readable names: what a backup file
// holds (SavedController.h), what `set FIELD=VALUE` changes (ConfigAssignment.h), and what
// verify-after-write compares (ConfigCompare.h). A field belongs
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

// "a whole number", "true or false"...: what a value of this kind must be, for messages.
std::string_view kindText(FieldKind kind);

// The names of the fields of a group, for example the address settings that a network settings
// message carries.
std::vector<std::string> fieldNamesIn(FieldGroup group);

// The value as `set` takes it and as lists of differences show it: numbers in decimal,
// "true"/"false", dotted addresses, list entries joined by ",", texts in UTF-8.
std::string formatValue(const FieldInfo& field, const FieldValue& value);

// Text as UTF-8 (each code unit is one character below U+0100), and back: nothing when the
// UTF-8 is malformed or holds a character that cannot travel as one byte.
std::string utf8FromText(const Text& text);
std::optional<Text> textFromUtf8Strict(std::string_view utf8);

}  // namespace glintra::config
