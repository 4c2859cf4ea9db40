/*
 * Carries out Back Up and Restore for the main window by handing the work to the backup and
 * restore operations and turning their outcomes into dialogs and a status line. backUp fills a
 * request from the listed controllers and the addresses to keep, and lends the operation a
 * callback that opens the save dialog. restore reads a chosen file, plans each saved controller
 * against the list, lets the user pick in a selection dialog, then sends the picked plans through
 * a channel over the window's link and counts the verified results. The list is fetched through
 * the host each time it is used, never held.
 */
#include "app/BackupRestore.h"

#include <QDate>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <optional>

#include "app/Pause.h"
#include "app/RestoreSelectionDialog.h"
#include "app/WindowRestoreChannel.h"
#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"
#include "link/backup/BackupFile.h"
#include "link/ops/BackupOperation.h"
#include "link/ops/ControllerTimings.h"
#include "link/ops/RestoreOperation.h"
#include "link/ops/RestorePolicy.h"
#include "model/ControllerRules.h"
#include "model/config/SavedController.h"
#include "rules/restore/RestoreRules.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

QString textOf(const Text& text) {
    return QString::fromStdU16String(trimmedText(text));
}

QString macOf(const MacAddress& mac) {
    return QString::fromStdString(macText(mac));
}

// The file dialog of Qt itself rather than the platform's, so that it looks and behaves alike
// everywhere.
QString chooseBackupFile(QWidget* parent, QFileDialog::AcceptMode mode) {
    const bool saving = mode == QFileDialog::AcceptSave;
    QFileDialog dialog(parent, saving ? QStringLiteral("Back Up Controllers")
                                      : QStringLiteral("Restore Controllers"));
    dialog.setObjectName(saving ? QStringLiteral("backupFileDialog")
                                : QStringLiteral("restoreFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setNameFilters(
        {QStringLiteral("Backup files (*.json)"), QStringLiteral("All files (*)")});
    if (saving) {
        dialog.setDefaultSuffix(QStringLiteral("json"));
        // The suggested name carries today's date in ISO form, as controllers-YYYY-MM-DD.json.
        dialog.selectFile(
            QStringLiteral("controllers-%1.json").arg(QDate::currentDate().toString(Qt::ISODate)));
    } else {
        // Opening for a restore accepts only a file that exists.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // An empty string means cancelled; restore returns at once on it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// What the selection dialog shows of one saved controller: its target and the changes, or why
// it cannot be restored.
RestoreCandidate candidateFor(const ops::RestoreTarget& target,
                              const std::vector<TGlintraCtrl>& listed) {
    RestoreCandidate candidate;
    candidate.disposition = ops::dispositionOf(target);
    // Every target is expected to point at its saved controller, whatever its state.
    const config::SavedController& saved = *target.saved;
    const QString savedName =
        QStringLiteral("%1 (%2)").arg(textOf(saved.identity.model), macOf(saved.identity.mac));
    // NotFound and AnsweredTwice return here because only Refused and Planned targets have a
    // listed index to read below.
    switch (target.state) {
        case ops::RestoreTarget::State::NotFound:
            candidate.title = savedName;
            candidate.notPossible =
                QStringLiteral("Not in the device list: search for it, then restore again");
            return candidate;
        case ops::RestoreTarget::State::AnsweredTwice:
            candidate.title = savedName;
            candidate.notPossible =
                QStringLiteral("Cannot be restored: %1")
                    .arg(QString::fromStdString(restore::answeredTwiceText(
                        {saved.identity.mac, target.addresses}, macText(saved.identity.mac))));
            return candidate;
        case ops::RestoreTarget::State::Refused:
        case ops::RestoreTarget::State::Planned:
            break;
    }
    // The index refers to the same list that planRestores was given.
    const TGlintraCtrl& onto = listed[*target.listed];
    candidate.title = nameOf(onto);
    if (target.state == ops::RestoreTarget::State::Refused) {
        candidate.notPossible = QStringLiteral("Cannot be restored: %1")
                                    .arg(QString::fromStdString(target.plan.refusal));
        return candidate;
    }
    for (const restore::FieldChange& c : target.plan.changes) {
        // Each change shows as "field: from → to".
        candidate.changes << QStringLiteral("%1: %2 \u2192 %3")
                                 .arg(QString::fromStdString(c.field),
                                      QString::fromStdString(c.from), QString::fromStdString(c.to));
    }
    return candidate;
}

}  // namespace

void BackupRestore::backUp(const std::vector<Ipv4>& keep) {
    ops::BackupRequest request;
    request.found = host_.listed();
    request.keep = keep;
    request.macText = macOf;
    request.howToKeep = QStringLiteral("Select the row of the one to keep and back up again.");
    // The callback opens the save dialog over the host's window.
    request.choosePath = [this] { return chooseBackupFile(host_.window, QFileDialog::AcceptSave); };
    const ops::BackupOutcome outcome = ops::backUp(request);
    // AnsweredTwice and WriteFailed show the operation's own error text; Cancelled returns without
    // a message.
    switch (outcome.status) {
        case ops::BackupOutcome::Status::AnsweredTwice:
        case ops::BackupOutcome::Status::WriteFailed:
            MessageBoxes::show(host_.window, MessageKind::Error, outcome.error);
            return;
        case ops::BackupOutcome::Status::NothingToBackUp:
            MessageBoxes::show(host_.window, MessageKind::Information,
                               QStringLiteral("There is no listed controller to back up. Search "
                                              "for the controllers first."));
            return;
        case ops::BackupOutcome::Status::Cancelled:
            return;
        case ops::BackupOutcome::Status::Written:
            break;
    }
    // Only the file name is shown, not its folder, for example "Backed up 3 controller(s) to
    // controllers-YYYY-MM-DD.json".
    host_.status(QStringLiteral("Backed up %1 controller(s) to %2")
                     .arg(outcome.written)
                     .arg(QFileInfo(outcome.path).fileName()));
    // Controllers the operation left out are listed after a successful write, one "name: reason"
    // line each.
    if (!outcome.leftOut.empty()) {
        QStringList leftOut;
        for (const restore::LeftOutOfBackup& left : outcome.leftOut) {
            leftOut << QStringLiteral("%1: %2").arg(nameOf(left.record),
                                                    QString::fromStdString(left.reason));
        }
        MessageBoxes::show(
            host_.window, MessageKind::Information,
            QStringLiteral("Left out of the backup:\n%1").arg(leftOut.join(QLatin1Char('\n'))));
    }
}

void BackupRestore::restore() {
    const QString path = chooseBackupFile(host_.window, QFileDialog::AcceptOpen);
    if (path.isEmpty()) return;
    const backup::BackupReadResult read = backup::readBackupFile(path);
    // A file that cannot be read or parsed has no document; read.error says why.
    if (!read.document) {
        MessageBoxes::show(host_.window, MessageKind::Error, read.error);
        return;
    }

    // These point into read.document, which lives to the end of this function and so outlasts
    // targets and plans.
    std::vector<const config::SavedController*> saved;
    for (const config::SavedController& s : read.document->controllers) saved.push_back(&s);
    const std::vector<ops::RestoreTarget> targets = ops::planRestores(saved, host_.listed());
    std::vector<RestoreCandidate> candidates;
    // Candidates keep the order of targets, so the dialog's chosen indices index targets directly.
    for (const ops::RestoreTarget& target : targets) {
        // No dialog runs between planning and here, so host_.listed() still gives the list the
        // targets' listed indices refer to.
        candidates.push_back(candidateFor(target, host_.listed()));
    }
    RestoreSelectionDialog dialog(candidates, host_.window);
    if (dialog.exec() != QDialog::Accepted) return;

    std::vector<const restore::RestorePlan*> plans;
    // The plans point into targets, which stays alive until sendRestores returns.
    for (std::size_t index : dialog.chosen()) plans.push_back(&targets[index].plan);
    // The channel sends over the window's link and can search through the host.
    WindowRestoreChannel channel(*host_.link, host_.search);
    const std::vector<ops::RestoreResult> results =
        ops::sendRestores(plans, channel, dialog.atATime());
    QStringList failures;
    std::size_t verifiedCount = 0;
    // Every result is either counted as verified or adds its failure text to the message.
    for (const ops::RestoreResult& result : results) {
        if (result.verified) {
            ++verifiedCount;
        } else {
            failures << result.failure;
        }
    }

    if (!failures.isEmpty()) {
        // The total is the number chosen, not the number of results: with 2 verified out of 3
        // chosen this reads "Restored and verified 2 of 3 controller(s). Failed:" followed by one
        // line per failure.
        MessageBoxes::show(host_.window, MessageKind::Error,
                           QStringLiteral("Restored and verified %1 of %2 controller(s). "
                                          "Failed:\n%3")
                               .arg(verifiedCount)
                               .arg(dialog.chosen().size())
                               .arg(failures.join(QLatin1Char('\n'))));
        return;
    }
    // The status line is set only when no restore failed.
    host_.status(QStringLiteral("Restored and verified %1 controller(s)").arg(verifiedCount));
}

}  // namespace glintra
