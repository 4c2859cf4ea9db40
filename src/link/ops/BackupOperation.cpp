/*
 * Runs one backup from start to finish and records in the outcome's status where it stopped. It
 * chooses the candidates, and stops with a listed error when a MAC answers twice. It asks for a
 * path only once there are records to write, then writes the file. An empty text returned by
 * writeBackupFile means the file was written; anything else is the reason it was not.
 */
#include "link/ops/BackupOperation.h"

#include <QStringList>

#include "link/backup/BackupFile.h"

namespace glintra::ops {

BackupOutcome backUp(const BackupRequest& request) {
    BackupOutcome outcome;
    restore::BackupCandidates chosen = restore::chooseBackupCandidates(request.found, request.keep);
    // The left-out controllers are moved into the outcome before any early return, so every status
    // carries them.
    outcome.leftOut = std::move(chosen.leftOut);
    if (!chosen.ok()) {
        QStringList lines;
        // One clause per MAC, each with that front end's MAC text, joined with "; " into the
        // single error sentence followed by howToKeep.
        for (const restore::MacAnsweredTwice& twice : chosen.answeredTwice) {
            const std::string mac = request.macText(twice.mac).toStdString();
            lines << QString::fromStdString(restore::answeredTwiceText(twice, mac));
        }
        outcome.status = BackupOutcome::Status::AnsweredTwice;
        outcome.error = QStringLiteral("Nothing was backed up: a backup holds each controller "
                                       "once, and %1. %2")
                            .arg(lines.join(QStringLiteral("; ")), request.howToKeep);
        return outcome;
    }
    if (chosen.records.empty()) {
        outcome.status = BackupOutcome::Status::NothingToBackUp;
        return outcome;
    }
    // The path is asked for only after the empty check, so nobody is asked for a file that would
    // stay empty.
    outcome.path = request.choosePath();
    if (outcome.path.isEmpty()) {
        outcome.status = BackupOutcome::Status::Cancelled;
        return outcome;
    }
    outcome.error = backup::writeBackupFile(outcome.path, backup::makeBackup(chosen.records));
    if (!outcome.error.isEmpty()) {
        outcome.status = BackupOutcome::Status::WriteFailed;
        return outcome;
    }
    outcome.status = BackupOutcome::Status::Written;
    outcome.written = chosen.records.size();
    return outcome;
}

}  // namespace glintra::ops
