/*
 * Maps each configurable field name to a description and to a reader and writer over the
 * controller record, all held in one static table built on first use. The public lookups work over
 * a copy of that table's descriptions, and reading or writing a field finds the matching table
 * entry by name to reach its accessors. Every write is first checked against the field's kind,
 * range and the record's own list length, so a refused value leaves the record unchanged. Text
 * conversion keeps every character to one byte below U+0100.
 */
#include "model/config/ConfigFields.h"

#include <algorithm>

#include "model/ControllerRules.h"

namespace glintra::config {

namespace {

using Numbers = std::vector<int64_t>;

// Legacy controllers take a fixed table of 16 outputs and 4 DMX512 outputs whatever they drive.
constexpr std::size_t kLegacyOutputs = 16;
// Tied to the current DMX512 maximum, so the fixed legacy list length follows that constant.
constexpr std::size_t kLegacyDmxOutputs = kMaxDmxOutputs;
// Used as the count of orders, so colourOrder's range ends at one less: 0 to 23.
constexpr std::size_t kColourOrders = 24;  // the longer (RGBW) list

using Reader = FieldValue (*)(const TGlintraCtrl&, std::size_t entries);
using Writer = void (*)(TGlintraCtrl&, const FieldValue&);

// One per field in the table below: the description together with the two accessors that move its
// value between the record and a FieldValue.
struct FieldEntry {
    FieldInfo info;
    // Receives the list length the record calls for; readers of fields that are not lists ignore
    // it.
    Reader read;
    Writer write;
};

// Widens any numeric member to int64_t so every number can be range-checked and compared the same
// way.
template <auto Member>
FieldValue readNumber(const TGlintraCtrl& r, std::size_t) {
    return static_cast<int64_t>(r.*Member);
}
template <auto Member>
void writeNumber(TGlintraCtrl& r, const FieldValue& v) {
    using T = std::remove_reference_t<decltype(r.*Member)>;
    // The cast to the member's own type only runs after writeField's range check has passed.
    r.*Member = static_cast<T>(std::get<int64_t>(v));
}

// Flags hold 1 for on; the flows read any other value as off and send 0.
template <auto Member>
FieldValue readFlag(const TGlintraCtrl& r, std::size_t) {
    // Only exactly 1 reads as true; a member holding 2 reads as false.
    return r.*Member == 1;
}
template <auto Member>
void writeFlag(TGlintraCtrl& r, const FieldValue& v) {
    // Stores 1 or 0, whatever the member held before.
    r.*Member = std::get<bool>(v) ? 1 : 0;
}

template <auto Member>
FieldValue readAddress(const TGlintraCtrl& r, std::size_t) {
    return r.*Member;
}
template <auto Member>
void writeAddress(TGlintraCtrl& r, const FieldValue& v) {
    r.*Member = std::get<Ipv4>(v);
}

template <auto Member>
FieldValue readList(const TGlintraCtrl& r, std::size_t entries) {
    const auto& array = r.*Member;
    Numbers values;
    // Copies only the entries the record uses; the min keeps a list length beyond the array from
    // reading past it. With NumStrings 8 on a current record, the pixel list has 8 entries.
    for (std::size_t i = 0; i < std::min(entries, array.size()); ++i) values.push_back(array[i]);
    return values;
}
template <auto Member>
void writeList(TGlintraCtrl& r, const FieldValue& v) {
    auto& array = r.*Member;
    using T = typename std::remove_reference_t<decltype(array)>::value_type;
    const auto& values = std::get<Numbers>(v);
    // Writes as many entries as both hold; entries beyond the given list keep their old values.
    // Through writeField the list length already equals the record's.
    for (std::size_t i = 0; i < std::min(values.size(), array.size()); ++i) {
        array[i] = static_cast<T>(values[i]);
    }
}

// Channel is the Gamma index, 0 to 3: red, green, blue and white in the table below.
template <std::size_t Channel>
FieldValue readGamma(const TGlintraCtrl& r, std::size_t) {
    return static_cast<int64_t>(r.Gamma[Channel]);
}
template <std::size_t Channel>
void writeGamma(TGlintraCtrl& r, const FieldValue& v) {
    r.Gamma[Channel] = static_cast<uint8_t>(std::get<int64_t>(v));
}

// The nickname without the zero units that pad its end; zero units inside it are kept, so
// that writing the text back gives the same 40 units.
FieldValue readNickname(const TGlintraCtrl& r, std::size_t) {
    Text text(r.Nickname.begin(), r.Nickname.end());
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
}
void writeNickname(TGlintraCtrl& r, const FieldValue& v) {
    const auto& text = std::get<Text>(v);
    // Clearing first means a shorter name leaves none of the old name's characters behind, and
    // copy_n stops at the array's size.
    r.Nickname.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), r.Nickname.size()), r.Nickname.begin());
}

