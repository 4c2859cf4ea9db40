/*
 * Turns JSON fleet files into simulated controllers and back. ObjectReader reads one controller
 * object: every lookup records the key it checked, keeps only the first fault in a caller-owned
 * string, and falls back to a default when a key is absent or wrong. controllerFromJson reads the
 * keys in a fixed order, because later defaults depend on the protocol version and legacy model
 * read first. It then rejects keys it never asked about. fleetFromJson applies this to each list
 * entry and keeps all controllers or none. controllerToJson writes every field back out, and the
 * default and generated fleets are both built through the same reader.
 */
#include "sim/FleetJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <span>

#include "model/ControllerRules.h"

namespace glintra::sim {

namespace {

// Values used when a controller object leaves a key out; kCurrentVersion is the protocol version
// assumed when "QuorvaneProtVer" is absent.
constexpr int kDefaultPixels = 170;
constexpr int kDefaultBrightness = 100;
constexpr int kDefaultGamma = 22;
constexpr int kDefaultTemperature = 235;
constexpr int kDefaultVoltage = 120;
constexpr int kDefaultFanTemp = 45;
constexpr int kDefaultMaxPixels = 1020;
constexpr uint8_t kCurrentVersion = 8;

// Keys that only the state file writes; a state file read back as a fleet skips them.
const QSet<QString> kStateOnlyKeys = {"identify",         "received",     "firmwareReceived",
                                      "lastTransfer",     "lastRejected", "firmwareUpdates",
                                      "ignoredDatagrams", "switchedOff",  "lighting"};

// Record text goes through trimmedText before it becomes a QString, so both the JSON output and
// the comparisons see the trimmed form.
QString toQString(const Text& text) {
    return QString::fromStdU16String(trimmedText(text));
}
Text toText(const QString& text) {
    return text.toStdU16String();
}

QString dotted(std::span<const uint8_t> octets) {
    QStringList parts;
    for (uint8_t o : octets) parts << QString::number(o);
    return parts.join('.');
}

// Accepts only exactly `count` separator-split parts, each non-empty, parsable in `base` and
// within 0..max. For example, "2.3.0" with '.' and count 3 gives {2, 3, 0}, while "2.3" or "2..0"
// gives nullopt.
std::optional<std::vector<int>> numbersIn(const QString& text, QChar separator, int count, int base,
                                          int max) {
    const auto parts = text.split(separator);
    if (parts.size() != count) return std::nullopt;
    std::vector<int> values;
    for (const auto& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, base);
        if (!ok || part.isEmpty() || value < 0 || value > max) return std::nullopt;
        values.push_back(value);
    }
    return values;
}

QString macText(const MacAddress& mac) {
    QStringList parts;
    // Each byte becomes two zero-padded lower-case hex digits, so 0x0B is written "0b" and the
    // whole MAC reads like "02:47:4c:00:00:11".
    for (uint8_t b : mac) parts << QString("%1").arg(b, 2, 16, QChar('0'));
    return parts.join(':');
}

// Reads one controller object, remembering the first fault and every key it looked at.
class ObjectReader {
  public:
    // Holds references only, so the object and the error string must outlive the reader. All
    // faults go to the shared string through fail().
    ObjectReader(const QJsonObject& object, std::string& error) : o_(object), error_(error) {}

    // Every lookup, hit or miss, marks the key as seen, which is what rejectUnknownKeys later
    // checks against.
    bool has(const char* key) {
        seen_.insert(key);
        return o_.contains(key);
    }

    // A non-number converts to -1 and so fails the range test. A fractional value such as 2.5
    // fails the whole-number test, and 300 against max 255 fails the upper bound. Each failure
    // records a fault and returns the fallback.
    int number(const char* key, int fallback, int max) {
        if (!has(key)) return fallback;
        const auto value = o_.value(key);
        const double d = value.toDouble(-1);
        if (!value.isDouble() || d < 0 || d > max || d != static_cast<int>(d)) {
            fail(std::string(key) + " must be a whole number from 0 to " + std::to_string(max));
            return fallback;
        }
        return static_cast<int>(d);
    }

