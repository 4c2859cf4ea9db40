// Back Up… and Restore… in the main window: the listed controllers' configurations to a backup
// file, and a backup file's configurations back onto the controllers it was taken from, each
// checked against the controller's next reply.
#include <QDate>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <optional>

#include "app/Pause.h"
#include "app/RestoreSelectionDialog.h"
#include "app/TForm1.h"
#include "rules/restore/RestoreRules.h"
#include "link/ControllerLink.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"
#include "link/backup/BackupFile.h"
#include "model/ControllerRules.h"
#include "model/SavedController.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// The controller needs a moment to take its new settings before it answers a poll with them.
constexpr int kSettleBeforeSearchMs = 200;

QString textOf(const Text& text) {
    return QString::fromStdU16String(trimmedText(text));
}

QString macOf(const MacAddress& mac) {
    return QString::fromStdString(macText(mac));
}

QString nameOf(const TGlintraCtrl& record) {
    const DeviceTable::Cells cells = DeviceTable::cellsFor(record, '.');
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromStdU16String(cells[DeviceTable::ModelColumn]),
             QString::fromStdU16String(cells[DeviceTable::NicknameColumn]), macOf(record.MAC));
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
        dialog.selectFile(
            QStringLiteral("controllers-%1.json").arg(QDate::currentDate().toString(Qt::ISODate)));
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

// One controller of the backup: what the dialog shows and, when it can be restored, the plan.
struct RestoreEntry {
    RestoreCandidate candidate;
    std::optional<rules::RestorePlan> plan;
};

RestoreEntry entryFor(const config::SavedController& saved,
                      const std::vector<TGlintraCtrl>& listed) {
    RestoreEntry entry;
    const auto target = std::find_if(listed.begin(), listed.end(), [&](const TGlintraCtrl& r) {
        return r.MAC == saved.identity.mac;
    });
    const QString savedName =
        QStringLiteral("%1 (%2)").arg(textOf(saved.identity.model), macOf(saved.identity.mac));
    if (target == listed.end()) {
        entry.candidate.title = savedName;
        entry.candidate.notPossible =
            QStringLiteral("Not in the device list: search for it, then restore again");
        return entry;
    }
    entry.candidate.title =
        QStringLiteral("%1 at %2")
            .arg(nameOf(*target), QString::fromStdString(addressText(target->CurrentIP)));
    rules::RestorePlan plan = rules::planRestore(saved, *target);
    if (!plan.ok()) {
        entry.candidate.notPossible =
            QStringLiteral("Cannot be restored: %1").arg(QString::fromStdString(plan.refusal));
        return entry;
    }
    for (const rules::FieldChange& c : plan.changes) {
        entry.candidate.changes << QStringLiteral("%1: %2 \u2192 %3")
                                       .arg(QString::fromStdString(c.field),
                                            QString::fromStdString(c.from),
                                            QString::fromStdString(c.to));
    }
    entry.plan = std::move(plan);
    return entry;
}

}  // namespace

void TForm1::btnBackupClick() {
    std::vector<TGlintraCtrl> records;
    QStringList leftOut;
    for (const TGlintraCtrl& record : PControllers()) {
        if (const std::string problem = config::backupProblem(record); !problem.empty()) {
            leftOut << QStringLiteral("%1: %2").arg(nameOf(record),
                                                    QString::fromStdString(problem));
            continue;
        }
        const bool twice = std::any_of(records.begin(), records.end(),
                                       [&](const TGlintraCtrl& r) { return r.MAC == record.MAC; });
        if (!twice) records.push_back(record);
    }
    if (records.empty()) {
        MessageBoxes::show(this, MessageKind::Information,
                           QStringLiteral("There is no listed controller to back up. Search for "
                                          "the controllers first."));
        return;
    }
    const QString path = chooseBackupFile(this, QFileDialog::AcceptSave);
    if (path.isEmpty()) return;
    if (const QString error = backup::writeBackupFile(path, backup::makeBackup(records));
        !error.isEmpty()) {
        MessageBoxes::show(this, MessageKind::Error, error);
        return;
    }
    showStatus(QStringLiteral("Backed up %1 controller(s) to %2")
                   .arg(records.size())
                   .arg(QFileInfo(path).fileName()));
    if (!leftOut.isEmpty()) {
        MessageBoxes::show(
            this, MessageKind::Information,
            QStringLiteral("Left out of the backup:\n%1").arg(leftOut.join(QLatin1Char('\n'))));
    }
}

