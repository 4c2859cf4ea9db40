// glintra firmware: the firmware file prepared as the windows prepare it, and the firmware update,
// from the command line, for one controller or several at a time.
#include <unistd.h>

#include <set>

#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/Progress.h"
#include "cli/Values.h"
#include "link/ControllerName.h"
#include "link/ops/FirmwareBatch.h"
#include "link/ops/FirmwarePreparation.h"

namespace glintra::cli {

namespace {

const QString kIncompatible = QStringLiteral(
    "possible incompatibility between the firmware file and %1: this can happen with the "
    "wrong generation's firmware, for example MkII firmware on a 1st generation device");

// Why the file is not sent, on one line: the preparation's words, then the path and the
// particulars.
ExitCode refuse(Session& session, const ops::PreparedFirmware& firmware) {
    if (firmware.outcome == ops::PreparedFirmware::Outcome::NotFirmware) {
        return session.fail(QStringLiteral("%1 is not a firmware file (its name must end in .hex)")
                                .arg(firmware.path));
    }
    if (firmware.reason.isEmpty()) return session.fail(firmware.problem);
    return session.fail(
        QStringLiteral("%1 %2: %3").arg(firmware.problem, firmware.path, firmware.reason));
}

// Whether the file may go to the targets, all of one model by now: the windows' question for
// a file that looks meant for the other generation is --yes, or the user's answer on a
// terminal.
std::optional<ExitCode> checkGeneration(Session& session, const Invocation& invocation,
                                        const std::vector<TGlintraCtrl>& targets,
                                        const ops::PreparedFirmware& firmware) {
    if (firmware.outcome != ops::PreparedFirmware::Outcome::AskFirst) return std::nullopt;
    const QString who = targets.size() == 1 ? nameOf(targets.front())
                                            : QStringLiteral("the %1 controllers of model %2")
                                                  .arg(targets.size())
                                                  .arg(firmware.model);
    const QString warning = kIncompatible.arg(who);
    if (invocation.has("--yes")) return std::nullopt;
    if (session.canAsk() && session.askYes(warning + QStringLiteral("; send anyway?"))) {
        return std::nullopt;
    }
    return session.fail(warning + QStringLiteral("; nothing sent (--yes sends anyway)"));
}

// The controllers TARGETs name, each once: one search for all of them. A TARGET that names
// no controller, or several, is reported and counted in `unresolved`.
std::optional<std::vector<TGlintraCtrl>> resolveAll(Session& session,
                                                    const std::vector<QString>& names,
                                                    int& unresolved) {
    unresolved = 0;
    if (names.size() == 1) {
        auto record = session.resolve(names.front());
        if (!record) {
            unresolved = 1;
            return std::vector<TGlintraCtrl>{};
        }
        return std::vector<TGlintraCtrl>{*record};
    }
    if (session.pollAll()) return std::nullopt;
    std::vector<TGlintraCtrl> targets;
    std::set<MacAddress> seen;
    for (const QString& name : names) {
        const auto index = session.match(name);
        if (!index) {
            ++unresolved;
            continue;
        }
        const TGlintraCtrl& record = session.replies()[*index];
        if (seen.insert(record.MAC).second) targets.push_back(record);
    }
    return targets;
}

QString failureLine(const ops::FirmwareUpdate::Result& result) {
    if (!result.transferred) return result.entry.message;
    const QString who = nameOf(result.target);
    const QString why = firmware::failureDetail(result.failure);
    switch (result.transfer) {
        case firmware::TransferResult::CannotConnect:
            return QStringLiteral("cannot connect to %1: is it offline, or not in its bootloader? %2")
                .arg(who, why);
        case firmware::TransferResult::Failed:
            return QStringLiteral(
                       "error sending the file to %1: the controller did not take all of it. %2")
                .arg(who, why);
        case firmware::TransferResult::Interrupted:
            return QStringLiteral("the transfer to %1 was interrupted").arg(who);
        case firmware::TransferResult::Sent:
            break;
    }
    return {};
}

}  // namespace

ExitCode runFirmware(Session& session, const Invocation& invocation) {
    // TARGET... FILE.hex: the file comes last.
    const QString path = QString::fromStdString(invocation.arguments.back());
    std::vector<QString> names;
    for (std::size_t i = 0; i + 1 < invocation.arguments.size(); ++i) {
        names.push_back(QString::fromStdString(invocation.arguments[i]));
    }
    int parallel = ops::FirmwareBatch::kDefaultParallel;
    if (const auto text = invocation.value("--parallel")) {
        const auto parsed = parseParallel(*text, ops::FirmwareBatch::kMaxParallel);
        if (!parsed) {
            return session.usage(
                QStringLiteral("--parallel takes 1 to %1").arg(ops::FirmwareBatch::kMaxParallel));
        }
        parallel = *parsed;
    }
    // The file is judged before any controller is touched, even before the search: a wrong
    // name or a damaged file leaves every controller running its firmware.
    const ops::PreparedFirmware file = ops::prepareFirmwareFile(path);
    if (!file.sendable()) return refuse(session, file);

    if (const auto code = session.open()) return *code;
    int unresolved = 0;
    const auto targets = resolveAll(session, names, unresolved);
    if (!targets) return kFailed;
    const bool keepGoing = invocation.has("--keep-going");
    // A TARGET that answers as no controller is a failure like any other: without
    // --keep-going nothing is sent, with it the others are updated.
    if (unresolved > 0 && (!keepGoing || targets->empty())) return kFailed;
    const ops::PreparedFirmware firmware = ops::prepareFirmwareFor(file, *targets);
    if (!firmware.sendable()) return refuse(session, firmware);
    if (const auto code = checkGeneration(session, invocation, *targets, firmware)) return *code;

    InterruptGuard interrupts;
    ops::FirmwareBatch batch(session.channel());
    batch.setParallel(parallel);
    batch.setStopOnFailure(!keepGoing);
    // One controller gets a progress bar (or lines); several get a line per step.
    const bool one = names.size() == 1;
    Progress progress(session.out(), isatty(STDOUT_FILENO));
    QObject::connect(&batch, &ops::FirmwareBatch::statusChanged,
                     [&](std::size_t i, ops::FirmwareBatch::Status status) {
                         const TGlintraCtrl& t = batch.targets()[i];
                         if (status == ops::FirmwareBatch::Status::EnteringBootloader) {
                             session.out()
                                 << "Starting the bootloader of " << nameOf(t) << Qt::endl;
                         }
                     });
    QObject::connect(&batch, &ops::FirmwareBatch::updateFinished,
                     [&](std::size_t, const ops::FirmwareUpdate::Result& result) {
                         if (one) progress.finish();
                         if (result.updated) {
                             session.out()
                                 << "Update sent to " << nameOf(result.target) << Qt::endl;
                         } else {
                             session.fail(failureLine(result));
                         }
                     });
    QObject::connect(
        &batch, &ops::FirmwareBatch::connected, [&](std::size_t, const TGlintraCtrl& target) {
            session.out() << "Connected to " << nameOf(target) << ", sending " << path << Qt::endl;
        });
    QObject::connect(&batch, &ops::FirmwareBatch::progress,
                     [&](std::size_t, qint64 sent, qint64 total) {
                         if (one) progress.update(sent, total);
                     });
    batch.start(*targets, firmware.bytes);
    batch.waitUntilFinished();
    ops::FirmwareBatch::Summary summary = batch.summary();
    summary.failed += unresolved;
    if (!one) session.out() << ops::FirmwareBatch::summaryText(summary) << Qt::endl;
    return batch.hasFailures() || unresolved > 0 ? kFailed : kSuccess;
}

}  // namespace glintra::cli