    bool flag(const char* key, bool fallback) {
        if (!has(key)) return fallback;
        if (!o_.value(key).isBool()) fail(std::string(key) + " must be true or false");
        return o_.value(key).toBool(fallback);
    }

    // An over-long text records a fault but is still returned cut to maxLength. Because the error
    // string is set, the whole load is refused anyway.
    QString text(const char* key, const QString& fallback, int maxLength = 255) {
        if (!has(key)) return fallback;
        if (!o_.value(key).isString()) {
            fail(std::string(key) + " must be a text");
            return fallback;
        }
        const QString value = o_.value(key).toString();
        if (value.size() > maxLength) {
            fail(std::string(key) + " is longer than " + std::to_string(maxLength));
            // Refused, but the caller may still copy it into a fixed-size field.
            return value.left(maxLength);
        }
        return value;
    }

    // The value's text must split into exactly N numbers of at most 255 in the given base. N == 6
    // only selects the wording of the fault message.
    template <std::size_t N>
    std::optional<std::array<uint8_t, N>> octets(const char* key, QChar separator, int base) {
        if (!has(key)) return std::nullopt;
        const auto values = numbersIn(o_.value(key).toString(), separator, N, base, 255);
        if (!values) {
            fail(std::string(key) + " is not a valid " + (N == 6 ? "MAC address" : "address"));
            return std::nullopt;
        }
        std::array<uint8_t, N> result{};
        std::copy(values->begin(), values->end(), result.begin());
        return result;
    }

    // Fills entries from a JSON array of numbers; entries the array does not give keep
    // their value.
    template <typename Array>
    void numbers(const char* key, Array& out, int max) {
        if (!has(key)) return;
        const auto array = o_.value(key).toArray();
        if (!o_.value(key).isArray() || static_cast<std::size_t>(array.size()) > out.size()) {
            fail(std::string(key) + " must be a list of at most " + std::to_string(out.size()) +
                 " numbers");
            return;
        }
        for (qsizetype i = 0; i < array.size(); ++i) {
            const double d = array[i].toDouble(-1);
            if (!array[i].isDouble() || d < 0 || d > max || d != static_cast<int>(d)) {
                fail(std::string(key) + " holds a value outside 0 to " + std::to_string(max));
                return;
            }
            out[static_cast<std::size_t>(i)] = static_cast<typename Array::value_type>(d);
        }
    }

    // Returns exactly `count` bytes, zero where the array gives nothing. A missing key leaves all
    // zeros with no fault, but a present array of any other length is a fault.
    std::vector<uint8_t> byteList(const char* key, std::size_t count) {
        std::vector<uint8_t> values(count, 0);
        numbers(key, values, 255);
        if (has(key) && static_cast<std::size_t>(o_.value(key).toArray().size()) != count)
            fail(std::string(key) + " must have one entry per driver name");
        return values;
    }

    QStringList texts(const char* key) {
        if (!has(key)) return {};
        QStringList result;
        for (const auto& value : o_.value(key).toArray()) result << value.toString();
        return result;
    }

    // Only the first fault is kept, so the message names the earliest problem in read order.
    void fail(const std::string& what) {
        if (error_.empty()) error_ = what;
    }

    // Must run after every key has been queried through has(); a key that is neither read nor
    // state-only becomes a fault.
    void rejectUnknownKeys() {
        for (const auto& key : o_.keys()) {
            if (!seen_.contains(key) && !kStateOnlyKeys.contains(key))
                fail("unknown key \"" + key.toStdString() + "\"");
        }
    }

