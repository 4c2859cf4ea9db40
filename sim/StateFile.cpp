#include "sim/StateFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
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
                        {"error", QString::fromStdString(c.lastTransfer.error)}};
    }
    if (c.firmwareUpdates > 0) {
        o["firmwareReceived"] = QJsonObject{{"size", static_cast<qint64>(c.firmwareSize)},
                                            {"sha256", QString::fromStdString(c.firmwareSha256)}};
    }
    o["firmwareUpdates"] = c.firmwareUpdates;
    return o;
}

QString protocolText(uint8_t protocol) {
    if (protocol == kLightingSacn) return "sACN";
    if (protocol == kLightingArtNet) return "Art-Net";
    return "none";
}

QJsonObject sourceJson(const LightingSource& s, uint8_t highest) {
    QJsonObject o;
    o["drives"] = s.priority == highest;
    if (!s.artNet) {
        o["cid"] = QString::fromStdString(cidText(s.cid));
        o["name"] = QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size()));
        o["priority"] = s.priority;
    }
    o["address"] = QString::fromStdString(addressOf(s.address));
    o["sequence"] = s.sequence;
    o["sequenceErrors"] = static_cast<qint64>(s.sequenceErrors);
    o["frames"] = static_cast<qint64>(s.frames);
    return o;
}

}  // namespace

QJsonObject lightingJson(const ControllerLighting& lighting) {
    const ControllerInput& input = lighting.input;
    QJsonArray outputs;
    for (std::size_t i = 0; i < input.outputs.size(); ++i) {
        const OutputInput& o = input.outputs[i];
        outputs.append(QJsonObject{{"output", o.output},
                                   {"universe", o.startUniverse},
                                   {"channel", o.startChannel},
                                   {"channels", static_cast<qint64>(o.channels)},
                                   {"frames", static_cast<qint64>(lighting.frames[i])},
                                   {"slots", hex(lighting.levels[i])}});
    }
    QJsonArray universes;
    for (const auto& [universe, u] : lighting.universes) {
        QJsonArray sources;
        uint8_t highest = 0;
        for (const auto& s : u.sources) highest = std::max(highest, s.priority);
        for (const auto& s : u.sources) sources.append(sourceJson(s, highest));
        universes.append(QJsonObject{{"universe", universe},
                                     {"conflict", u.conflict()},
                                     {"terminated", static_cast<qint64>(u.terminated)},
                                     {"expired", static_cast<qint64>(u.expired)},
                                     {"sources", sources}});
    }
    return QJsonObject{{"protocol", protocolText(input.protocol)},
                       {"fourColour", input.fourColour},
                       {"layout", input.simple ? "simple" : "per-output"},
                       {"outputs", outputs},
                       {"universes", universes}};
}

QByteArray stateJson(const Fleet& fleet, const LightingReceiver* lighting) {
    QJsonArray list;
    const auto& controllers = fleet.controllers();
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        QJsonObject o = controllerState(controllers[i]);
        if (lighting && i < lighting->controllers().size())
            o["lighting"] = lightingJson(lighting->controllers()[i]);
        list.append(o);
    }
    QJsonObject root{{"controllers", list},
                     {"ignoredDatagrams", static_cast<qint64>(fleet.ignoredDatagrams())}};
    if (lighting) {
        root["lightingDatagrams"] =
            QJsonObject{{"sacn", static_cast<qint64>(lighting->sacnTaken())},
                        {"artNet", static_cast<qint64>(lighting->artNetTaken())},
                        {"ignored", static_cast<qint64>(lighting->ignored())},
                        {"lastIgnored", QString::fromStdString(lighting->lastIgnored())}};
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeStateFile(const QString& path, const Fleet& fleet, const LightingReceiver* lighting) {
    // Written beside the file and renamed over it: readers see the old file or the new one.
    // Not synced to disk: the file only matters while the simulator runs.
    const QString temporary = path + ".new";
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray json = stateJson(fleet, lighting);
    const bool written = file.write(json) == json.size();
    file.close();
    return written && std::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(path).constData()) == 0;
}

}  // namespace glintra::sim
