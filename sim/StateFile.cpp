#include "sim/StateFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "sim/FleetJson.h"

namespace glintra::sim {

namespace {

QString hex(const std::vector<uint8_t>& bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex());
}

QJsonObject controllerState(const SimController& c) {
    QJsonObject o = controllerToJson(c);
    o["identify"] = QJsonObject{{"on", c.identifyOn}, {"duration", c.identifyDuration}};
    QJsonObject received;
    for (const auto& [kind, bytes] : c.received)
        received[QString::fromStdString(kind)] = hex(bytes);
    o["received"] = received;
    o["lastRejected"] = QString::fromStdString(c.lastRejected);
    if (c.hasTransfer) {
        o["lastTransfer"] =
            QJsonObject{{"fileBytes", static_cast<qint64>(c.lastTransfer.fileBytes)},
                        {"complete", c.lastTransfer.complete},
                        {"error", QString::fromStdString(c.lastTransfer.error)}};
    }
    if (c.firmwareUpdates > 0) {
        o["firmwareReceived"] = QJsonObject{{"size", static_cast<qint64>(c.firmwareSize)},
                                            {"sha256", QString::fromStdString(c.firmwareSha256)}};
    }
    o["firmwareUpdates"] = c.firmwareUpdates;
    return o;
}

}  // namespace

QByteArray stateJson(const Fleet& fleet) {
    QJsonArray list;
    for (const auto& c : fleet.controllers()) list.append(controllerState(c));
    QJsonObject root{{"controllers", list},
                     {"ignoredDatagrams", static_cast<qint64>(fleet.ignoredDatagrams())}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeStateFile(const QString& path, const Fleet& fleet) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(stateJson(fleet));
    return file.commit();
}

}  // namespace glintra::sim
