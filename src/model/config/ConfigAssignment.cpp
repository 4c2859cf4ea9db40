/*
 * Turns one "FIELD=VALUE" or "FIELD[k]=VALUE" text into a checked new value for a configurable
 * field of a controller record. parseAssignment splits off the name and entry number, looks the
 * field up, refuses fields the record's protocol version does not carry, parses the value by the
 * field's kind and runs checkValue. applyAssignment writes through writeField only after all of
 * that succeeded. The helpers share no state; most return nothing on unreadable text and leave the
 * error wording to their caller.
 */
#include "model/config/ConfigAssignment.h"

#include <cctype>
#include <charconv>

#include "model/ColourOrders.h"
#include "model/NetworkAddress.h"

namespace glintra::config {

namespace {

using Numbers = std::vector<int64_t>;

std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // The whole text must be one number, with an optional leading minus: "" and "12x" give
    // nothing.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

std::optional<bool> parseFlag(std::string_view text) {
    std::string lower(text);
    // Case is ignored, so "ON" and "Yes" are read as true.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true" || lower == "on" || lower == "yes" || lower == "1") return true;
    if (lower == "false" || lower == "off" || lower == "no" || lower == "0") return false;
    return std::nullopt;
}

std::vector<std::string_view> splitList(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // Empty parts are kept: "1,,3" yields three parts and "1," two, and the empty ones then
        // fail as entries.
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// "GRB", "G-R-B" or "grb" against the colour-order list of the record's LED type.
std::optional<int64_t> colourOrderIndex(std::string_view text, const TGlintraCtrl& record) {
    std::string wanted;
    for (char c : text) {
        if (c != '-') wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // LED type 1 looks names up in the RGBW list, every other type in the RGB list; dashes are
    // dropped and case ignored on both sides, so "g-r-b" matches "G-R-B".
    const auto list = record.LedType == 1 ? buildRgbwList() : buildRgbList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string name = list[i];
        std::erase(name, '-');
        if (name == wanted) return static_cast<int64_t>(i);
    }
    return std::nullopt;
}

std::optional<int64_t> parseEntry(const FieldInfo& field, std::string_view text,
                                  const TGlintraCtrl& record) {
    // A number is tried first, so for a colour order "2" means list position 2 rather than a name.
    if (auto number = parseInteger(text)) return number;
    if (field.kind == FieldKind::ColourOrders) return colourOrderIndex(text, record);
    return std::nullopt;
}

// The value text of one assignment as the field's kind; `base` is the field's current value.
std::optional<FieldValue> parseValueText(const FieldInfo& field, std::string_view text,
                                         const TGlintraCtrl& record, std::string& error) {
    const std::string prefix = std::string(field.name) + ": ";
    switch (field.kind) {
        case FieldKind::Integer:
            if (auto number = parseInteger(text)) return *number;
            break;
        case FieldKind::Flag:
            if (auto flag = parseFlag(text)) return *flag;
            break;
        case FieldKind::Text:
            // Text that cannot be held as units below U+0100 gets its own message instead of the
            // generic one.
            if (auto units = textFromUtf8Strict(text)) return *units;
            error = prefix + "only characters below U+0100 can be sent";
            return std::nullopt;
        case FieldKind::Address:
            if (auto ip = parseIpv4(text)) return *ip;
            break;
        case FieldKind::List:
        case FieldKind::ColourOrders: {
            // An empty text is an empty list, as a controller without outputs holds.
            if (text.empty()) return Numbers{};
            const auto parts = splitList(text);
            const std::size_t length = listLength(record, field);
            Numbers values;
            for (auto part : parts) {
                auto entry = parseEntry(field, part, record);
                if (!entry) {
                    error = prefix + "\"" + std::string(part) + "\" is not a valid entry";
                    return std::nullopt;
                }
                values.push_back(*entry);
            }
            // One value is spread over the field's whole list: "5" for a list of length 8 becomes
            // eight 5s.
            if (values.size() == 1) values.assign(length, values.front());
            return values;
        }
    }
    // Kinds that fell through with break end here with the generic "is not" message.
    error = prefix + "\"" + std::string(text) + "\" is not " + std::string(kindText(field.kind));
    return std::nullopt;
}

}  // namespace

AssignmentResult parseAssignment(std::string_view text, const TGlintraCtrl& record) {
    // Only the first '=' separates, so the value may itself contain '='.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return {std::nullopt, "\"" + std::string(text) + "\" is not FIELD=VALUE"};
    }
    std::string_view name = text.substr(0, equals);
    const std::string_view valueText = text.substr(equals + 1);

    std::optional<int64_t> entry;  // counted from 1
    if (const auto open = name.find('['); open != std::string_view::npos) {
        if (name.back() != ']') return {std::nullopt, "\"" + std::string(name) + "\": missing ]"};
        // "Brightness[3]" yields "3" between the brackets, and the name is cut back to
        // "Brightness" for lookup and error messages.
        entry = parseInteger(name.substr(open + 1, name.size() - open - 2));
        name = name.substr(0, open);
        if (!entry) return {std::nullopt, std::string(name) + ": the entry number is not a number"};
    }

    const FieldInfo* field = findField(name);
    if (!field) return {std::nullopt, "unknown field \"" + std::string(name) + "\""};
    // The version is checked before the value, so a field the controller does not carry reports
    // that rather than a parse error.
    if (!carries(record.QuorvaneProtVer, *field)) {
        return {std::nullopt, std::string(name) +
                                  ": not a setting of a controller of protocol version " +
                                  std::to_string(record.QuorvaneProtVer)};
    }

    std::string error;
    if (entry) {
        const std::size_t length = listLength(record, *field);
        // A length of 0 is reported as not a list, so no entry number is accepted.
        if (length == 0) return {std::nullopt, std::string(name) + ": not a list"};
        if (*entry < 1 || static_cast<std::size_t>(*entry) > length) {
            return {std::nullopt, std::string(name) + ": entry " + std::to_string(*entry) +
                                      " is outside 1 to " + std::to_string(length)};
        }
        const auto single = parseEntry(*field, valueText, record);
        if (!single) {
            return {std::nullopt, std::string(name) + ": \"" + std::string(valueText) +
                                      "\" is not a valid entry"};
        }
        // The rest of the list comes from the record's current value; entry 3 replaces index 2 and
        // the whole list is checked again.
        auto values = std::get<Numbers>(readField(record, *field));
        values[static_cast<std::size_t>(*entry - 1)] = *single;
        error = checkValue(*field, values, length);
        if (!error.empty()) return {std::nullopt, error};
        return {Assignment{field, values}, {}};
    }

    auto value = parseValueText(*field, valueText, record, error);
    if (!value) return {std::nullopt, error};
    error = checkValue(*field, *value, listLength(record, *field));
    if (!error.empty()) return {std::nullopt, error};
    return {Assignment{field, *value}, {}};
}

std::string applyAssignment(TGlintraCtrl& record, std::string_view text) {
    auto parsed = parseAssignment(text, record);
    // On any parse or check failure the record is not touched.
    if (!parsed.assignment) return parsed.error;
    return writeField(record, *parsed.assignment->field, parsed.assignment->value);
}

}  // namespace glintra::config
