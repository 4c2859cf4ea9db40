// glintra firmware: the firmware window's checks and transfer, from the command line.
#include <unistd.h>

#include <QFile>
#include <QHostAddress>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/Progress.h"
#include "cli/RecordFields.h"
#include "link/firmware/FirmwareTransfer.h"
#include "rules/firmware/FirmwareFile.h"
#include "link/ControllerSends.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"
#include "model/NetworkAddress.h"
#include "protocol/Header.h"

namespace glintra::cli {

namespace {

// The controller needs a moment to restart into its bootloader before it takes the file.
constexpr int kBootloaderStartMs = 1000;

const QString kIncompatible = QStringLiteral(
    "possible incompatibility between the firmware file and %1: this can happen with the "
    "wrong generation's firmware, for example MkII firmware on a 1st generation device");

std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()),
            static_cast<std::size_t>(text.size())};
}

// Whether the file may go to this controller: the window's name checks, with --yes (or the
// user's answer on a terminal) for a file that looks meant for the other generation.
std::optional<ExitCode> checkFile(Session& session, const Invocation& invocation,
                                  const TGlintraCtrl& record, const QString& path) {
    const Text model = DeviceTable::cellsFor(record, '.')[DeviceTable::ModelColumn];
    switch (checkFirmwareFile(model, firmwareFileName(view(path)))) {
        case FirmwareFileCheck::NotFirmware:
            return session.fail(
                QStringLiteral("%1 is not a firmware file (its name must end in .hex)").arg(path));
        case FirmwareFileCheck::AskFirst: {
            const QString warning = kIncompatible.arg(describe(record));
            if (invocation.has("--yes")) return std::nullopt;
            if (session.canAsk() && session.askYes(warning + QStringLiteral("; send anyway?"))) {
                return std::nullopt;
            }
            return session.fail(warning + QStringLiteral("; nothing sent (--yes sends anyway)"));
        }
        case FirmwareFileCheck::Send:
            break;
    }
    return std::nullopt;
}

// Puts the controller into its bootloader unless it runs it already, and finds it there by
// its MAC: the file goes only to the controller the command named.
std::optional<TGlintraCtrl> inBootloader(Session& session, const TGlintraCtrl& record) {
    if (isInBootloader(record)) return record;
    const SendOutcome outcome = isLegacy(record) ? sendBootloaderLegacy(session.endpoint(), record)
                                                 : sendBootloader(session.endpoint(), record);
    if (outcome != SendOutcome::Sent) {
        session.fail(
            QStringLiteral("could not ask %1 to start its bootloader").arg(describe(record)));
        return std::nullopt;
    }
    session.out() << "Starting the bootloader of " << describe(record) << Qt::endl;
    pause(kBootloaderStartMs);
    const auto again = session.findAgain(record.MAC);
    if (!again) {
        session.fail(QStringLiteral("%1 did not answer after starting its bootloader")
                         .arg(describe(record)));
        return std::nullopt;
    }
    if (!isInBootloader(*again)) {
        session.fail(QStringLiteral("%1 did not start its bootloader").arg(describe(*again)));
        return std::nullopt;
    }
    return again;
}

ExitCode reportTransfer(Session& session, const FirmwareTransfer& transfer, TransferResult result,
                        const TGlintraCtrl& target, const QString& path) {
    const QString why = failureDetail(transfer.failure());
    switch (result) {
        case TransferResult::Sent:
            session.out() << "Update sent to " << describe(target) << Qt::endl;
            return kSuccess;
        case TransferResult::CannotConnect:
            return session.fail(QStringLiteral("cannot connect to %1: is it offline, or not in "
                                               "its bootloader? %2")
                                    .arg(describe(target), why));
        case TransferResult::CannotReadFile:
            return session.fail(
                QStringLiteral("cannot read %1: %2").arg(path, transfer.fileError()));
        case TransferResult::Failed:
            return session.fail(QStringLiteral("error sending the file to %1: the controller did "
                                               "not take all of it. %2")
                                    .arg(describe(target), why));
        case TransferResult::Interrupted:
            break;
    }
    return session.fail(QStringLiteral("the transfer was interrupted"));
}

}  // namespace

ExitCode runFirmware(Session& session, const Invocation& invocation) {
    const QString path = QString::fromStdString(invocation.arguments[1]);
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return session.fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        }
    }
    if (const auto code = session.open()) return *code;
    const auto record = session.resolve(QString::fromStdString(invocation.arguments[0]));
    if (!record) return kFailed;
    if (const auto code = checkFile(session, invocation, *record, path)) return *code;
    const auto target = inBootloader(session, *record);
    if (!target) return kFailed;

    InterruptGuard interrupts;
    FirmwareTransfer transfer;
    Progress progress(session.out(), isatty(STDOUT_FILENO));
    QObject::connect(&transfer, &FirmwareTransfer::connected, [&] {
        session.out() << "Connected to " << describe(*target) << ", sending " << path << Qt::endl;
    });
    QObject::connect(&transfer, &FirmwareTransfer::progress,
                     [&](qint64 sent, qint64 total) { progress.update(sent, total); });
    const TransferResult result =
        transfer.run(QHostAddress(toUint32(target->CurrentIP)), kPort, path);
    progress.finish();
    return reportTransfer(session, transfer, result, *target, path);
}

}  // namespace glintra::cli
