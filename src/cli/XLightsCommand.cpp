// glintra xlights export and import: the controllers found, to and from an xLights networks
// file (xlights ports is in PortsCommand.cpp).
#include <QStringList>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "cli/SessionRestoreChannel.h"
#include "link/BoundedFile.h"
#include "link/ControllerName.h"
#include "link/ops/RestoreOperation.h"
#include "link/ops/RestorePolicy.h"
#include "link/ops/XLightsOperation.h"
#include "link/show/XLightsFile.h"
#include "rules/show/XLightsImport.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::cli {

namespace {

// Controller and file text goes through printable before it is written to either stream.
QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

// `xLights "Porch" (10.77.0.61)`, or with a host name the address the resolver found for it.
QString xlightsName(const show::ImportEntry& entry) {
    // The address as the entry gives it, with the resolved address added only when the resolver
    // found one.
    QString where = fromUtf8(entry.ip);
    if (!entry.resolved.empty()) {
        where += QStringLiteral(", resolved to ") + fromUtf8(entry.resolved);
    }
    return QStringLiteral("xLights \"%1\" (%2)").arg(fromUtf8(entry.name), where);
}

// Returns an exit code for the first ports-only option given, or nullopt when none is present, so
// callers go on.
std::optional<ExitCode> refusePortsOptions(Session& session, const Invocation& invocation) {
    for (const char* portsOnly : {"--json", "--csv", "--pdf"}) {
        if (invocation.has(portsOnly)) {
            return session.usage(QStringLiteral("%1 is for xlights ports").arg(portsOnly));
        }
    }
    return std::nullopt;
}

// Three outcomes: the XML on stdout when neither -o nor --merge is given, a new file with -o, or
// merging into an existing file with --merge.
ExitCode runExport(Session& session, const Invocation& invocation) {
    for (const char* importOnly : {"--dry-run", "--yes", "--parallel"}) {
        if (invocation.has(importOnly)) {
            return session.usage(QStringLiteral("%1 is for xlights import").arg(importOnly));
        }
    }
    if (const auto code = refusePortsOptions(session, invocation)) return *code;
    const auto output = invocation.value("-o");
    // An empty value, as in -o "", is refused before anything is opened.
    if (output && output->empty()) return session.usage(QStringLiteral("-o needs a file name"));
    const auto mergeInto = invocation.value("--merge");
    if (mergeInto && mergeInto->empty()) {
        return session.usage(QStringLiteral("--merge needs the existing networks file"));
    }
    // The file to merge into must be usable before any controller is asked anything.
    if (mergeInto) {
        const QString path = QString::fromStdString(*mergeInto);
        const BoundedRead read = readBoundedFile(path, show::kMaxNetworksFileBytes);
        // The read is bounded by show::kMaxNetworksFileBytes, so an oversized file fails here with
        // its reason.
        if (!read.read()) {
            return session.fail(QStringLiteral("Cannot read %1: %2").arg(path, read.reason));
        }
        if (const auto parsed = show::parseNetworks(read.bytes); !parsed.file) {
            return session.fail(QStringLiteral("Cannot merge into %1: %2").arg(path, parsed.error));
        }
    }

    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;
    if (!output && !mergeInto) {
        const show::ExportResult exported = ops::xlightsControllers(session.replies());
        // Left-out controllers go to the error stream, so stdout carries only the XML.
        for (const std::string& left : exported.leftOut) {
            session.err() << "glintra: left out " << fromUtf8(left) << Qt::endl;
        }
        if (exported.controllers.empty()) {
            return session.fail(QStringLiteral("no controller to export"));
        }
        session.out() << QString::fromStdString(show::networksXml(exported.controllers, "glintra"));
        session.out().flush();
        return kSuccess;
    }

    // The -o path when given, else the merge file itself; the merge source is passed separately.
    const QString target = QString::fromStdString(output ? *output : *mergeInto);
    const std::optional<QString> merge =
        mergeInto ? std::optional<QString>(QString::fromStdString(*mergeInto)) : std::nullopt;
    const ops::XLightsExportOutcome outcome =
        ops::exportToXLights(session.replies(), target, merge);
    for (const QString& left : outcome.leftOut) {
        session.err() << "glintra: left out " << printable(left) << Qt::endl;
    }
    if (outcome.status != ops::XLightsExportOutcome::Status::Written) {
        return session.fail(outcome.error);
    }
    session.out() << "Exported " << outcome.written << " controller(s) to " << target << Qt::endl;
    // A backup path is reported only when exportToXLights returns one.
    if (!outcome.backup.isEmpty()) {
        session.out() << "The previous file is kept as " << outcome.backup << Qt::endl;
    }
    return kSuccess;
}

void printEntry(QTextStream& out, const show::ImportEntry& entry, const Session& session) {
    using State = show::ImportEntry::State;
    // listed indexes the session's replies; without a matched controller, who is empty and Refused
    // omits " for".
    const QString who = entry.listed ? nameOf(session.replies()[*entry.listed]) : QString();
    switch (entry.state) {
        case State::Changes:
            out << "Change " << who << " as " << xlightsName(entry) << ": "
                << entry.plan.changes.size() << " field(s), layout " << fromUtf8(entry.layout)
                << '\n';
            for (const restore::FieldChange& c : entry.plan.changes) {
                out << "  " << fromUtf8(c.field) << ": " << fromUtf8(c.from) << " -> "
                    << fromUtf8(c.to) << '\n';
            }
            break;
        case State::Unchanged:
            out << "Unchanged " << who << " as " << xlightsName(entry)
                << ": it already has what xLights gives it\n";
            break;
        case State::Refused:
            out << "Refused " << xlightsName(entry);
            if (!who.isEmpty()) out << " for " << who;
            out << ": " << fromUtf8(entry.reason) << '\n';
            break;
        case State::NotFound:
            out << "Not found " << xlightsName(entry) << ": " << fromUtf8(entry.reason) << '\n';
            break;
        case State::LeftAlone:
            out << "Left alone " << xlightsName(entry) << ": " << fromUtf8(entry.reason) << '\n';
            break;
    }
    // Notes follow whatever state the entry has.
    for (const std::string& note : entry.notes) out << "  note: " << fromUtf8(note) << '\n';
}

// Steps run in this order: options, parallelism, the file read and checked, the controllers
// polled, the plan made and printed, confirmation, then sending.
ExitCode runImport(Session& session, const Invocation& invocation) {
    for (const char* exportOnly : {"-o", "--merge"}) {
        if (invocation.has(exportOnly)) {
            return session.usage(QStringLiteral("%1 is for xlights export").arg(exportOnly));
        }
    }
    if (const auto code = refusePortsOptions(session, invocation)) return *code;
    if (const auto code = session.readParallel()) return *code;
    // The whole file is read and checked before any controller is asked anything.
    ops::XLightsImportPreview preview =
        ops::readXLightsImport(QString::fromStdString(invocation.arguments[1]));
    // A file that cannot be read or checked ends the command before the session is opened.
    if (!preview.ok()) return session.fail(preview.error + QStringLiteral("; nothing sent"));
    for (const QString& note : preview.notes) {
        session.err() << "glintra: note: " << printable(note) << Qt::endl;
    }

    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;
    // The plan is written into preview, matching each file entry against the polled replies.
    ops::planXLightsImport(preview, session.replies());

    for (const show::ImportEntry& entry : preview.plan.entries) {
        printEntry(session.out(), entry, session);
    }
    // The flush makes the whole plan visible before the question is asked.
    session.out().flush();
    // Each xLights controller on its own: the refused ones are named above and the others go
    // on.
    const ops::DispositionCounts counts = ops::countDispositions(preview.plan.entries);
    const std::vector<const restore::RestorePlan*> toSend = ops::plansToSend(preview.plan.entries);
    int failed = 0;
    if (!invocation.has("--dry-run") && !toSend.empty()) {
        // --yes, or a session that cannot ask, sends without a question; a "no" sends nothing and
        // fails.
        if (!invocation.has("--yes") && session.canAsk() &&
            !session.askYes(QStringLiteral("Send to %1 controller(s)?").arg(toSend.size()))) {
            return session.fail(QStringLiteral("nothing sent"));
        }
        // failed counts the controllers that did not take their restore.
        failed = sendRestoresReported(session, toSend, QStringLiteral("Configured"));
    }
    if (!ops::everyControllerTaken(counts, failed)) {
        // The message counts refused and failed controllers together, for example 1 refused and 2
        // failed gives "3 xLights controller(s) not taken".
        return session.fail(
            QStringLiteral("%1 xLights controller(s) not taken").arg(counts.refused + failed));
    }
    return kSuccess;
}

}  // namespace

ExitCode runXLights(Session& session, const Invocation& invocation) {
    // arguments[0] is the action. Export takes nothing else, import exactly one path, and ports at
    // least one.
    const std::string& action = invocation.arguments[0];
    if (action == "export") {
        if (invocation.arguments.size() != 1) {
            return session.usage(QStringLiteral("xlights export takes no FILE; name it with -o"));
        }
        return runExport(session, invocation);
    }
    if (action == "import") {
        if (invocation.arguments.size() != 2) {
            return session.usage(QStringLiteral("xlights import needs the SHOW folder or its networks FILE"));
        }
        return runImport(session, invocation);
    }
    if (action == "ports") {
        if (invocation.arguments.size() < 2) {
            return session.usage(QStringLiteral("xlights ports needs the SHOW folder or file"));
        }
        return runXLightsPorts(session, invocation);
    }
    return session.usage(
        QStringLiteral("xlights takes export, import or ports, not \"%1\"").arg(fromUtf8(action)));
}

}  // namespace glintra::cli