  private:
    const QJsonObject& o_;
    std::string& error_;
    QSet<QString> seen_;
};

// A prefix test: "Glintra 4 Pro" gives 4 outputs, and any other text, such as "Glintra 16 LR",
// gives 16.
int legacyOutputCount(const std::string& modelText) {
    return modelText.rfind("Glintra 4", 0) == 0 ? 4 : 16;
}

// The four entries are index-aligned across names, type, speed and expandable.
void setDefaultDrivers(TGlintraCtrl& r) {
    r.DriverNames = {u"WS2811", u"SK6812 RGBW", u"APA102", u"UCS1903"};
    r.DriverType = {0, 1, 0, 0};
    r.DriverSpeed = {3, 2, 4, 1};
    r.DriverExpandable = {0, 0, 0, 2};
}

// Reads keys in an order where later defaults depend on earlier values. Faults go into `error`,
// and a partly filled controller is returned regardless.
SimController controllerFromJson(const QJsonObject& object, std::string& error) {
    ObjectReader in(object, error);
    SimController c;
    TGlintraCtrl& r = c.rec;

    // Read first because isLegacy() is taken from this version, and the model, firmware, driver
    // and voltage defaults below depend on it.
    r.QuorvaneProtVer = static_cast<uint8_t>(in.number("QuorvaneProtVer", kCurrentVersion, 255));
    const bool legacy = c.isLegacy();

    if (auto ip = in.octets<4>("ip", '.', 10)) {
        r.CurrentIP = *ip;
    } else {
        // There is no fallback address; a missing or malformed "ip" makes the controller fail.
        in.fail("every controller needs its \"ip\"");
    }
    r.CurrentSM = in.octets<4>("mask", '.', 10).value_or(Ipv4{255, 255, 255, 0});
    r.MAC =
        in.octets<6>("mac", ':', 16)
            .value_or(MacAddress{0x02, 0x47, 0x4C, r.CurrentIP[1], r.CurrentIP[2], r.CurrentIP[3]});
    r.DHCP = static_cast<uint8_t>(in.number("DHCP", 0, 255));
    // The static address and mask default to the current ones read just above.
    r.StaticIP = in.octets<4>("StaticIP", '.', 10).value_or(r.CurrentIP);
    r.SM = in.octets<4>("SM", '.', 10).value_or(r.CurrentSM);

    // The model text is read for every controller, so "Model" is a known key for current ones too.
    // It feeds the legacy output count below.
    c.legacyModelText = in.text("Model", "Glintra 16", 20).toStdString();
    c.legacyReplyLength = in.number("ReplyLength", kLegacyReplyFull, kLegacyReplyFull);
    if (c.legacyReplyLength != kLegacyReplyShort &&
        c.legacyReplyLength != kLegacyReplyWithLedType && c.legacyReplyLength != kLegacyReplyFull)
        in.fail("ReplyLength must be 383, 384 or 388");
    r.ModelName = toText(in.text("ModelName", legacy ? "" : "Glintra 16 MkII"));
    r.Firmware = toText(in.text("Firmware", legacy ? "V1.4.11" : "V3.0.0"));
    // A separate app firmware is taken only when Firmware marks the bootloader; otherwise it
    // mirrors Firmware.
    c.appFirmware =
        isInBootloader(r.Firmware) ? toText(in.text("AppFirmware", "V1.0.0")) : r.Firmware;
    // Marks "AppFirmware" as seen even when the controller is not in its bootloader, so the key is
    // then ignored rather than rejected.
    in.has("AppFirmware");
    r.HwRev = static_cast<uint8_t>(in.number("HwRev", 5, 255));
    r.Brand = static_cast<uint8_t>(in.number("Brand", 0, 255));
    if (in.has("MinHelmsaryVer")) {
        // Reads the raw value directly, since octets() only handles 4- or 6-part fields. Three
        // dot-separated numbers up to 255 are required.
        const auto v = numbersIn(object.value("MinHelmsaryVer").toString(), '.', 3, 10, 255);
        if (v) {
            r.MinHelmsaryVer = {static_cast<uint8_t>((*v)[0]), static_cast<uint8_t>((*v)[1]),
                                static_cast<uint8_t>((*v)[2])};
        } else {
            in.fail("MinHelmsaryVer must read like \"2.3.0\"");
        }
    } else {
        r.MinHelmsaryVer = {1, 0, 0};
    }

    r.Protocol = static_cast<uint8_t>(in.number("Protocol", 0, 255));
    r.HoldLastFrame = static_cast<uint8_t>(in.number("HoldLastFrame", 1, 255));
    r.SimpleConfig = static_cast<uint8_t>(in.number("SimpleConfig", 1, 255));
    r.MaxPixels = static_cast<uint16_t>(in.number("MaxPixels", kDefaultMaxPixels, 0xFFFF));
    // Legacy controllers default to 4 or 16 outputs from their model text; current ones default to
    // 16.
    const int outputs = legacy ? legacyOutputCount(c.legacyModelText) : 16;
    r.NumStrings = static_cast<uint8_t>(in.number("NumStrings", outputs, kMaxOutputs));
    // Defaults are set only for the first NumStrings outputs, each on its own universe: output 0
    // on universe 1, output 15 on universe 16. The arrays read next overwrite from index 0 and
    // leave later entries alone.
    for (std::size_t i = 0; i < r.NumStrings; ++i) {
        r.NumNodes[i] = kDefaultPixels;
        r.AdvUniv[i] = static_cast<uint16_t>(i + 1);
        r.AdvChan[i] = 1;
        r.Grouping[i] = 1;
        r.Brightness[i] = kDefaultBrightness;
    }
    in.numbers("NumNodes", r.NumNodes, 0xFFFF);
    in.numbers("AdvUniv", r.AdvUniv, 0xFFFF);
    in.numbers("AdvChan", r.AdvChan, 0xFFFF);
    in.numbers("AdvNull", r.AdvNull, 255);
    in.numbers("AdvZig", r.AdvZig, 0xFFFF);
    in.numbers("AdvReverse", r.AdvReverse, 255);
    in.numbers("AdvRgbOrder", r.AdvRgbOrder, 255);
    in.numbers("Grouping", r.Grouping, 0xFFFF);
    in.numbers("Brightness", r.Brightness, 255);

    r.DMXOutputs = static_cast<uint8_t>(in.number("DMXOutputs", 0, kMaxDmxOutputs));
    // Every DMX output slot gets universe j + 1 before "DmxOutUniv" overrides some or all of them.
    for (std::size_t j = 0; j < kMaxDmxOutputs; ++j) r.DmxOutUniv[j] = static_cast<uint16_t>(j + 1);
    in.numbers("DmxOutOn", r.DmxOutOn, 255);
    in.numbers("DmxOutUniv", r.DmxOutUniv, 0xFFFF);
    r.DmxSacnCapable = in.flag("DmxSacnCapable", true);
    r.DmxArtNetCapable = in.flag("DmxArtNetCapable", false);

    {
        if (in.has("DriverNames")) {
            // The names are appended, then each per-driver list must have exactly one byte per
            // name. A missing list becomes zeros of that length.
            for (const auto& name : in.texts("DriverNames")) r.DriverNames.push_back(toText(name));
            const auto k = r.DriverNames.size();
            r.DriverType = in.byteList("DriverType", k);
            r.DriverSpeed = in.byteList("DriverSpeed", k);
            r.DriverExpandable = in.byteList("DriverExpandable", k);
        } else if (!legacy) {
            setDefaultDrivers(r);
        }
        if (r.DriverNames.size() > 255) in.fail("at most 255 driver names");
        // NumDrivers is always derived from the name list and cannot be set from JSON. A list over
        // 255 has already been recorded as a fault before the narrowing cast.
        r.NumDrivers = static_cast<uint8_t>(r.DriverNames.size());
        std::size_t longest = 0;
        for (const auto& name : r.DriverNames) longest = std::max(longest, name.size());
        // Defaults to the longest name's length capped at 255. With the default table, "SK6812
        // RGBW" makes it 11.
        r.DriverNameLength = static_cast<uint8_t>(in.number(
            "DriverNameLength", static_cast<int>(std::min<std::size_t>(longest, 255)), 255));
    }
    r.DriverChip = static_cast<uint8_t>(in.number("DriverChip", 0, 255));
    r.LedType = static_cast<uint8_t>(in.number("LedType", 0, 255));
    r.ProtocolSpeed = static_cast<uint8_t>(in.number("ProtocolSpeed", 1, 255));
    r.CondensedMode = static_cast<uint8_t>(in.number("CondensedMode", 0, 255));
    r.Gamma.fill(kDefaultGamma);
    in.numbers("Gamma", r.Gamma, 255);

    const Text nickname = toText(in.text("Nickname", "", kNicknameLength));
    // Copies into the fixed-size field and cuts at its size; characters past the given text keep
    // their initial value.
    std::copy_n(nickname.begin(), std::min(nickname.size(), r.Nickname.size()), r.Nickname.begin());
    r.Temperature = static_cast<uint16_t>(in.number("Temperature", kDefaultTemperature, 0xFFFF));
    r.FanTemp = static_cast<uint8_t>(in.number("FanTemp", kDefaultFanTemp, 255));
    r.NumBanks = static_cast<uint8_t>(in.number("NumBanks", 2, kMaxBanks));
    r.Voltage = {kDefaultVoltage, kDefaultVoltage, 0, 0};
    // A legacy controller with a shorter reply marks banks 3 and 4 with 0xFFFF instead of 0. A
    // "Voltage" array can still override either value.
    if (legacy && c.legacyReplyLength < kLegacyReplyFull) r.Voltage[2] = r.Voltage[3] = 0xFFFF;
    in.numbers("Voltage", r.Voltage, 0xFFFF);

    r.TestMode = static_cast<uint8_t>(in.number("TestMode", 0, 255));
    r.TestModeCols = {255, 255, 255, 0};
    in.numbers("TestModeCols", r.TestModeCols, 255);
    r.TestOutputNum = static_cast<uint8_t>(in.number("TestOutputNum", 0, 255));
    r.TestSinglePixelNum = static_cast<uint16_t>(in.number("TestSinglePixelNum", 1, 0xFFFF));

    r.DmxMix = static_cast<uint8_t>(in.number("DmxMix", 0, 255));
    r.MixMode = static_cast<uint8_t>(in.number("MixMode", 0, 255));
    r.DmxStart = static_cast<uint16_t>(in.number("DmxStart", 1, 0xFFFF));
    r.SacnUniv = static_cast<uint16_t>(in.number("SacnUniv", 1, 0xFFFF));
    r.SacnChan = static_cast<uint16_t>(in.number("SacnChan", 1, 0xFFFF));
    r.RgbOrder = {0, 1, 2};
    in.numbers("RgbOrder", r.RgbOrder, 255);

    // Runs last so that every key above has been marked seen.
    in.rejectUnknownKeys();
    return c;
}

template <typename Array>
QJsonArray numberArray(const Array& values, std::size_t count) {
    QJsonArray array;
    for (std::size_t i = 0; i < count && i < values.size(); ++i)
        array.append(static_cast<int>(values[i]));
    return array;
}

QString versionText(const VersionTriple& v) {
    return QString("%1.%2.%3").arg(v[0]).arg(v[1]).arg(v[2]);
}

// The default fleet as its fleet file: every generation and the driver-table variants the
// configuration dialog distinguishes.
constexpr const char* kDefaultFleetJson = R"json({"controllers": [
  {"ip": "10.77.0.11", "mac": "02:47:4c:00:00:11", "QuorvaneProtVer": 8,
   "ModelName": "Glintra 16 MkII", "Firmware": "V3.2.1", "HwRev": 5, "Brand": 0,
   "MinHelmsaryVer": "2.3.0", "Nickname": "Stage left",
   "NumStrings": 16, "MaxPixels": 1020,
   "DMXOutputs": 2, "DmxOutOn": [1, 0], "DmxOutUniv": [101, 102],
   "DmxArtNetCapable": true, "DmxSacnCapable": true,
   "DriverNames": ["WS2811", "SK6812 RGBW", "APA102", "LPD8806", "TM1814"],
   "DriverType": [0, 1, 0, 0, 1], "DriverSpeed": [3, 2, 4, 4, 1],
   "DriverExpandable": [0, 0, 0, 0, 0], "DriverNameLength": 12,
   "DriverChip": 2, "ProtocolSpeed": 7, "Gamma": [22, 22, 22, 25],
   "Temperature": 412, "FanTemp": 45, "NumBanks": 2, "Voltage": [121, 119],
   "TestOutputNum": 0, "TestSinglePixelNum": 1},
  {"ip": "10.77.0.12", "mac": "02:47:4c:00:00:12", "QuorvaneProtVer": 7,
   "ModelName": "Glintra 32 MkII", "Firmware": "V2.9.4", "HwRev": 4,
   "MinHelmsaryVer": "2.1.0", "Nickname": "Truss",
   "NumStrings": 32, "MaxPixels": 680, "SimpleConfig": 0,
   "DriverNames": ["WS2811", "UCS1903", "GS8208 x4", "SK6812 RGBW"],
   "DriverType": [0, 0, 0, 1], "DriverSpeed": [3, 1, 2, 2],
   "DriverExpandable": [0, 2, 1, 0],
   "DriverChip": 2, "CondensedMode": 1, "Temperature": 65534, "FanTemp": 255,
   "NumBanks": 4, "Voltage": [240, 239, 0, 65535]},
  {"ip": "10.77.0.13", "mac": "02:47:4c:00:00:13", "QuorvaneProtVer": 6,
   "ModelName": "Glintra 4 MkII", "Firmware": "V2.4.0", "HwRev": 5, "Brand": 1,
   "MinHelmsaryVer": "2.0.0", "Nickname": "Bar sign", "Protocol": 2,
   "NumStrings": 4, "MaxPixels": 1360,
   "DMXOutputs": 4, "DmxOutOn": [1, 1, 0, 1], "DmxOutUniv": [20, 21, 22, 23],
   "Temperature": 301, "FanTemp": 50, "NumBanks": 1, "Voltage": [50],
   "TestMode": 2, "TestModeCols": [255, 0, 0, 0]},
  {"ip": "10.77.0.14", "mac": "02:47:4c:00:00:14", "QuorvaneProtVer": 5,
   "ModelName": "Glintra 16", "Firmware": "V2.0.7", "HwRev": 3,
   "MinHelmsaryVer": "1.9.0", "Nickname": "Archive", "DHCP": 1,
   "NumStrings": 16, "Temperature": 65535, "FanTemp": 255},
  {"ip": "10.77.0.15", "mac": "02:47:4c:00:00:15", "QuorvaneProtVer": 8,
   "ModelName": "Glintra 8 MkII", "Firmware": "Bootloader", "AppFirmware": "V3.1.0",
   "HwRev": 6, "MinHelmsaryVer": "2.3.0", "Nickname": "Recovering"},
  {"ip": "10.77.0.21", "mac": "02:47:4c:00:00:21", "QuorvaneProtVer": 4,
   "Model": "Glintra 16 LR", "Firmware": "V1.4.11", "HwRev": 5,
   "MinHelmsaryVer": "1.5.0", "Nickname": "Long run", "ReplyLength": 388,
   "DriverChip": 1, "LedType": 1, "NumBanks": 4, "Voltage": [120, 118, 121, 0],
   "SacnUniv": 10, "SacnChan": 1, "DmxStart": 1, "DmxMix": 1, "MixMode": 2},
  {"ip": "10.77.0.22", "mac": "02:47:4c:00:00:22", "QuorvaneProtVer": 3,
   "Model": "Glintra 4 Pro", "Firmware": "V1.2.8", "HwRev": 2,
   "MinHelmsaryVer": "1.0.0", "Nickname": "Porch", "ReplyLength": 383,
   "DriverChip": 0, "RgbOrder": [255, 255, 255], "AdvRgbOrder": [1, 2, 3, 4],
   "Temperature": 188, "FanTemp": 255}
]})json";

}  // namespace