using T = TGlintraCtrl;

// Built once and never changed. Its order is the reading order allFields reports, and names must
// stay unique because entryOf matches by name.
const std::vector<FieldEntry>& entries() {
    using enum FieldKind;
    using enum ListLength;
    using enum FieldGroup;
    using enum Carried;
    // Each description lists, in order, the name, kind, list length, min, max, group, generation
    // and one-line meaning.
    static const std::vector<FieldEntry> table = {
        {{"dhcp", Flag, None, 0, 1, Network, Both,
          "true: the controller takes its address by DHCP; false: it uses staticIp and subnetMask"},
         readFlag<&T::DHCP>,
         writeFlag<&T::DHCP>},
        {{"staticIp", Address, None, 0, 0, Network, Both, "static IPv4 address"},
         readAddress<&T::StaticIP>,
         writeAddress<&T::StaticIP>},
        {{"subnetMask", Address, None, 0, 0, Network, Both, "static subnet mask"},
         readAddress<&T::SM>,
         writeAddress<&T::SM>},
        {{"nickname", Text, None, 0, kNicknameLength, Name, Both,
          "the controller's name, up to 40 characters below U+0100"},
         readNickname,
         writeNickname},
        {{"protocol", Integer, None, 0, 2, Settings, Both,
          "lighting protocol: 0 sACN (E1.31), 1 Art-Net, 2 BNM"},
         readNumber<&T::Protocol>,
         writeNumber<&T::Protocol>},
        {{"holdLastFrame", Flag, None, 0, 1, Settings, Both,
          "hold the last frame when lighting data stops"},
         readFlag<&T::HoldLastFrame>,
         writeFlag<&T::HoldLastFrame>},
        {{"simpleConfig", Integer, None, 0, 255, Settings, Current,
          "configuration flags; bit 0 set: one start universe, channel and pixel count for all "
          "outputs"},
         readNumber<&T::SimpleConfig>,
         writeNumber<&T::SimpleConfig>},
        {{"simpleStartUniverse", Integer, None, 0, 65535, Settings, Legacy,
          "start universe of the simple configuration; 0: the per-output table applies"},
         readNumber<&T::SacnUniv>,
         writeNumber<&T::SacnUniv>},
        {{"simpleStartChannel", Integer, None, 0, 65535, Settings, Legacy,
          "start channel of the simple configuration"},
         readNumber<&T::SacnChan>,
         writeNumber<&T::SacnChan>},
        {{"pixels", List, Outputs, 0, 65535, Settings, Both, "pixels per output"},
         readList<&T::NumNodes>,
         writeList<&T::NumNodes>},
        {{"startUniverse", List, Outputs, 0, 65535, Settings, Both, "start universe per output"},
         readList<&T::AdvUniv>,
         writeList<&T::AdvUniv>},
        {{"startChannel", List, Outputs, 0, 65535, Settings, Both, "start channel per output"},
         readList<&T::AdvChan>,
         writeList<&T::AdvChan>},
        {{"nullPixels", List, Outputs, 0, 255, Settings, Both,
          "null pixels at the start of each output"},
         readList<&T::AdvNull>,
         writeList<&T::AdvNull>},
        {{"zigZag", List, Outputs, 0, 65535, Settings, Both, "zig-zag per output"},
         readList<&T::AdvZig>,
         writeList<&T::AdvZig>},
        {{"reverse", List, Outputs, 0, 1, Settings, Both, "1: the output is reversed"},
         readList<&T::AdvReverse>,
         writeList<&T::AdvReverse>},
        {{"colourOrder", ColourOrders, Outputs, 0, kColourOrders - 1, Settings, Both,
          "colour order per output: index into the RGB list (0-5) or the RGBW list (0-23)"},
         readList<&T::AdvRgbOrder>,
         writeList<&T::AdvRgbOrder>},
        {{"grouping", List, Outputs, 0, 65535, Settings, Both, "pixel grouping per output"},
         readList<&T::Grouping>,
         writeList<&T::Grouping>},
        {{"brightness", List, Outputs, 0, 255, Settings, Both,
          "intensity limit per output, percent"},
         readList<&T::Brightness>,
         writeList<&T::Brightness>},
        {{"rgbOrder", List, Three, 0, 255, Settings, Legacy,
          "single colour order: three channel numbers, or 255,255,255 when per-output orders "
          "apply"},
         readList<&T::RgbOrder>,
         writeList<&T::RgbOrder>},
        {{"dmxOn", List, DmxOutputs, 0, 1, Settings, Both, "1: the DMX512 output is on"},
         readList<&T::DmxOutOn>,
         writeList<&T::DmxOutOn>},
        {{"dmxUniverse", List, DmxOutputs, 0, 65535, Settings, Both,
          "universe of each DMX512 output"},
         readList<&T::DmxOutUniv>,
         writeList<&T::DmxOutUniv>},
        {{"dmxMix", Integer, None, 0, 255, Settings, Legacy, "legacy DMX mix setting"},
         readNumber<&T::DmxMix>,
         writeNumber<&T::DmxMix>},
        {{"mixMode", Integer, None, 0, 255, Settings, Legacy, "legacy mix mode setting"},
         readNumber<&T::MixMode>,
         writeNumber<&T::MixMode>},
        {{"dmxStart", Integer, None, 0, 65535, Settings, Legacy, "legacy DMX start setting"},
         readNumber<&T::DmxStart>,
         writeNumber<&T::DmxStart>},
        {{"pixelIc", Integer, None, 0, 255, Settings, Both,
          "pixel IC: index into the controller's chip list"},
         readNumber<&T::DriverChip>,
         writeNumber<&T::DriverChip>},
        {{"ledType", Integer, None, 0, 1, Settings, Both, "0: RGB pixels, 1: RGBW pixels"},
         readNumber<&T::LedType>,
         writeNumber<&T::LedType>},
        {{"protocolSpeed", Integer, None, 0, 255, Settings, Both,
          "pixel data speed: 0 slow, 1 fast, or the clock-speed step of an adjustable-clock "
          "chip"},
         readNumber<&T::ProtocolSpeed>,
         writeNumber<&T::ProtocolSpeed>},
        {{"condensedMode", Flag, None, 0, 1, Settings, Both,
          "the chip's alternative output mode (condensed or expanded) is on"},
         readFlag<&T::CondensedMode>,
         writeFlag<&T::CondensedMode>},
        {{"gammaRed", Integer, None, 0, 255, Settings, Both, "red gamma times ten (22: 2.2)"},
         readGamma<0>,
         writeGamma<0>},
        {{"gammaGreen", Integer, None, 0, 255, Settings, Both, "green gamma times ten"},
         readGamma<1>,
         writeGamma<1>},
        {{"gammaBlue", Integer, None, 0, 255, Settings, Both, "blue gamma times ten"},
         readGamma<2>,
         writeGamma<2>},
        {{"gammaWhite", Integer, None, 0, 255, Settings, CurrentWithWhite, "white gamma times ten"},
         readGamma<3>,
         writeGamma<3>},
        {{"fanTemp", Integer, None, 0, 255, Settings, Both,
          "fan fully-on temperature in degrees Celsius; 255: no fan control"},
         readNumber<&T::FanTemp>,
         writeNumber<&T::FanTemp>},
    };
    return table;
}

