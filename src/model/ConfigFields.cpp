/*
 * Gives each configurable setting of a controller record a stable name and connects it to the
 * record member it reads and writes. It parses `set` text into checked values and saves, checks
 * and formats backup values. A single static table pairs each public FieldInfo with a reader and a
 * writer. allFields copies those infos once, and every FieldInfo pointer handed out points into
 * that copy, while entryOf finds the table row again by name. Changes take one path:
 * parseAssignment finds the field, checks that the record's protocol version carries it, parses
 * and checks the value, and writeField checks again against the record's list lengths before the
 * writer runs.
 */
#include "model/ConfigFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "model/ColourOrders.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra::config {

namespace {

using Numbers = std::vector<int64_t>;

// Legacy controllers take a fixed table of 16 outputs and 4 DMX512 outputs whatever they drive.
constexpr std::size_t kLegacyOutputs = 16;
// checkSaved spells the legacy counts as "16" and "4" in its messages, so changing either legacy
// constant means changing that text too.
constexpr std::size_t kLegacyDmxOutputs = kMaxDmxOutputs;
// The colourOrder range is 0 to 23 whatever the record's LedType, so a numeric index above 5
// passes the range check for an RGB record; only names are matched against the list of the LED
// type.
constexpr std::size_t kColourOrders = 24;  // the longer (RGBW) list

using Reader = FieldValue (*)(const TGlintraCtrl&, std::size_t entries);
using Writer = void (*)(TGlintraCtrl&, const FieldValue&);

// One table row: the public description plus the two functions that move the value between the
// record and a FieldValue. A Reader's entry count matters only to list readers; the others ignore
// it.
struct FieldEntry {
    FieldInfo info;
    Reader read;
    Writer write;
};

// Widens any integer member to int64_t, so checkValue can compare it against min and max without
// wrapping.
template <auto Member>
FieldValue readNumber(const TGlintraCtrl& r, std::size_t) {
    return static_cast<int64_t>(r.*Member);
}
template <auto Member>
void writeNumber(TGlintraCtrl& r, const FieldValue& v) {
    using T = std::remove_reference_t<decltype(r.*Member)>;
    // Narrows without its own check and relies on checkValue having bounded the value first; a
    // uint8_t member given 300 here would hold 44.
    r.*Member = static_cast<T>(std::get<int64_t>(v));
}

// Flags hold 1 for on; the flows read any other value as off and send 0.
template <auto Member>
FieldValue readFlag(const TGlintraCtrl& r, std::size_t) {
    return r.*Member == 1;
}
template <auto Member>
void writeFlag(TGlintraCtrl& r, const FieldValue& v) {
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
    // Only the first `entries` elements are reported, capped at the array's size, so a record with
    // 8 outputs yields 8 entries even when the array holds more.
    const auto& array = r.*Member;
    Numbers values;
    for (std::size_t i = 0; i < std::min(entries, array.size()); ++i) values.push_back(array[i]);
    return values;
}
template <auto Member>
void writeList(TGlintraCtrl& r, const FieldValue& v) {
    auto& array = r.*Member;
    using T = typename std::remove_reference_t<decltype(array)>::value_type;
    const auto& values = std::get<Numbers>(v);
    // Writes as many entries as the value holds, up to the array size, and leaves later array
    // elements as they were; 8 values written into a 32-element array leave elements 8 to 31
    // untouched.
    for (std::size_t i = 0; i < std::min(values.size(), array.size()); ++i) {
        array[i] = static_cast<T>(values[i]);
    }
}

// Channel is the Gamma index used by the table: 0 red, 1 green, 2 blue, 3 white.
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
    // Clearing first stops a shorter new name from keeping the tail of the old one, and the copy
    // stops at the array size.
    r.Nickname.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), r.Nickname.size()), r.Nickname.begin());
}

using T = TGlintraCtrl;

// Built once on first use, this table's order is the order that allFields, fieldsFor,
// saveController and backups use. Each row gives name, kind, list length, min, max, group, carried
// and meaning, in FieldInfo's member order.
const std::vector<FieldEntry>& entries() {
    using enum FieldKind;
    using enum ListLength;
    using enum FieldGroup;
    using enum Carried;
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

// Matches by name rather than by address, so a FieldInfo from the allFields copy still finds its
// row; the search is linear over the table.
const FieldEntry& entryOf(const FieldInfo& field) {
    const auto& table = entries();
    for (const auto& entry : table) {
        if (entry.info.name == field.name) return entry;
    }
    return table.front();  // every FieldInfo handed out comes from the table
}

bool legacyVersion(uint8_t protocolVersion) {
    return protocolVersion <= kLastLegacyVersion;
}

// List and ColourOrders both hold a vector of numbers; a kind value outside the enumerators gives
// false.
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
    return false;
}