// All-or-nothing: the first faulty controller clears the whole list. The error names its
// zero-based index, for example "controller 2: unknown key ...".
FleetLoad fleetFromJson(const QByteArray& json) {
    FleetLoad load;
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull()) {
        load.error = "not JSON: " + parseError.errorString().toStdString();
        return load;
    }
    QJsonArray list;
    // Accepts either a bare array or an object whose "controllers" member is an array.
    if (document.isArray()) {
        list = document.array();
    } else if (document.object().value("controllers").isArray()) {
        list = document.object().value("controllers").toArray();
    } else {
        load.error = "expected {\"controllers\": [...]} or a list of controllers";
        return load;
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        std::string error;
        if (!list[i].isObject()) {
            error = "not an object";
        } else {
            // The controller is appended before its error is checked; the clear below removes it
            // again on failure.
            load.controllers.push_back(controllerFromJson(list[i].toObject(), error));
        }
        if (!error.empty()) {
            load.error = "controller " + std::to_string(i) + ": " + error;
            load.controllers.clear();
            return load;
        }
    }
    return load;
}

// Writes the fields back under the same keys controllerFromJson reads. "Model" and "ReplyLength"
// are written only for legacy controllers, and "AppFirmware" only in the bootloader.
QJsonObject controllerToJson(const SimController& c) {
    const TGlintraCtrl& r = c.rec;
    QJsonObject o;
    o["ip"] = dotted(r.CurrentIP);
    o["mask"] = dotted(r.CurrentSM);
    o["mac"] = macText(r.MAC);
    o["QuorvaneProtVer"] = r.QuorvaneProtVer;
    if (c.isLegacy()) {
        o["Model"] = QString::fromStdString(c.legacyModelText);
        o["ReplyLength"] = c.legacyReplyLength;
    }
    o["DmxMix"] = r.DmxMix;
    o["MixMode"] = r.MixMode;
    o["DmxStart"] = r.DmxStart;
    o["SacnUniv"] = r.SacnUniv;
    o["SacnChan"] = r.SacnChan;
    o["RgbOrder"] = numberArray(r.RgbOrder, 3);
    o["ModelName"] = toQString(r.ModelName);
    o["Brand"] = r.Brand;
    o["SimpleConfig"] = r.SimpleConfig;
    o["MaxPixels"] = r.MaxPixels;
    o["DMXOutputs"] = r.DMXOutputs;
    o["DmxSacnCapable"] = r.DmxSacnCapable;
    o["DmxArtNetCapable"] = r.DmxArtNetCapable;
    QJsonArray names;
    for (const auto& name : r.DriverNames) names.append(toQString(name));
    o["DriverNames"] = names;
    o["DriverNameLength"] = r.DriverNameLength;
    o["DriverType"] = numberArray(r.DriverType, r.DriverType.size());
    o["DriverSpeed"] = numberArray(r.DriverSpeed, r.DriverSpeed.size());
    o["DriverExpandable"] = numberArray(r.DriverExpandable, r.DriverExpandable.size());
    o["NumBanks"] = r.NumBanks;
    o["TestOutputNum"] = r.TestOutputNum;
    o["TestSinglePixelNum"] = r.TestSinglePixelNum;
    o["Firmware"] = toQString(r.Firmware);
    if (isInBootloader(r.Firmware)) o["AppFirmware"] = toQString(c.appFirmware);
    o["HwRev"] = r.HwRev;
    o["MinHelmsaryVer"] = versionText(r.MinHelmsaryVer);
    o["DHCP"] = r.DHCP;
    o["StaticIP"] = dotted(r.StaticIP);
    o["SM"] = dotted(r.SM);
    o["Protocol"] = r.Protocol;
    o["HoldLastFrame"] = r.HoldLastFrame;
    o["NumStrings"] = r.NumStrings;
    // Legacy controllers always write 16 per-output entries whatever NumStrings says; current ones
    // write NumStrings entries.
    const std::size_t n = c.isLegacy() ? 16 : r.NumStrings;
    o["NumNodes"] = numberArray(r.NumNodes, n);
    o["AdvUniv"] = numberArray(r.AdvUniv, n);
    o["AdvChan"] = numberArray(r.AdvChan, n);
    o["AdvNull"] = numberArray(r.AdvNull, n);
    o["AdvZig"] = numberArray(r.AdvZig, n);
    o["AdvReverse"] = numberArray(r.AdvReverse, n);
    o["AdvRgbOrder"] = numberArray(r.AdvRgbOrder, n);
    o["Grouping"] = numberArray(r.Grouping, n);
    o["Brightness"] = numberArray(r.Brightness, n);
    o["DmxOutOn"] = numberArray(r.DmxOutOn, kMaxDmxOutputs);
    o["DmxOutUniv"] = numberArray(r.DmxOutUniv, kMaxDmxOutputs);
    o["DriverChip"] = r.DriverChip;
    o["LedType"] = r.LedType;
    o["ProtocolSpeed"] = r.ProtocolSpeed;
    o["CondensedMode"] = r.CondensedMode;
    o["Gamma"] = numberArray(r.Gamma, kGammaChannels);
    // Builds text from the whole fixed-size field and passes it through toQString's trimming.
    o["Nickname"] = toQString(Text(r.Nickname.begin(), r.Nickname.end()));
    o["Temperature"] = r.Temperature;
    o["FanTemp"] = r.FanTemp;
    o["Voltage"] = numberArray(r.Voltage, kMaxBanks);
    o["TestMode"] = r.TestMode;
    o["TestModeCols"] = numberArray(r.TestModeCols, 4);
    return o;
}