// A linear search by name. A FieldInfo from allFields always matches an entry here.
const FieldEntry& entryOf(const FieldInfo& field) {
    const auto& table = entries();
    for (const auto& entry : table) {
        if (entry.info.name == field.name) return entry;
    }
    return table.front();  // every FieldInfo handed out comes from the table
}

// Versions up to kLastLegacyVersion count as legacy.
bool legacyVersion(uint8_t protocolVersion) {
    return protocolVersion <= kLastLegacyVersion;
}

// List and ColourOrders both hold the vector alternative.
bool holdsKind(const FieldInfo& field, const FieldValue& value) {
    switch (field.kind) {
        case FieldKind::Integer:
            return std::holds_alternative<int64_t>(value);
        case FieldKind::Flag:
            return std::holds_alternative<bool>(value);
        case FieldKind::Text:
            return std::holds_alternative<Text>(value);
        case FieldKind::Address:
            return std::holds_alternative<Ipv4>(value);
        case FieldKind::List:
        case FieldKind::ColourOrders:
            return std::holds_alternative<Numbers>(value);
    }
    // Reached only for a kind outside the listed enumerators.
    return false;
}

// Both bounds are inclusive: for brightness, with a max of 255, 255 passes and 300 gives "300 is
// above 255".
std::string rangeProblem(const FieldInfo& field, int64_t value) {
    if (value < field.min) {
        return std::to_string(value) + " is below " + std::to_string(field.min);
    }
    if (value > field.max) {
        return std::to_string(value) + " is above " + std::to_string(field.max);
    }
    return {};
}

