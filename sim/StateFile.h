#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "sim/Fleet.h"
#include "sim/LightingReceiver.h"

namespace glintra::sim {

// The state file: {"controllers": [...], "ignoredDatagrams": n}. Each controller is its fleet
// entry as it stands now (so the file also reads back as a fleet) plus:
//   "identify":         {"on": bool, "duration": n}
//   "received":         {"config"|"network"|"test"|"identify"|"bootloader": "hex bytes"}
//   "lastRejected":     why the last message addressed to it was not taken ("" if none)
//   "lastTransfer":     {"fileBytes": n, "complete": bool, "error": "..."} once one ended
//   "firmwareReceived": {"size": n, "sha256": "hex"} of the last file kept
//   "firmwareUpdates":  how many transfers were kept
// With the lighting inputs (`lighting` given), each controller also has "lighting" (see
// lightingJson) and the root "lightingDatagrams": {"sacn": n, "artNet": n, "ignored": n,
// "lastIgnored": "why"}.
QByteArray stateJson(const Fleet& fleet, const LightingReceiver* lighting = nullptr);

// What one controller has taken:
//   {"protocol": "sACN"|"Art-Net"|"none", "fourColour": bool, "layout": "simple"|"per-output",
//    "outputs": [{"output": 1, "universe": u, "channel": c, "channels": n, "frames": n,
//                 "slots": "hex of the output's channels, empty before any data"}, ...],
//    "universes": [{"universe": u, "conflict": bool, "terminated": n, "expired": n,
//                   "sources": [{"cid": "8-4-4-4-12", "name": "...", "priority": p,
//                                "address": "a.b.c.d", "sequence": s, "sequenceErrors": n,
//                                "frames": n, "drives": bool}, ...]}, ...]}
// Art-Net sources have no "cid", "name" or "priority" (and all drive). "drives": the source
// holds the universe's highest priority, so its frames reach the outputs.
QJsonObject lightingJson(const ControllerLighting& lighting);

// Replaces the file in one step (written beside it as PATH.new, then renamed), so a reader
// never sees half a file. False when it could not be written.
bool writeStateFile(const QString& path, const Fleet& fleet,
                    const LightingReceiver* lighting = nullptr);

}  // namespace glintra::sim