QByteArray fleetToJson(const std::vector<SimController>& controllers) {
    QJsonArray list;
    for (const auto& c : controllers) list.append(controllerToJson(c));
    // Wraps the list in {"controllers": [...]}, the form fleetFromJson reads first, as indented
    // JSON.
    return QJsonDocument(QJsonObject{{"controllers", list}}).toJson(QJsonDocument::Indented);
}

std::vector<SimController> defaultFleet() {
    // Parses the embedded fleet text; if that text failed to load, the result would be empty.
    return fleetFromJson(kDefaultFleetJson).controllers;
}

std::vector<SimController> generatedFleet(int count, const Ipv4& base, const Ipv4& mask) {
    std::vector<SimController> fleet;
    // A negative count reserves nothing and the loop never runs.
    fleet.reserve(static_cast<std::size_t>(std::max(count, 0)));
    uint32_t address =
        static_cast<uint32_t>(base[0]) << 24 | base[1] << 16 | base[2] << 8 | base[3];
    for (int i = 0; i < count; ++i, ++address) {
        const Ipv4 ip{static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16),
                      static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
        // Only address, mask, nickname and temperature are set, so every other field takes its
        // default. Temperature cycles from 235 to 334 across every 100 controllers.
        QJsonObject o{{"ip", dotted(ip)},
                      {"mask", dotted(mask)},
                      {"Nickname", QString("Sim %1").arg(i + 1)},
                      {"Temperature", kDefaultTemperature + i % 100}};
        // Any read error is left unchecked; the controller is appended regardless.
        std::string error;
        fleet.push_back(controllerFromJson(o, error));
        // Generated MACs follow the controller's number, so they stay distinct past 255.
        fleet.back().rec.MAC = {0x02,
                                0x47,
                                0x4D,
                                static_cast<uint8_t>(i >> 16),
                                static_cast<uint8_t>(i >> 8),
                                static_cast<uint8_t>(i)};
    }
    return fleet;
}

}  // namespace glintra::sim
