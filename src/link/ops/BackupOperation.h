#pragma once

// Backing up controllers to a file, the one job behind the window's "Back Up…" and
// `glintra backup`: the candidates (restore::chooseBackupCandidates), the stop when a MAC answers
// from several addresses, the file. Each front end only presents the outcome.

#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/restore/BackupCandidates.h"

namespace glintra::ops {

struct BackupOutcome {
    enum class Status {
        Written,          // `written` controllers are in the file at `path`
        AnsweredTwice,    // a MAC answers from several addresses: `error` names them; no file
        NothingToBackUp,  // no controller with a configuration was found; no file
        Cancelled,        // no file was chosen; no file
        WriteFailed,      // `error` says why; the old file, if any, is left whole
    };
    Status status = Status::NothingToBackUp;
    QString error;
    QString path;
    std::size_t written = 0;
    // Controllers left out because they report no configuration, whatever the status.
    std::vector<restore::LeftOutOfBackup> leftOut;
};

struct BackupRequest {
    std::span<const TGlintraCtrl> found;  // the controllers to back up
    std::span<const Ipv4> keep;           // where a MAC answers from several addresses: these
    // How a MAC address is written in this front end's messages.
    std::function<QString(const MacAddress&)> macText;
    // The sentence after the list of MACs answering twice: how to name the one to keep.
    QString howToKeep;
    // Asked for the file only once there is something to write; empty: cancelled.
    std::function<QString()> choosePath;
};

BackupOutcome backUp(const BackupRequest& request);

}  // namespace glintra::ops
