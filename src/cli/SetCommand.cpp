// glintra set: change configuration fields of one controller and check that it took them.
#include <QStringList>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "link/ControllerName.h"
#include "model/config/ConfigAssignment.h"
#include "model/config/ConfigFields.h"
#include "model/config/SavedController.h"

namespace glintra::cli {

ExitCode runSet(Session& session, const Invocation& invocation) {
    if (const auto code = session.open()) return *code;
    const auto found = session.resolve(QString::fromStdString(invocation.arguments[0]));
    if (!found) return kFailed;
    if (const std::string problem = config::backupProblem(*found); !problem.empty()) {
        return session.fail(QStringLiteral("%1 cannot be configured: %2")
                                .arg(nameOf(*found), QString::fromStdString(problem)));
    }

    // Every assignment is checked against the controller before anything is sent.
    TGlintraCtrl record = *found;
    QStringList changes;
    for (std::size_t i = 1; i < invocation.arguments.size(); ++i) {
        const std::string& text = invocation.arguments[i];
        const config::AssignmentResult parsed = config::parseAssignment(text, record);
        if (!parsed.assignment) return session.usage(QString::fromStdString(parsed.error));
        const config::FieldInfo& field = *parsed.assignment->field;
        const std::string before = config::formatValue(field, config::readField(record, field));
        if (const std::string error = config::applyAssignment(record, text); !error.empty()) {
            return session.usage(QString::fromStdString(error));
        }
        const std::string after = config::formatValue(field, config::readField(record, field));
        changes << QStringLiteral("  %1: %2 -> %3")
                       .arg(QString::fromLatin1(field.name.data(), field.name.size()),
                            printable(QString::fromStdString(before)),
                            printable(QString::fromStdString(after)));
    }

    if (const QString error = session.sendConfiguration(record); !error.isEmpty()) {
        return session.fail(error);
    }
    session.out() << "Sent to " << nameOf(record) << ":\n" << changes.join('\n') << Qt::endl;
    if (const QString problem = session.verifyTaken(record); !problem.isEmpty()) {
        return session.fail(problem);
    }
    session.out() << "Verified: the controller reports every field as sent" << Qt::endl;
    return kSuccess;
}

}  // namespace glintra::cli
