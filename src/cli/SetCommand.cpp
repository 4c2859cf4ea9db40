// glintra set: change configuration fields of controllers and check that they took them.
#include <QStringList>
#include <algorithm>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "link/ControllerName.h"
#include "link/ops/ConfirmedMessages.h"
#include "model/config/ConfigAssignment.h"
#include "model/config/ConfigFields.h"
#include "model/config/SavedController.h"

namespace glintra::cli {

namespace {

// One controller to configure: what it reported, what it is sent, and the lines saying so.
struct SetTarget {
    // The reply as polled, never changed afterwards.
    TGlintraCtrl found;
    // Starts as a copy of found and receives every assignment; this is what is sent and then
    // checked.
    TGlintraCtrl record;
    // One "  name: before -> after" line per assignment, printed once a message has gone out.
    QStringList changes;
    // The assigned field names in order, repeated if a field is assigned twice; passed to
    // checkPollAddress.
    std::vector<std::string> fields;
};

// Writes every assignment into the controller's record; the usage error when one does not fit.
QString assign(SetTarget& target, const std::vector<std::string>& assignments) {
    for (const std::string& text : assignments) {
        // Parsing against this controller's record means that with several targets the same text
        // is checked once for each controller.
        const config::AssignmentResult parsed = config::parseAssignment(text, target.record);
        if (!parsed.assignment) return QString::fromStdString(parsed.error);
        const config::FieldInfo& field = *parsed.assignment->field;
        // "before" is read after the earlier assignments, so "x=1 x=2" prints x going from its old
        // value to 1, then from 1 to 2.
        const std::string before =
            config::formatValue(field, config::readField(target.record, field));
        // An error here returns with the record already partly changed; runSet then stops without
        // sending anything.
        if (const std::string error = config::applyAssignment(target.record, text);
            !error.empty()) {
            return QString::fromStdString(error);
        }
        const std::string after =
            config::formatValue(field, config::readField(target.record, field));
        target.fields.emplace_back(field.name);
        target.changes << QStringLiteral("  %1: %2 -> %3")
                              .arg(QString::fromLatin1(field.name.data(), field.name.size()),
                                   printable(QString::fromStdString(before)),
                                   printable(QString::fromStdString(after)));
    }
    return {};
}

}  // namespace

// A bad --parallel is reported before any adapter is bound.
ExitCode runSet(Session& session, const Invocation& invocation) {
    if (const auto code = session.readParallel()) return *code;
    // The targets, then the fields: the first word with = starts the fields.
    const auto& words = invocation.arguments;
    const auto firstField = std::find_if(words.begin(), words.end(), [](const std::string& w) {
        return w.find('=') != std::string::npos;
    });
    const std::vector<std::string> names(words.begin(), firstField);
    const std::vector<std::string> assignments(firstField, words.end());
    // Both checks come before open(), so a usage error never binds the port.
    if (names.empty()) return session.usage(QStringLiteral("name a TARGET before FIELD=VALUE"));
    if (assignments.empty()) return session.usage(QStringLiteral("FIELD=VALUE is missing"));

    if (const auto code = session.open()) return *code;
    std::vector<TGlintraCtrl> found;
    // One name goes through resolve and can stop the poll early for a MAC; several share one
    // pollFor, and the first name that matches none or several controllers stops the command.
    if (names.size() == 1) {
        const auto one = session.resolve(QString::fromStdString(names.front()));
        if (!one) return kFailed;
        found.push_back(*one);
    } else {
        std::vector<QString> targets;
        for (const std::string& name : names) targets.push_back(QString::fromStdString(name));
        if (const auto code = session.pollFor(targets)) return *code;
        for (const std::string& name : names) {
            const auto index = session.match(QString::fromStdString(name));
            if (!index) return kFailed;
            // A controller named twice is configured once.
            const TGlintraCtrl& record = session.replies()[*index];
            // Duplicates are caught by MAC, so a controller named once by address and once by
            // nickname is still configured only once.
            if (std::none_of(found.begin(), found.end(),
                             [&](const TGlintraCtrl& f) { return f.MAC == record.MAC; })) {
                found.push_back(record);
            }
        }
    }

    // Every controller and every assignment is checked before anything is sent.
    std::vector<SetTarget> targets;
    for (const TGlintraCtrl& controller : found) {
        // A single controller that cannot be configured stops the whole command before any message
        // is sent.
        if (const std::string problem = config::backupProblem(controller); !problem.empty()) {
            return session.fail(QStringLiteral("%1 cannot be configured: %2")
                                    .arg(nameOf(controller), QString::fromStdString(problem)));
        }
        SetTarget target{controller, controller, {}, {}};
        if (const QString error = assign(target, assignments); !error.isEmpty()) {
            return session.usage(error);
        }
        targets.push_back(std::move(target));
    }

    std::vector<ops::ConfirmedJob> jobs;
    for (const SetTarget& t : targets) {
        jobs.push_back({t.record, ops::checkPollAddress(t.record, t.fields)});
    }
    const ops::ConfirmedMessage message = ops::configurationMessage(
        [&](const TGlintraCtrl& record) { return session.sendConfiguration(record); });
    int failed = 0;
    // The callback gets each target's index into targets; the changes are printed whenever at
    // least one send happened, even if verification then fails.
    ops::sendConfirmed(session.channel(), jobs, message, session.parallel(), session.retryBudget(),
                       [&](std::size_t index, const ops::ConfirmedResult& result) {
                           const SetTarget& target = targets[index];
                           if (result.sends > 0) {
                               session.out() << "Sent to " << nameOf(target.record) << ":\n"
                                             << target.changes.join('\n') << Qt::endl;
                           }
                           if (!result.taken) {
                               session.fail(result.failure);
                               ++failed;
                               return;
                           }
                           session.out() << "Verified: the controller reports every field as sent"
                                         << Qt::endl;
                       });
    // The summary is added only for several targets, since with one target its own failure message
    // already says it all; the exit code is kFailed either way.
    if (failed > 0 && targets.size() > 1) {
        return session.fail(QStringLiteral("%1 of %2 controller(s) not configured")
                                .arg(failed)
                                .arg(targets.size()));
    }
    return failed > 0 ? kFailed : kSuccess;
}

}  // namespace glintra::cli
