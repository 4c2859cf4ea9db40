/*
 * Turns a controller's reply record into what the command line prints. recordJson gives identity,
 * reported facts and, when the record can be saved, its settings. recordText lists the same facts
 * as text, readOnlyFieldHelp describes the read-only fields, and listingJson gives a short
 * summary. One static Reported table drives the reported JSON, the text's read-only section and
 * the help, so a new table entry appears in all three.
 */
#include "cli/RecordFields.h"

#include <QStringList>

#include "link/backup/BackupFile.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"
#include "model/config/ConfigFields.h"
#include "model/config/SavedController.h"

namespace glintra::cli {

namespace {

QJsonValue text(const Text& t) {
    return QString::fromStdU16String(trimmedText(t));
}

QJsonValue dotted(const Ipv4& ip) {
    return QString::fromStdString(addressText(ip));
}

// Widens each element to qint64, so one template serves any integer array the record holds.
template <typename Array>
QJsonValue list(const Array& values) {
    QJsonArray out;
    for (const auto& v : values) out.append(static_cast<qint64>(v));
    return out;
}

QJsonValue texts(const std::vector<Text>& values) {
    QJsonArray out;
    for (const Text& v : values) out.append(text(v));
    return out;
}

// Takes the text of one device-table column, so the listing shows what the device list shows for
// the same record.
QString cellText(const TGlintraCtrl& record, int column) {
    return QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]);
}

QString fieldName(const config::FieldInfo& field) {
    return QString::fromLatin1(field.name.data(), static_cast<qsizetype>(field.name.size()));
}

QJsonObject identityJson(const TGlintraCtrl& r) {
    const config::ControllerIdentity identity = config::identityOf(r);
    return {
        {"mac", macString(identity.mac)},
        {"model", text(identity.model)},
        {"protocolVersion", identity.protocolVersion},
        {"firmware", text(identity.firmware)},
    };
}

// Name, meaning and value of every read-only fact `show` reports beyond the identity.
struct Reported {
    const char* name;
    const char* meaning;
    // A plain function pointer, so each table entry must be a captureless lambda.
    QJsonValue (*value)(const TGlintraCtrl&);
};

// Built once on first use. Its order sets the order of the text section and the help; the JSON
// object does not keep it, since QJsonObject stores keys sorted.
const std::vector<Reported>& reportedFields() {
    static const std::vector<Reported> table = {
        {"ip", "the address the controller answers from",
         [](const TGlintraCtrl& r) { return dotted(r.CurrentIP); }},
        {"currentSubnetMask", "the subnet mask it works with now",
         [](const TGlintraCtrl& r) { return dotted(r.CurrentSM); }},
        {"temperature", "its temperature as the device list shows it",
         [](const TGlintraCtrl& r) {
             return QJsonValue(cellText(r, DeviceTable::TemperatureColumn));
         }},
        {"temperatureCelsius", "the same in degrees Celsius, or null without a reading",
         [](const TGlintraCtrl& r) {
             // The reading is given as null while the controller is in its bootloader, even when a
             // value converts.
             const auto celsius = temperatureCelsius(r.Temperature);
             return celsius && !isInBootloader(r) ? QJsonValue(*celsius) : QJsonValue();
         }},
        {"inBootloader", "true while it runs its bootloader (it then has no settings)",
         [](const TGlintraCtrl& r) { return QJsonValue(isInBootloader(r)); }},
        {"outputs", "pixel outputs (current controllers; the lists of settings have as many)",
         [](const TGlintraCtrl& r) { return QJsonValue(r.NumStrings); }},
        {"usableOutputs", "outputs usable with the pixel IC and output mode set",
         [](const TGlintraCtrl& r) { return QJsonValue(r.NumUsableOutputs); }},
        {"dmxOutputs", "DMX512 outputs (current controllers)",
         [](const TGlintraCtrl& r) { return QJsonValue(r.DMXOutputs); }},
        {"maxPixels", "the most pixels the controller drives",
         [](const TGlintraCtrl& r) { return QJsonValue(r.MaxPixels); }},
        {"hardwareRevision", "its hardware revision",
         [](const TGlintraCtrl& r) { return QJsonValue(r.HwRev); }},
        {"brand", "the brand it is sold under (0 to 6)",
         [](const TGlintraCtrl& r) { return QJsonValue(r.Brand); }},
        {"voltageBanks", "supply voltage banks it measures",
         [](const TGlintraCtrl& r) { return QJsonValue(r.NumBanks); }},
        {"voltages", "supply voltages per bank, tenths of a volt",
         [](const TGlintraCtrl& r) { return list(r.Voltage); }},
        {"minimumProgramVersion", "the oldest program version that may configure it",
         [](const TGlintraCtrl& r) {
             // Joins the three version parts with dots, such as "1.2.3".
             return QJsonValue(QStringLiteral("%1.%2.%3")
                                   .arg(r.MinHelmsaryVer[0])
                                   .arg(r.MinHelmsaryVer[1])
                                   .arg(r.MinHelmsaryVer[2]));
         }},
        {"pixelIcs", "its pixel ICs by name; pixelIc is an index into this list",
         [](const TGlintraCtrl& r) { return texts(r.DriverNames); }},
        {"pixelIcTypes", "each pixel IC's type",
         [](const TGlintraCtrl& r) { return list(r.DriverType); }},
        {"pixelIcSpeeds", "each pixel IC's speed choice",
         [](const TGlintraCtrl& r) { return list(r.DriverSpeed); }},
        {"pixelIcExpandable", "1 for each pixel IC with an alternative output mode",
         [](const TGlintraCtrl& r) { return list(r.DriverExpandable); }},
        {"dmxSacnCapable", "its DMX512 outputs take sACN",
         [](const TGlintraCtrl& r) { return QJsonValue(r.DmxSacnCapable); }},
        {"dmxArtNetCapable", "its DMX512 outputs take Art-Net",
         [](const TGlintraCtrl& r) { return QJsonValue(r.DmxArtNetCapable); }},
        {"testMode", "the test pattern it runs (0 none; glintra test changes it)",
         [](const TGlintraCtrl& r) { return QJsonValue(r.TestMode); }},
        {"testColour", "the test colour, red, green, blue, white",
         [](const TGlintraCtrl& r) { return list(r.TestModeCols); }},
        {"testOutput", "the output of the single-pixel test",
         [](const TGlintraCtrl& r) { return QJsonValue(r.TestOutputNum); }},
        {"testPixel", "the pixel of the single-pixel test",
         [](const TGlintraCtrl& r) { return QJsonValue(r.TestSinglePixelNum); }},
    };
    return table;
}