// Below 0x80 a character is one byte; otherwise it takes two bytes, 110xxxxx 10xxxxxx. For
// example, U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// A static copy that is never modified, so pointers handed out by fieldsFor and findField stay
// valid. NamedValue equality compares these pointers.
const std::vector<FieldInfo>& allFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> list;
        for (const auto& entry : entries()) list.push_back(entry.info);
        return list;
    }();
    return fields;
}

// Taking version 5 as current, Current fields are carried and CurrentWithWhite fields are not,
// because they need 6 or above. Legacy versions carry only Both and Legacy fields.
bool carries(uint8_t protocolVersion, const FieldInfo& field) {
    const bool legacy = legacyVersion(protocolVersion);
    switch (field.carried) {
        case Carried::Both:
            return true;
        case Carried::Current:
            return !legacy;
        case Carried::CurrentWithWhite:
            return !legacy && protocolVersion >= 6;
        case Carried::Legacy:
            return legacy;
    }
    return false;
}

// Keeps the table's order.
std::vector<const FieldInfo*> fieldsFor(uint8_t protocolVersion) {
    std::vector<const FieldInfo*> fields;
    for (const auto& field : allFields()) {
        if (carries(protocolVersion, field)) fields.push_back(&field);
    }
    return fields;
}

// Searches both generations, and returns nullptr for an unknown name.
const FieldInfo* findField(std::string_view name) {
    for (const auto& field : allFields()) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

std::vector<std::string> fieldNamesIn(FieldGroup group) {
    std::vector<std::string> names;
    for (const auto& field : allFields()) {
        if (field.group == group) names.emplace_back(field.name);
    }
    return names;
}

// A legacy record's own counts are ignored. A current record's reported count is cut to
// kMaxOutputs or kMaxDmxOutputs.
std::size_t listLength(const TGlintraCtrl& record, const FieldInfo& field) {
    const bool legacy = isLegacy(record);
    switch (field.entries) {
        case ListLength::None:
            return 0;
        case ListLength::Outputs:
            return legacy ? kLegacyOutputs : std::min<std::size_t>(record.NumStrings, kMaxOutputs);
        case ListLength::DmxOutputs:
            return legacy ? kLegacyDmxOutputs
                          : std::min<std::size_t>(record.DMXOutputs, kMaxDmxOutputs);
        case ListLength::Three:
            return 3;
    }
    return 0;
}

// The list length comes from the record being read, so a list holds exactly the outputs that
// record uses.
FieldValue readField(const TGlintraCtrl& record, const FieldInfo& field) {
    return entryOf(field).read(record, listLength(record, field));
}

// Checks the kind first, then the checks for whichever alternative is held, and returns at the
// first problem.
std::string checkValue(const FieldInfo& field, const FieldValue& value,
                       std::size_t expectedLength) {
    const std::string prefix = std::string(field.name) + ": ";
    if (!holdsKind(field, value)) return prefix + "must be " + std::string(kindText(field.kind));
    if (const auto* number = std::get_if<int64_t>(&value)) {
        const auto problem = rangeProblem(field, *number);
        if (!problem.empty()) return prefix + problem;
    }
    if (const auto* text = std::get_if<Text>(&value)) {
        // The limit is the field's max, counted in code units.
        if (text->size() > static_cast<std::size_t>(field.max)) {
            return prefix + "longer than " + std::to_string(field.max) + " characters";
        }
        for (char16_t unit : *text) {
            // Each unit travels as one byte, so anything above 0xFF is refused.
            if (unit > 0xFF) return prefix + "only characters below U+0100 can be sent";
        }
    }
    if (const auto* list = std::get_if<Numbers>(&value)) {
        // The length must match exactly: with 8 outputs, 7 pixel counts give "pixels: has 7
        // entries, 8 expected".
        if (list->size() != expectedLength) {
            return prefix + "has " + std::to_string(list->size()) + " entries, " +
                   std::to_string(expectedLength) + " expected";
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto problem = rangeProblem(field, (*list)[i]);
            // Entries are numbered from 1 in the message.
            if (!problem.empty()) return prefix + "entry " + std::to_string(i + 1) + ": " + problem;
        }
    }
    return {};
}

std::string writeField(TGlintraCtrl& record, const FieldInfo& field, const FieldValue& value) {
    auto error = checkValue(field, value, listLength(record, field));
    // Writes only when the check found nothing.
    if (error.empty()) entryOf(field).write(record, value);
    return error;
}

std::string_view kindText(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer:
            return "a whole number";
        case FieldKind::Flag:
            return "true or false";
        case FieldKind::Text:
            return "a text";
        case FieldKind::Address:
            return "an IPv4 address";
        case FieldKind::List:
        case FieldKind::ColourOrders:
            return "a list of whole numbers";
    }
    return "a value";
}

