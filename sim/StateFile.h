#pragma once

#include <QByteArray>
#include <QString>

#include "sim/Fleet.h"

namespace glintra::sim {

// The state file: {"controllers": [...], "ignoredDatagrams": n}. Each controller is its fleet
// entry as it stands now (so the file also reads back as a fleet) plus:
//   "identify":         {"on": bool, "duration": n}
//   "received":         {"config"|"network"|"test"|"identify"|"bootloader": "hex bytes"}
//   "lastRejected":     why the last message addressed to it was not taken ("" if none)
//   "lastTransfer":     {"fileBytes": n, "complete": bool, "error": "...", "fileSeconds": s}
//                       once one ended; fileSeconds from the file's first byte to the end
//   "firmwareReceived": {"size": n, "sha256": "hex"} of the last file kept
//   "firmwareUpdates":  how many transfers were kept
QByteArray stateJson(const Fleet& fleet);

// Replaces the file in one step (written beside it as PATH.new, then renamed), so a reader
// never sees half a file. False when it could not be written.
bool writeStateFile(const QString& path, const Fleet& fleet);

}  // namespace glintra::sim