QJsonObject reportedJson(const TGlintraCtrl& r) {
    QJsonObject reported;
    for (const Reported& field : reportedFields()) reported.insert(field.name, field.value(r));
    return reported;
}

// Formats a value for the text form: arrays recursively as "a, b", booleans as true or false, null
// as "none", and numbers and strings through QVariant.
QString shownValue(const QJsonValue& value) {
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue& item : value.toArray()) items << shownValue(item);
        return items.join(QStringLiteral(", "));
    }
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull()) return QStringLiteral("none");
    return value.toVariant().toString();
}

// Walks an explicit name list, so the text follows the table's order rather than the JSON object's
// sorted keys.
void appendReadOnly(QString& out, const QJsonObject& object, const QStringList& order) {
    for (const QString& name : order) {
        out += name + QStringLiteral(": ") + printable(shownValue(object.value(name))) +
               QLatin1Char('\n');
    }
}

}  // namespace

// Swaps dashes for colons in macText's output, so "00-11-22-33-44-55" becomes "00:11:22:33:44:55".
QString macString(const MacAddress& mac) {
    return QString::fromStdString(macText(mac)).replace(QLatin1Char('-'), QLatin1Char(':'));
}

QJsonObject recordJson(const TGlintraCtrl& record) {
    QJsonObject object{{"identity", identityJson(record)}, {"reported", reportedJson(record)}};
    // Settings are included only when backupProblem reports nothing; otherwise the key is left out
    // entirely.
    if (config::backupProblem(record).empty()) {
        object.insert("settings", backup::settingsJson(config::saveController(record).values));
    }
    return object;
}

QString recordText(const TGlintraCtrl& record) {
    QString out;
    // Prints the settings as name=value lines for the fields of the record's protocol version, or
    // one line giving the reason there are none. Either way the read-only identity and reported
    // facts follow.
    if (const std::string problem = config::backupProblem(record); problem.empty()) {
        out += QStringLiteral("# Settings, as glintra set takes them:\n");
        for (const config::FieldInfo* field : config::fieldsFor(record.QuorvaneProtVer)) {
            const std::string value = config::formatValue(*field, config::readField(record, *field));
            out += fieldName(*field) + QLatin1Char('=') +
                   printable(QString::fromStdString(value)) + QLatin1Char('\n');
        }
    } else {
        out += QStringLiteral("# No settings: %1\n").arg(QString::fromStdString(problem));
    }
    out += QStringLiteral("# Read-only:\n");
    appendReadOnly(out, identityJson(record), {"mac", "model", "protocolVersion", "firmware"});
    QStringList reported;
    for (const Reported& field : reportedFields()) reported << QString::fromLatin1(field.name);
    appendReadOnly(out, reportedJson(record), reported);
    return out;
}

// Lists the four identity fields first, then every table entry in table order, the same order
// recordText uses.
std::vector<std::pair<QString, QString>> readOnlyFieldHelp() {
    std::vector<std::pair<QString, QString>> help = {
        {"mac", "its Ethernet address"},
        {"model", "the model it reports"},
        {"protocolVersion", "the protocol version it speaks (0 to 4: legacy)"},
        {"firmware", "its firmware version"},
    };
    for (const Reported& field : reportedFields()) {
        help.emplace_back(QString::fromLatin1(field.name), QString::fromLatin1(field.meaning));
    }
    return help;
}

// Gives a short summary built from device-table cells. As in the reported facts, the Celsius value
// is null while the controller is in its bootloader.
QJsonObject listingJson(const TGlintraCtrl& record) {
    const auto celsius = temperatureCelsius(record.Temperature);
    return {
        {"model", cellText(record, DeviceTable::ModelColumn)},
        {"nickname", cellText(record, DeviceTable::NicknameColumn)},
        {"ip", cellText(record, DeviceTable::IpColumn)},
        {"mac", macString(record.MAC)},
        {"firmware", cellText(record, DeviceTable::FirmwareColumn)},
        {"temperature", cellText(record, DeviceTable::TemperatureColumn)},
        {"temperatureCelsius",
         celsius && !isInBootloader(record) ? QJsonValue(*celsius) : QJsonValue()},
        {"protocolVersion", record.QuorvaneProtVer},
        {"inBootloader", isInBootloader(record)},
    };
}

}  // namespace glintra::cli
