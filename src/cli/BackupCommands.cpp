// glintra backup and restore: controllers' configurations to a file and back.
#include <QStringList>
#include <optional>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "cli/SessionRestoreChannel.h"
#include "cli/Values.h"
#include "link/ControllerName.h"
#include "link/backup/BackupFile.h"
#include "link/ops/BackupOperation.h"
#include "link/ops/RestoreOperation.h"
#include "link/ops/RestorePolicy.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"
#include "model/config/SavedController.h"
#include "rules/restore/RestoreRules.h"

namespace glintra::cli {

namespace {

// Converts a std::string to QString and passes it through printable; used for every field name,
// value and reason printed here.
QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

// The saved controller's MAC as macString formats it, for messages.
QString macOf(const config::SavedController& saved) {
    return macString(saved.identity.mac);
}

// The saved controllers the restore is about: all of the file's, or those --only names.
std::optional<std::vector<const config::SavedController*>> chosenControllers(
    Session& session, const Invocation& invocation, const backup::BackupDocument& document,
    ExitCode& code) {
    // Returns nullopt after setting code when --only holds a word that is not a MAC or a MAC the
    // file does not hold. The pointers point into document, which must outlive the result.
    std::vector<const config::SavedController*> chosen;
    const auto only = invocation.value("--only");
    // Without --only, every saved controller in file order.
    if (!only) {
        for (const auto& saved : document.controllers) chosen.push_back(&saved);
        return chosen;
    }
    // The --only values arrive joined by commas, so each piece is one MAC; pieces are trimmed, so
    // spaces around them are allowed.
    for (const QString& text : QString::fromStdString(*only).split(QLatin1Char(','))) {
        const auto mac = parseMac(text.trimmed().toStdString());
        if (!mac) {
            // A malformed MAC is a usage error; a well-formed one missing from the file is a
            // failure.
            code =
                session.usage(QStringLiteral("--only takes MAC addresses, not \"%1\"").arg(text));
            return std::nullopt;
        }
        const auto found = std::find_if(document.controllers.begin(), document.controllers.end(),
                                        [&](const auto& s) { return s.identity.mac == *mac; });
        if (found == document.controllers.end()) {
            code = session.fail(QStringLiteral("the backup holds no controller %1").arg(text));
            return std::nullopt;
        }
        // A MAC named twice is kept once, compared by pointer; the result follows the order in
        // which --only names them.
        if (std::find(chosen.begin(), chosen.end(), &*found) == chosen.end()) {
            chosen.push_back(&*found);
        }
    }
    return chosen;
}

// Prints e.g. "Restore NAME: 2 field(s) change" or "Clone of MAC onto NAME: nothing changes", then
// one "  field: from -> to" line per change, then the fields the target keeps of its own.
void printPlan(QTextStream& out, const config::SavedController& saved,
               const restore::RestorePlan& plan) {
    const QString to = nameOf(plan.record);
    if (plan.clone) {
        out << "Clone of " << macOf(saved) << " onto " << to;
    } else {
        out << "Restore " << to;
    }
    if (plan.changes.empty()) {
        out << ": nothing changes\n";
    } else {
        out << ": " << plan.changes.size() << " field(s) change\n";
        for (const restore::FieldChange& c : plan.changes) {
            out << "  " << fromUtf8(c.field) << ": " << fromUtf8(c.from) << " -> " << fromUtf8(c.to)
                << '\n';
        }
    }
    if (!plan.keptFields.empty()) {
        QStringList kept;
        for (const std::string& f : plan.keptFields) kept << fromUtf8(f);
        out << "  keeps its own " << kept.join(QStringLiteral(", ")) << '\n';
    }
    // Flushed so each plan is visible before runRestore asks for confirmation or sends.
    out.flush();
}

}  // namespace

// The options are checked before the network is opened: -o is required, and exactly one of --all
// or named targets must be given.
ExitCode runBackup(Session& session, const Invocation& invocation) {
    const auto path = invocation.value("-o");
    if (!path || path->empty()) return session.usage(QStringLiteral("-o FILE is required"));
    const bool all = invocation.has("--all");
    // True both when --all comes with targets and when neither is given, since all then equals
    // !empty().
    if (all == !invocation.arguments.empty()) {
        return session.usage(QStringLiteral("name the controllers to back up, or give --all"));
    }
    std::vector<Ipv4> keep;
    // Here --only holds comma-joined IPv4 addresses, unlike restore's MACs.
    if (const auto only = invocation.value("--only")) {
        for (const QString& text : QString::fromStdString(*only).split(QLatin1Char(','))) {
            const auto address = parseIpv4(text.trimmed().toStdString());
            if (!address) {
                return session.usage(
                    QStringLiteral("--only takes IPv4 addresses, not \"%1\"").arg(text));
            }
            keep.push_back(*address);
        }
    }
    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;

    std::vector<TGlintraCtrl> found;
    // --all takes every reply as it is; named targets are each matched and checked with
    // backupProblem, so one unmatched or unfit target ends the command before anything is written.
    if (all) {
        found = session.replies();
    } else {
        for (const std::string& target : invocation.arguments) {
            const auto index = session.match(QString::fromStdString(target));
            // An unmatched target returns kFailed with no message written here.
            if (!index) return kFailed;
            const TGlintraCtrl& record = session.replies()[*index];
            if (const std::string problem = config::backupProblem(record); !problem.empty()) {
                return session.fail(
                    QStringLiteral("cannot back up %1: %2").arg(nameOf(record), fromUtf8(problem)));
            }
            found.push_back(record);
        }
    }
    // Each --only address must be the current address of one of the controllers being backed up,
    // or the command fails before the file is written.
    for (const Ipv4& address : keep) {
        const bool answered = std::any_of(found.begin(), found.end(),
                                          [&](const auto& r) { return r.CurrentIP == address; });
        if (!answered) {
            return session.fail(
                QStringLiteral("--only %1: no controller of the backup answered from there")
                    .arg(QString::fromStdString(addressText(address))));
        }
    }

    const QString file = QString::fromStdString(*path);
    ops::BackupRequest request;
    request.found = found;
    request.keep = keep;
    request.macText = macString;
    request.howToKeep = QStringLiteral("Name the address to keep with --only ADDRESS.");
    // The lambda captures file by reference; file stays alive for the whole backUp call.
    request.choosePath = [&file] { return file; };
    const ops::BackupOutcome outcome = ops::backUp(request);
    // Controllers backUp left out are named on stderr whatever the outcome.
    for (const restore::LeftOutOfBackup& left : outcome.leftOut) {
        session.err() << "glintra: left out " << nameOf(left.record) << ": "
                      << fromUtf8(left.reason) << Qt::endl;
    }
    // Cancelled and nothing-to-back-up share one message; a MAC answering twice and a failed write
    // both report the outcome's own error below.
    switch (outcome.status) {
        case ops::BackupOutcome::Status::Written:
            session.out() << "Backed up " << outcome.written << " controller(s) to " << file
                          << Qt::endl;
            return kSuccess;
        case ops::BackupOutcome::Status::NothingToBackUp:
        case ops::BackupOutcome::Status::Cancelled:
            return session.fail(QStringLiteral("no controller to back up"));
        case ops::BackupOutcome::Status::AnsweredTwice:
        case ops::BackupOutcome::Status::WriteFailed:
            break;
    }
    return session.fail(outcome.error);
}

ExitCode runRestore(Session& session, const Invocation& invocation) {
    // --parallel is checked before the file is read or the network opened.
    if (const auto code = session.readParallel()) return *code;
    const QString file = QString::fromStdString(invocation.arguments[0]);
    const backup::BackupReadResult read = backup::readBackupFile(file);
    // An unreadable or invalid file ends the command before any controller is polled.
    if (!read.document) return session.fail(read.error);
    ExitCode code = kSuccess;
    const auto chosen = chosenControllers(session, invocation, *read.document, code);
    if (!chosen) return code;
    const auto to = invocation.value("--to");
    // --to copies one saved controller onto another, so the chosen set must be exactly one; e.g. a
    // file of three needs --only with one MAC.
    if (to && chosen->size() != 1) {
        return session.usage(QStringLiteral("--to clones one saved controller: the backup holds "
                                            "%1; choose one with --only")
                                 .arg(chosen->size()));
    }
    if (const auto openCode = session.open()) return *openCode;
    if (const auto pollCode = session.pollAll()) return *pollCode;
    // Index into session.replies() of the clone's target; empty for a restore by MAC.
    std::optional<std::size_t> cloneOnto;
    if (to) {
        cloneOnto = session.match(QString::fromStdString(*to));
        if (!cloneOnto) return kFailed;
    }

    restore::RestoreOptions options;
    options.withNetwork = invocation.has("--with-network");
    options.withName = invocation.has("--with-name");
    const std::vector<ops::RestoreTarget> targets =
        ops::planRestores(*chosen, session.replies(), options, cloneOnto);
    // Each controller on its own: one that cannot be restored is named with the reason and
    // the others go on.
    for (const ops::RestoreTarget& target : targets) {
        const config::SavedController& saved = *target.saved;
        // Refused dereferences target.listed, the reply the refused plan was made for.
        switch (target.state) {
            case ops::RestoreTarget::State::NotFound:
                session.fail(QStringLiteral("%1 (%2) did not answer")
                                 .arg(macOf(saved),
                                      printable(QString::fromStdU16String(saved.identity.model))));
                break;
            case ops::RestoreTarget::State::AnsweredTwice:
                session.fail(
                    QStringLiteral("%1; name the one to restore onto with --only %2 --to ADDRESS")
                        .arg(fromUtf8(
                                 restore::answeredTwiceText({saved.identity.mac, target.addresses},
                                                            macOf(saved).toStdString())),
                             macOf(saved)));
                break;
            case ops::RestoreTarget::State::Refused:
                session.fail(QStringLiteral("refused for %1, saved as %2: %3")
                                 .arg(nameOf(session.replies()[*target.listed]), macOf(saved),
                                      fromUtf8(target.plan.refusal)));
                break;
            case ops::RestoreTarget::State::Planned:
                printPlan(session.out(), saved, target.plan);
                break;
        }
    }
    const ops::DispositionCounts counts = ops::countDispositions(targets);
    const std::vector<const restore::RestorePlan*> toSend = ops::plansToSend(targets);
    // A dry run stops once the plans are printed; it passes zero send failures, so its result
    // rests only on the dispositions counted above.
    if (invocation.has("--dry-run")) {
        return ops::everyControllerTaken(counts, 0) ? kSuccess : kFailed;
    }
    // Asks only when --yes is absent, the session can ask and something is to be sent; a declined
    // answer sends nothing and fails.
    if (!invocation.has("--yes") && session.canAsk() && !toSend.empty() &&
        !session.askYes(QStringLiteral("Send to %1 controller(s)?").arg(toSend.size()))) {
        return session.fail(QStringLiteral("nothing sent"));
    }
    // The count of restores that did not take, added to the refusals in the check below.
    const int failed = sendRestoresReported(session, toSend, QStringLiteral("Restored"));
    if (!ops::everyControllerTaken(counts, failed)) {
        // Refused plans plus failed sends, out of all chosen controllers; e.g. 1 refused and 1
        // failed of 4 gives "2 of 4 controller(s) failed".
        return session.fail(QStringLiteral("%1 of %2 controller(s) failed")
                                .arg(counts.refused + failed)
                                .arg(chosen->size()));
    }
    return kSuccess;
}

}  // namespace glintra::cli
