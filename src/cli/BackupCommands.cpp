// glintra backup and restore: controllers' configurations to a file and back.
#include <QStringList>
#include <optional>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "cli/Values.h"
#include "rules/restore/RestoreRules.h"
#include "link/backup/BackupFile.h"
#include "model/SavedController.h"

namespace glintra::cli {

namespace {

QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

QString macOf(const config::SavedController& saved) {
    return macString(saved.identity.mac);
}

// The saved controllers the restore is about: all of the file's, or those --only names.
std::optional<std::vector<const config::SavedController*>> chosenControllers(
    Session& session, const Invocation& invocation, const backup::BackupDocument& document,
    ExitCode& code) {
    std::vector<const config::SavedController*> chosen;
    const auto only = invocation.value("--only");
    if (!only) {
        for (const auto& saved : document.controllers) chosen.push_back(&saved);
        return chosen;
    }
    for (const QString& text : QString::fromStdString(*only).split(QLatin1Char(','))) {
        const auto mac = parseMac(text.trimmed().toStdString());
        if (!mac) {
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
        if (std::find(chosen.begin(), chosen.end(), &*found) == chosen.end()) {
            chosen.push_back(&*found);
        }
    }
    return chosen;
}

struct PlannedRestore {
    const config::SavedController* saved;
    rules::RestorePlan plan;
};

void printPlan(QTextStream& out, const PlannedRestore& p) {
    const QString to = describe(p.plan.record);
    if (p.plan.clone) {
        out << "Clone of " << macOf(*p.saved) << " onto " << to;
    } else {
        out << "Restore " << to;
    }
    if (p.plan.changes.empty()) {
        out << ": nothing changes\n";
    } else {
        out << ": " << p.plan.changes.size() << " field(s) change\n";
        for (const rules::FieldChange& c : p.plan.changes) {
            out << "  " << fromUtf8(c.field) << ": " << fromUtf8(c.from) << " -> " << fromUtf8(c.to)
                << '\n';
        }
    }
    if (!p.plan.keptFields.empty()) {
        QStringList kept;
        for (const std::string& f : p.plan.keptFields) kept << fromUtf8(f);
        out << "  keeps its own " << kept.join(QStringLiteral(", ")) << '\n';
    }
    out.flush();
}

}  // namespace

ExitCode runBackup(Session& session, const Invocation& invocation) {
    const auto path = invocation.value("-o");
    if (!path || path->empty()) return session.usage(QStringLiteral("-o FILE is required"));
    const bool all = invocation.has("--all");
    if (all == !invocation.arguments.empty()) {
        return session.usage(QStringLiteral("name the controllers to back up, or give --all"));
    }
    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;

    std::vector<TGlintraCtrl> records;
    if (all) {
        for (const TGlintraCtrl& record : session.replies()) {
            if (const std::string problem = config::backupProblem(record); !problem.empty()) {
                session.err() << "glintra: left out " << describe(record) << ": "
                              << fromUtf8(problem) << Qt::endl;
                continue;
            }
            records.push_back(record);
        }
        if (records.empty()) return session.fail(QStringLiteral("no controller to back up"));
    } else {
        for (const std::string& target : invocation.arguments) {
            const auto index = session.match(QString::fromStdString(target));
            if (!index) return kFailed;
            const TGlintraCtrl& record = session.replies()[*index];
            if (const std::string problem = config::backupProblem(record); !problem.empty()) {
                return session.fail(QStringLiteral("cannot back up %1: %2")
                                        .arg(describe(record), fromUtf8(problem)));
            }
            const bool twice = std::any_of(records.begin(), records.end(),
                                           [&](const auto& r) { return r.MAC == record.MAC; });
            if (!twice) records.push_back(record);
        }
    }
    const QString file = QString::fromStdString(*path);
    if (const QString error = backup::writeBackupFile(file, backup::makeBackup(records));
        !error.isEmpty()) {
        return session.fail(error);
    }
    session.out() << "Backed up " << records.size() << " controller(s) to " << file << Qt::endl;
    return kSuccess;
}

ExitCode runRestore(Session& session, const Invocation& invocation) {
    const QString file = QString::fromStdString(invocation.arguments[0]);
    const backup::BackupReadResult read = backup::readBackupFile(file);
    if (!read.document) return session.fail(read.error);
    ExitCode code = kSuccess;
    const auto chosen = chosenControllers(session, invocation, *read.document, code);
    if (!chosen) return code;
    const auto to = invocation.value("--to");
    if (to && chosen->size() != 1) {
        return session.usage(QStringLiteral("--to clones one saved controller: the backup holds "
                                            "%1; choose one with --only")
                                 .arg(chosen->size()));
    }
    if (const auto openCode = session.open()) return *openCode;
    if (const auto pollCode = session.pollAll()) return *pollCode;

    rules::RestoreOptions options;
    options.withNetwork = invocation.has("--with-network");
    options.withName = invocation.has("--with-name");
    std::vector<PlannedRestore> planned;
    int failed = 0;
    bool refused = false;
    for (const config::SavedController* saved : *chosen) {
        std::optional<std::size_t> index;
        if (to) {
            index = session.match(QString::fromStdString(*to));
            if (!index) return kFailed;
        } else {
            const auto& replies = session.replies();
            const auto found = std::find_if(replies.begin(), replies.end(), [&](const auto& r) {
                return r.MAC == saved->identity.mac;
            });
            if (found == replies.end()) {
                session.fail(QStringLiteral("%1 (%2) did not answer")
                                 .arg(macOf(*saved),
                                      printable(QString::fromStdU16String(saved->identity.model))));
                ++failed;
                continue;
            }
            index = static_cast<std::size_t>(found - replies.begin());
        }
        rules::RestorePlan plan = rules::planRestore(*saved, session.replies()[*index], options);
        if (!plan.ok()) {
            session.fail(QStringLiteral("refused for %1, saved as %2: %3")
                             .arg(describe(session.replies()[*index]), macOf(*saved),
                                  fromUtf8(plan.refusal)));
            refused = true;
            continue;
        }
        planned.push_back({saved, std::move(plan)});
    }
    if (refused) return session.fail(QStringLiteral("nothing restored"));
    for (const PlannedRestore& p : planned) printPlan(session.out(), p);
    if (invocation.has("--dry-run")) return failed ? kFailed : kSuccess;
    if (!invocation.has("--yes") && session.canAsk() && !planned.empty() &&
        !session.askYes(QStringLiteral("Send to %1 controller(s)?").arg(planned.size()))) {
        return session.fail(QStringLiteral("nothing sent"));
    }

    for (const PlannedRestore& p : planned) {
        if (p.plan.changes.empty()) continue;
        if (const QString error = session.sendConfiguration(p.plan.record); !error.isEmpty()) {
            session.fail(error);
            ++failed;
            continue;
        }
        if (const QString problem = session.verifyTaken(p.plan.record); !problem.isEmpty()) {
            session.fail(problem);
            ++failed;
            continue;
        }
        session.out() << "Restored and verified " << describe(p.plan.record) << Qt::endl;
    }
    if (failed) {
        return session.fail(
            QStringLiteral("%1 of %2 controller(s) failed").arg(failed).arg(chosen->size()));
    }
    return kSuccess;
}

}  // namespace glintra::cli