// The output depends only on the alternative held, not on the field.
std::string formatValue(const FieldInfo& field, const FieldValue& value) {
    (void)field;
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<V, Text>) {
                return utf8FromText(v);
            } else if constexpr (std::is_same_v<V, Ipv4>) {
                return addressText(v);
            } else {
                // Entries are joined with a bare comma, and an empty list gives an empty string.
                std::string text;
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) text += ',';
                    text += std::to_string(v[i]);
                }
                return text;
            }
        },
        value);
}

std::string utf8FromText(const Text& text) {
    std::string out;
    for (char16_t unit : text) appendUtf8(out, unit);
    return out;
}

// Accepts only ASCII bytes and two-byte sequences led by C2 or C3. For example, C3 A9 gives ((0xC3
// & 3) << 6) | (0xA9 & 0x3F) = 0xE9.
std::optional<Text> textFromUtf8Strict(std::string_view utf8) {
    Text text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            text.push_back(c);
            continue;
        }
        // Two-byte sequences C2 80 to C3 BF are U+0080 to U+00FF; anything else either is
        // malformed or names a character that does not fit one byte.
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
        // Consumes the continuation byte so the loop skips it.
        const auto next = static_cast<unsigned char>(utf8[++i]);
        // A continuation byte must have the form 10xxxxxx.
        if ((next & 0xC0) != 0x80) return std::nullopt;
        text.push_back(static_cast<char16_t>(((c & 0x03) << 6) | (next & 0x3F)));
    }
    return text;
}

}  // namespace glintra::config
