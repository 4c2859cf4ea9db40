/*
 * Turns the service's controller statuses and events into the compact JSON bodies of the API.
 * controllersJson builds one QJsonObject per controller from its identity, its health findings and
 * its readings. eventsJson splices the strings that eventJson has already made into an array by
 * hand.
 */
#include "watch/http/ApiJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "model/ControllerRules.h"
#include "rules/fleet/ControllerName.h"
#include "rules/fleet/HealthRules.h"
#include "rules/fleet/TextUtf8.h"

namespace glintra::watch {

namespace {

// Treats the std::string as UTF-8, which fromStdString decodes.
QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QJsonObject controllerJson(const ControllerStatus& c) {
    const fleet::ControllerIdentity who = fleet::identityOf(c.record);
    QJsonArray health;
    for (const fleet::HealthFinding& f : c.health) {
        health.append(text(fleet::severityName(f.severity) + ": " + f.text));
    }
    // Readings belong to the last reply: a missing controller's are out of date, a bootloader
    // reports none.
    const bool readings = !c.missing && !isInBootloader(c.record);
    // Stays null when there are no current readings or temperatureCelsius gives no value, so
    // clients see null rather than a stale number.
    QJsonValue temperature = QJsonValue::Null;
    QJsonArray voltages;
    if (readings) {
        if (const auto celsius = temperatureCelsius(c.record.Temperature)) temperature = *celsius;
        for (const int bank : fleet::reportedBanks(c.record)) {
            // Voltages are stored in tenths of a volt, so 123 becomes 12.3; only the banks that
            // reportedBanks lists are included, indexed by bank number.
            voltages.append(c.record.Voltage[static_cast<std::size_t>(bank)] / 10.0);
        }
    }
    // lastSeen is written for missing controllers too, where it tells when they last answered.
    return QJsonObject{
        {"mac", text(c.mac)},
        {"ip", text(who.address)},
        {"nickname", text(who.nickname)},
        {"model", text(who.model)},
        {"firmware", text(fleet::utf8Of(trimmedText(c.record.Firmware)))},
        {"status", c.missing ? "missing" : "found"},
        {"health", health},
        {"worst", text(fleet::severityName(fleet::worstOf(c.health)))},
        {"temperature", temperature},
        {"voltages", voltages},
        {"lastSeen", text(isoTime(c.lastSeenMs))},
    };
}

}  // namespace

QByteArray controllersJson(const std::vector<ControllerStatus>& controllers) {
    QJsonArray array;
    for (const ControllerStatus& c : controllers) array.append(controllerJson(c));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray eventsJson(const std::vector<WatchEvent>& events) {
    // The events arrive already serialised, so they are joined as bytes. A size above 1 means an
    // element follows the "[", so commas go only between elements, and an empty list gives "[]".
    QByteArray out = "[";
    for (const WatchEvent& event : events) {
        if (out.size() > 1) out += ',';
        out += QByteArray::fromStdString(eventJson(event));
    }
    return out + ']';
}

QByteArray errorJson(const QString& message) {
    // QJsonDocument escapes the message, so any text makes valid JSON.
    return QJsonDocument(QJsonObject{{"error", message}}).toJson(QJsonDocument::Compact);
}

}  // namespace glintra::watch
