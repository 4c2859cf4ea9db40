#include "cli/RecordFields.h"

#include <QStringList>

#include "model/ControllerRules.h"
#include "model/DeviceTable.h"

namespace glintra::cli {

namespace {

QJsonValue text(const Text& t) {
    return QString::fromStdU16String(trimmedText(t));
}

QJsonValue dotted(const Ipv4& ip) {
    return QString::fromStdString(addressText(ip));
}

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

QString cellText(const TGlintraCtrl& record, int column) {
    return QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]);
}

}  // namespace

QString macString(const MacAddress& mac) {
    return QString::fromStdString(macText(mac)).replace(QLatin1Char('-'), QLatin1Char(':'));
}

QString printable(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    }
    return out;
}

std::vector<std::pair<QString, QJsonValue>> recordFields(const TGlintraCtrl& r) {
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(r.MinHelmsaryVer[0])
                                .arg(r.MinHelmsaryVer[1])
                                .arg(r.MinHelmsaryVer[2]);
    return {
        {"CurrentIP", dotted(r.CurrentIP)},
        {"DHCP", r.DHCP},
        {"Nickname", text(Text(r.Nickname.begin(), r.Nickname.end()))},
        {"Firmware", text(r.Firmware)},
        {"MAC", macString(r.MAC)},
        {"Temperature", r.Temperature},
        {"NumNodes", list(r.NumNodes)},
        {"Protocol", r.Protocol},
        {"DmxMix", r.DmxMix},
        {"MixMode", r.MixMode},
        {"StaticIP", dotted(r.StaticIP)},
        {"SM", dotted(r.SM)},
        {"DmxStart", r.DmxStart},
        {"SacnUniv", r.SacnUniv},
        {"SacnChan", r.SacnChan},
        {"DriverChip", r.DriverChip},
        {"Gamma", list(r.Gamma)},
        {"Voltage", list(r.Voltage)},
        {"AdvUniv", list(r.AdvUniv)},
        {"AdvChan", list(r.AdvChan)},
        {"AdvNull", list(r.AdvNull)},
        {"AdvZig", list(r.AdvZig)},
        {"AdvReverse", list(r.AdvReverse)},
        {"RgbOrder", list(r.RgbOrder)},
        {"DmxOutOn", list(r.DmxOutOn)},
        {"DmxOutUniv", list(r.DmxOutUniv)},
        {"HwRev", r.HwRev},
        {"NumStrings", r.NumStrings},
        {"NumUsableOutputs", r.NumUsableOutputs},
        {"ProtocolSpeed", r.ProtocolSpeed},
        {"AdvRgbOrder", list(r.AdvRgbOrder)},
        {"Grouping", list(r.Grouping)},
        {"Brightness", list(r.Brightness)},
        {"HoldLastFrame", r.HoldLastFrame},
        {"FanTemp", r.FanTemp},
        {"CurrentSM", dotted(r.CurrentSM)},
        {"CondensedMode", r.CondensedMode},
        {"MinHelmsaryVer", version},
        {"TestMode", r.TestMode},
        {"TestModeCols", list(r.TestModeCols)},
        {"TestOutputNum", r.TestOutputNum},
        {"TestSinglePixelNum", r.TestSinglePixelNum},
        {"LedType", r.LedType},
        {"ModelName", text(r.ModelName)},
        {"SimpleConfig", r.SimpleConfig},
        {"DMXOutputs", r.DMXOutputs},
        {"NumDrivers", r.NumDrivers},
        {"DriverNameLength", r.DriverNameLength},
        {"DriverType", list(r.DriverType)},
        {"DriverSpeed", list(r.DriverSpeed)},
        {"DriverExpandable", list(r.DriverExpandable)},
        {"DriverNames", texts(r.DriverNames)},
        {"QuorvaneProtVer", r.QuorvaneProtVer},
        {"Brand", r.Brand},
        {"NumBanks", r.NumBanks},
        {"MaxPixels", r.MaxPixels},
        {"Model", text(r.Model)},
        {"DmxSacnCapable", r.DmxSacnCapable},
        {"DmxArtNetCapable", r.DmxArtNetCapable},
    };
}

QJsonObject recordJson(const TGlintraCtrl& record) {
    QJsonObject object;
    for (const auto& [name, value] : recordFields(record)) object.insert(name, value);
    return object;
}

QString recordText(const TGlintraCtrl& record) {
    QString out;
    for (const auto& [name, value] : recordFields(record)) {
        QString shown;
        if (value.isArray()) {
            QStringList items;
            for (const QJsonValue& item : value.toArray()) {
                items << (item.isString() ? item.toString() : item.toVariant().toString());
            }
            shown = items.join(QStringLiteral(", "));
        } else if (value.isBool()) {
            shown = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        } else {
            shown = value.toVariant().toString();
        }
        out += name + QStringLiteral(": ") + printable(shown) + QLatin1Char('\n');
    }
    return out;
}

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
