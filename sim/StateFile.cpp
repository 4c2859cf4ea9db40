#include "sim/StateFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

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
    o["switchedOff"] = c.switchedOff;
    if (c.hasTransfer) {
        o["lastTransfer"] =
            QJsonObject{{"fileBytes", static_cast<qint64>(c.lastTransfer.fileBytes)},
                        {"complete", c.lastTransfer.complete},
                        {"fileSeconds", c.lastTransfer.fileSeconds},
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
    // Written beside the file and renamed over it: readers see the old file or the new one.
    // Not synced to disk: the file only matters while the simulator runs.
    const QString temporary = path + ".new";
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray json = stateJson(fleet);
    const bool written = file.write(json) == json.size();
    file.close();
    return written && std::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(path).constData()) == 0;
}

}  // namespace glintra::sim
