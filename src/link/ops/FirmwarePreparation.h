#pragma once

#include <QByteArray>
#include <QString>
#include <span>

#include "model/GlintraCtrl.h"

namespace glintra::ops {

// A firmware file made ready for the controllers it is meant for, or why it is refused: the
// one preparation behind the firmware window, the window for several controllers and
// `glintra firmware`. The checks run in one order everywhere: the file's name, its content
// (read with a bound and checked as Intel HEX), that the controllers are all of one model,
// and the generation the file's name marks against that model. A file that fails any of them
// has no bytes, so a damaged file never reaches a controller.
struct PreparedFirmware {
    enum class Outcome {
        Ready,        // `bytes` may be sent
        AskFirst,     // `bytes` are good, but the name marks the other generation: send them
                      // only when the user says so
        NotFirmware,  // the name does not end in ".hex"
        CannotRead,   // missing, unreadable, or not a regular file (a device, a FIFO...)
        NotIntelHex,  // read, but empty, too large or not well-formed Intel HEX
        MixedModels,  // the controllers are of several models
    };
    Outcome outcome = Outcome::NotFirmware;
    QString path;
    QString fileName;  // what follows the path's last "/" or "\"
    // After Ready and AskFirst: the file's bytes as read and checked, to be sent unchanged.
    QByteArray bytes;
    // The controllers' one model as the device list shows it, once they have been checked.
    QString model;
    // What is wrong, in the words every front end shows, for CannotRead ("Cannot read the
    // firmware file."), NotIntelHex and MixedModels; empty for the other outcomes.
    QString problem;
    // After CannotRead the system's reason, after NotIntelHex the line and the fault ("line 3:
    // the checksum is 1F, the record needs 20"): shown with the path after `problem`.
    QString reason;

    bool sendable() const { return outcome == Outcome::Ready || outcome == Outcome::AskFirst; }
};

// The name of the file at `path`: what follows its last "/" or "\".
QString firmwareFileNameOf(const QString& path);

// The file on its own: its name, then its content. Ready when both pass; nothing is known of
// the controllers yet.
PreparedFirmware prepareFirmwareFile(const QString& path);

// A file that passed prepareFirmwareFile, judged for `targets`: they must all be of one model,
// and the file's name must mark that model's generation (AskFirst when it marks the other).
PreparedFirmware prepareFirmwareFor(PreparedFirmware file, std::span<const TGlintraCtrl> targets);

// Both in one: the file, then the controllers.
PreparedFirmware prepareFirmware(const QString& path, std::span<const TGlintraCtrl> targets);

// The model every target is, as the device list shows it, or why they cannot be updated
// together: the one-model check on its own, for choosing the controllers before any file.
struct FirmwareTargetModel {
    QString model;
    QString refusal;  // empty when they are all of one model
};
FirmwareTargetModel firmwareTargetModel(std::span<const TGlintraCtrl> targets);

}  // namespace glintra::ops