// Completes messages such as "pixels: must be a list of whole numbers"; both list kinds share one
// wording.
std::string_view kindName(FieldKind kind) {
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

// Both bounds are inclusive and an empty string means in range; brightness 300 gives "300 is above
// 255".
std::string rangeProblem(const FieldInfo& field, int64_t value) {
    if (value < field.min) {
        return std::to_string(value) + " is below " + std::to_string(field.min);
    }
    if (value > field.max) {
        return std::to_string(value) + " is above " + std::to_string(field.max);
    }
    return {};
}

// The whole text must be consumed, so "5x", " 5" and "+5" fail, while "-3" parses and is refused
// later by the range check. A number too large for int64_t makes from_chars report an error, which
// also gives nothing.
std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// Matching ignores case, so "TRUE", "On" and "YES" are accepted.
std::optional<bool> parseFlag(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true" || lower == "on" || lower == "yes" || lower == "1") return true;
    if (lower == "false" || lower == "off" || lower == "no" || lower == "0") return false;
    return std::nullopt;
}

// Empty pieces are kept: "1,,2" gives three parts with an empty middle one that parseInteger then
// refuses, and an empty text gives one empty part. A substr length of npos takes the rest of the
// text.
std::vector<std::string_view> splitList(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        parts.push_back(
            text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// "GRB", "G-R-B" or "grb" against the colour-order list of the record's LED type.
std::optional<int64_t> colourOrderIndex(std::string_view text, const TGlintraCtrl& record) {
    // Hyphens are dropped and letters upper-cased, and list names lose their hyphens too, so
    // "g-r-b", "GRB" and "G-R-B" compare equal. LedType 1 selects the RGBW list and any other
    // value the RGB list.
    std::string wanted;
    for (char c : text) {
        if (c != '-') wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto list = record.LedType == 1 ? buildRgbwList() : buildRgbList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string name = list[i];
        std::erase(name, '-');
        if (name == wanted) return static_cast<int64_t>(i);
    }
    return std::nullopt;
}

// A number is tried first, so "3" is always an index, and names are accepted only for colour-order
// fields.
std::optional<int64_t> parseEntry(const FieldInfo& field, std::string_view text,
                                  const TGlintraCtrl& record) {
    if (auto number = parseInteger(text)) return number;
    if (field.kind == FieldKind::ColourOrders) return colourOrderIndex(text, record);
    return std::nullopt;
}

// The value text of one assignment as the field's kind; `base` is the field's current value.
std::optional<FieldValue> parseValueText(const FieldInfo& field, std::string_view text,
                                         const TGlintraCtrl& record, std::string& error) {
    // Integer, Flag and Address failures break out to the shared "is not <kind>" message at the
    // end, while Text returns its own message. For lists a single entry is repeated to the
    // record's length, so pixels=50 on an 8-output record gives eight 50s, and on a record with 0
    // outputs an empty list. Several entries are kept as given, and checkValue then checks their
    // count.
    const std::string prefix = std::string(field.name) + ": ";
    switch (field.kind) {
        case FieldKind::Integer:
            if (auto number = parseInteger(text)) return *number;
            break;
        case FieldKind::Flag:
            if (auto flag = parseFlag(text)) return *flag;
            break;
        case FieldKind::Text:
            if (auto units = textFromUtf8Strict(text)) return *units;
            error = prefix + "only characters below U+0100 can be sent";
            return std::nullopt;
        case FieldKind::Address:
            if (auto ip = parseIpv4(text)) return *ip;
            break;
        case FieldKind::List:
        case FieldKind::ColourOrders: {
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
            if (values.size() == 1) values.assign(length, values.front());
            return values;
        }
    }
    error = prefix + "\"" + std::string(text) + "\" is not " + std::string(kindName(field.kind));
    return std::nullopt;
}

// Writes one byte below 0x80 and two bytes otherwise; 0xE9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Pointers from fieldsFor and findField point into this static vector and stay valid for the whole
// run. NamedValue compares these pointers, so its field pointers must come from here.
const std::vector<FieldInfo>& allFields() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> list;
        for (const auto& entry : entries()) list.push_back(entry.info);
        return list;
    }();
    return fields;
}

// CurrentWithWhite also needs version 6 or more: a version 5 record carries no white gamma, a
// version 6 record does.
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

// Keeps the order of allFields, which is the order saved values take.
std::vector<const FieldInfo*> fieldsFor(uint8_t protocolVersion) {
    std::vector<const FieldInfo*> fields;
    for (const auto& field : allFields()) {
        if (carries(protocolVersion, field)) fields.push_back(&field);
    }
    return fields;
}

// Exact, case-sensitive comparison; "Pixels" finds nothing.
const FieldInfo* findField(std::string_view name) {
    for (const auto& field : allFields()) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// Legacy status comes from the record through isLegacy, while carries uses the version number
// alone. A current record's own counts are capped by the maximums, so NumStrings 8 gives 8 and a
// count above kMaxOutputs gives kMaxOutputs.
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

// The record's list length is passed so that list readers trim the fixed arrays to the entries
// actually in use.
FieldValue readField(const TGlintraCtrl& record, const FieldInfo& field) {
    return entryOf(field).read(record, listLength(record, field));
}

// Checks run in order: kind, a single number's range, a text's length against max and each unit
// below 0x100, then a list's count and each entry's range. Entries are reported from 1, so
// brightness 100,100,300 gives "brightness: entry 3: 300 is above 255". Flags and addresses need
// only the kind check.
std::string checkValue(const FieldInfo& field, const FieldValue& value,
                       std::size_t expectedLength) {
    const std::string prefix = std::string(field.name) + ": ";
    if (!holdsKind(field, value)) return prefix + "must be " + std::string(kindName(field.kind));
    if (const auto* number = std::get_if<int64_t>(&value)) {
        const auto problem = rangeProblem(field, *number);
        if (!problem.empty()) return prefix + problem;
    }
    if (const auto* text = std::get_if<Text>(&value)) {
        if (text->size() > static_cast<std::size_t>(field.max)) {
            return prefix + "longer than " + std::to_string(field.max) + " characters";
        }
        for (char16_t unit : *text) {
            if (unit > 0xFF) return prefix + "only characters below U+0100 can be sent";
        }
    }
    if (const auto* list = std::get_if<Numbers>(&value)) {
        if (list->size() != expectedLength) {
            return prefix + "has " + std::to_string(list->size()) + " entries, " +
                   std::to_string(expectedLength) + " expected";
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            const auto problem = rangeProblem(field, (*list)[i]);
            if (!problem.empty()) return prefix + "entry " + std::to_string(i + 1) + ": " + problem;
        }
    }
    return {};
}

// The expected length comes from this record, so a list must match its current output count, and
// the writer runs only when no message came back.
std::string writeField(TGlintraCtrl& record, const FieldInfo& field, const FieldValue& value) {
    auto error = checkValue(field, value, listLength(record, field));
    if (error.empty()) entryOf(field).write(record, value);
    return error;
}

// The field is not needed; the value's alternative alone picks the format. Lists are joined with
// "," and no spaces, which splitList reads back, and "true"/"false" are words parseFlag accepts,
// so this output can be fed back into `set`.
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

// Splits at the first "=", so a value can itself contain "=". For "pixels[3]" the name is 9
// characters with "[" at 6, so substr(7, 1) gives "3" and the name becomes "pixels".
AssignmentResult parseAssignment(std::string_view text, const TGlintraCtrl& record) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
        return {std::nullopt, "\"" + std::string(text) + "\" is not FIELD=VALUE"};
    }
    std::string_view name = text.substr(0, equals);
    const std::string_view valueText = text.substr(equals + 1);

    std::optional<int64_t> entry;  // counted from 1
    if (const auto open = name.find('['); open != std::string_view::npos) {
        if (name.back() != ']') return {std::nullopt, "\"" + std::string(name) + "\": missing ]"};
        entry = parseInteger(name.substr(open + 1, name.size() - open - 2));
        name = name.substr(0, open);
        if (!entry) return {std::nullopt, std::string(name) + ": the entry number is not a number"};
    }

    const FieldInfo* field = findField(name);
    if (!field) return {std::nullopt, "unknown field \"" + std::string(name) + "\""};
    // The record's own protocol version decides which fields may be set, so a legacy-only field is
    // refused on a current record and the reverse.
    if (!carries(record.QuorvaneProtVer, *field)) {
        return {std::nullopt, std::string(name) +
                                  ": not a setting of a controller of protocol version " +
                                  std::to_string(record.QuorvaneProtVer)};
    }

    std::string error;
    // A field with no entries in this record reports "not a list", which includes a per-output
    // list on a record with 0 outputs. Only entry k is replaced in the current list, and the whole
    // list is then checked, so the other entries keep their values. parseEntry lets a colour-order
    // name set one entry.
    if (entry) {
        const std::size_t length = listLength(record, *field);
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

// The same record is used for parsing and writing, so writeField's second check sees the same list
// lengths that parseAssignment used.
std::string applyAssignment(TGlintraCtrl& record, std::string_view text) {
    auto parsed = parseAssignment(text, record);
    if (!parsed.assignment) return parsed.error;
    return writeField(record, *parsed.assignment->field, parsed.assignment->value);
}

// A legacy record takes its model from Model, a current one from ModelName.
ControllerIdentity identityOf(const TGlintraCtrl& record) {
    return {record.MAC, trimmedText(isLegacy(record) ? record.Model : record.ModelName),
            record.QuorvaneProtVer, trimmedText(record.Firmware)};
}

// One value per field carried by the record's version, in table order, each read at the record's
// list lengths.
SavedController saveController(const TGlintraCtrl& record) {
    SavedController saved{identityOf(record), {}};
    for (const FieldInfo* field : fieldsFor(record.QuorvaneProtVer)) {
        saved.values.push_back({field, readField(record, *field)});
    }
    return saved;
}

namespace {

// The first value whose field has this list length decides the count, so for per-output lists that
// is pixels; 0 when no such list is present.
std::size_t savedListLength(const SavedController& saved, ListLength kind) {
    for (const auto& value : saved.values) {
        if (value.field && value.field->entries == kind) {
            if (const auto* list = std::get_if<Numbers>(&value.value)) return list->size();
        }
    }
    return 0;
}

}  // namespace

std::size_t savedOutputs(const SavedController& saved) {
    return savedListLength(saved, ListLength::Outputs);
}

std::size_t savedDmxOutputs(const SavedController& saved) {
    return savedListLength(saved, ListLength::DmxOutputs);
}

// The output counts are taken from the first lists of their kind and every other list of that kind
// must match them. A current backup with 8 pixels entries and 7 startUniverse entries gives
// "startUniverse: has 7 entries, 8 expected". Legacy backups need exactly 16 and 4 entries,
// current ones at most the maximums.
std::string checkSaved(const SavedController& saved) {
    const uint8_t version = saved.identity.protocolVersion;
    const bool legacy = legacyVersion(version);
    const std::size_t outputs = savedOutputs(saved);
    const std::size_t dmxOutputs = savedDmxOutputs(saved);
    if (legacy ? outputs != kLegacyOutputs : outputs > kMaxOutputs) {
        return "pixels: " + std::to_string(outputs) + " outputs, a controller has " +
               (legacy ? "16" : "at most 32");
    }
    if (legacy ? dmxOutputs != kLegacyDmxOutputs : dmxOutputs > kMaxDmxOutputs) {
        return "dmxOn: " + std::to_string(dmxOutputs) + " DMX512 outputs, a controller has " +
               (legacy ? "4" : "at most 4");
    }

    // Names are recorded as they are checked so that duplicates are refused here, and the loop
    // after this one can report any carried field that is absent.
    std::set<std::string_view> seen;
    for (const auto& value : saved.values) {
        if (!value.field) return "a field without a name";
        const FieldInfo& field = *value.field;
        if (!seen.insert(field.name).second) return std::string(field.name) + ": given twice";
        if (!carries(version, field)) {
            return std::string(field.name) +
                   ": not a setting of a controller of protocol version " + std::to_string(version);
        }
        const std::size_t expected = field.entries == ListLength::Outputs      ? outputs
                                     : field.entries == ListLength::DmxOutputs ? dmxOutputs
                                     : field.entries == ListLength::Three      ? 3
                                                                               : 0;
        auto error = checkValue(field, value.value, expected);
        if (!error.empty()) return error;
    }
    for (const FieldInfo* field : fieldsFor(version)) {
        if (!seen.contains(field->name)) return std::string(field->name) + ": missing";
    }
    return {};
}

std::string utf8FromText(const Text& text) {
    std::string out;
    for (char16_t unit : text) appendUtf8(out, unit);
    return out;
}

// ASCII bytes pass through unchanged; otherwise only C2 or C3 followed by a continuation byte is
// accepted. C3 A9 gives (3<<6)|0x29 = 0xE9. A lone or truncated lead byte, or any other lead byte,
// gives nothing, and empty input gives an empty text.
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
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        text.push_back(static_cast<char16_t>(((c & 0x03) << 6) | (next & 0x3F)));
    }
    return text;
}

// The character at position 2 sets the separator and every later one must match it, so mixing "-"
// and ":" is refused. Each pair must be exactly two hexadecimal digits; from_chars with base 16
// accepts either case.
std::optional<MacAddress> parseMac(std::string_view text) {
    constexpr std::size_t kLength = 17;  // six pairs of digits and five separators
    if (text.size() != kLength) return std::nullopt;
    const char separator = text[2];
    if (separator != '-' && separator != ':') return std::nullopt;
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const auto pair = text.substr(i * 3, 2);
        if (i > 0 && text[i * 3 - 1] != separator) return std::nullopt;
        unsigned value = 0;
        const auto result = std::from_chars(pair.data(), pair.data() + 2, value, 16);
        if (result.ec != std::errc() || result.ptr != pair.data() + 2) return std::nullopt;
        mac[i] = static_cast<uint8_t>(value);
    }
    return mac;
}

}  // namespace glintra::config