void TForm1::btnRestoreClick() {
    const QString path = chooseBackupFile(this, QFileDialog::AcceptOpen);
    if (path.isEmpty()) return;
    const backup::BackupReadResult read = backup::readBackupFile(path);
    if (!read.document) {
        MessageBoxes::show(this, MessageKind::Error, read.error);
        return;
    }

    std::vector<RestoreEntry> entries;
    std::vector<RestoreCandidate> candidates;
    for (const config::SavedController& saved : read.document->controllers) {
        entries.push_back(entryFor(saved, PControllers()));
        candidates.push_back(entries.back().candidate);
    }
    RestoreSelectionDialog dialog(candidates, this);
    if (dialog.exec() != QDialog::Accepted) return;

    // Every chosen controller is sent its settings, then one search brings the replies that
    // the check compares.
    QStringList failures;
    std::size_t verifiedCount = 0;
    std::map<MacAddress, QString> awaited;
    for (std::size_t index : dialog.chosen()) {
        const TGlintraCtrl& record = entries[index].plan->record;
        const SendOutcome outcome = isLegacy(record) ? sendConfigLegacy(link_->endpoint(), record)
                                                     : sendConfig(link_->endpoint(), record);
        if (outcome != SendOutcome::Sent) {
            failures << QStringLiteral("%1: the settings could not be sent").arg(nameOf(record));
            continue;
        }
        awaited[record.MAC] = nameOf(record);
        link_->verifier().expect(record);
    }
    if (!awaited.empty()) {
        QEventLoop loop;
        const auto done = [&](const TGlintraCtrl& s, const QString& failure) {
            const auto it = awaited.find(s.MAC);
            if (it == awaited.end()) return;
            if (failure.isEmpty()) {
                ++verifiedCount;
            } else {
                failures << QStringLiteral("%1: %2").arg(it->second, failure);
            }
            awaited.erase(it);
            if (awaited.empty()) loop.quit();
        };
        WriteVerifier& verifier = link_->verifier();
        const auto c1 = connect(&verifier, &WriteVerifier::verified, &loop,
                                [&](const TGlintraCtrl& s) { done(s, {}); });
        const auto c2 = connect(
            &verifier, &WriteVerifier::disagreed, &loop,
            [&](const TGlintraCtrl& s, const std::vector<config::FieldDifference>& differences) {
                done(s, QStringLiteral("did not take %1").arg(differencesText(differences)));
            });
        const auto c3 =
            connect(&verifier, &WriteVerifier::unanswered, &loop, [&](const TGlintraCtrl& s) {
                done(s, QStringLiteral("did not answer after the restore"));
            });
        pauseWithoutFreezing(kSettleBeforeSearchMs);
        SearchDevices(true);
        // The check's own time limit ends the wait for a controller that stays silent.
        if (!awaited.empty()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        disconnect(c1);
        disconnect(c2);
        disconnect(c3);
    }

    if (!failures.isEmpty()) {
        MessageBoxes::show(this, MessageKind::Error,
                           QStringLiteral("Restored and verified %1 of %2 controller(s). "
                                          "Failed:\n%3")
                               .arg(verifiedCount)
                               .arg(dialog.chosen().size())
                               .arg(failures.join(QLatin1Char('\n'))));
        return;
    }
    showStatus(QStringLiteral("Restored and verified %1 controller(s)").arg(verifiedCount));
}

}  // namespace glintra
