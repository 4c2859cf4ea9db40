// glintra xlights export and import: the controllers found, to and from an xLights networks
// file.
#include <QStringList>
#include <algorithm>

#include "cli/Commands.h"
#include "cli/RecordFields.h"
#include "cli/SessionRestoreChannel.h"
#include "link/BoundedFile.h"
#include "link/ops/RestoreOperation.h"
#include "link/show/XLightsFile.h"
#include "model/NetworkAddress.h"
#include "rules/fleet/PatchRows.h"
#include "rules/show/XLightsImport.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::cli {

namespace {

QString fromUtf8(const std::string& text) {
    return printable(QString::fromStdString(text));
}

QString xlightsName(const show::ImportEntry& entry) {
    return QStringLiteral("xLights \"%1\" (%2)").arg(fromUtf8(entry.name), fromUtf8(entry.ip));
}

// The found controllers in address order, as discover and patch list them, so two exports of
// one fleet are the same file.
std::vector<TGlintraCtrl> sortedReplies(const Session& session) {
    std::vector<TGlintraCtrl> found = session.replies();
    std::stable_sort(found.begin(), found.end(), [](const TGlintraCtrl& a, const TGlintraCtrl& b) {
        return std::pair(toUint32(a.CurrentIP), a.MAC) < std::pair(toUint32(b.CurrentIP), b.MAC);
    });
    return found;
}

ExitCode runExport(Session& session, const Invocation& invocation) {
    for (const char* importOnly : {"--dry-run", "--yes"}) {
        if (invocation.has(importOnly)) {
            return session.usage(QStringLiteral("%1 is for xlights import").arg(importOnly));
        }
    }
    const auto output = invocation.value("-o");
    if (output && output->empty()) return session.usage(QStringLiteral("-o needs a file name"));
    const auto mergeInto = invocation.value("--merge");
    if (mergeInto && mergeInto->empty()) {
        return session.usage(QStringLiteral("--merge needs the existing networks file"));
    }

    // The file to merge into is read and checked before any controller is asked anything.
    QByteArray existing;
    std::optional<show::XNetworksFile> base;
    if (mergeInto) {
        const QString path = QString::fromStdString(*mergeInto);
        const files::BoundedRead read = files::readBoundedFile(path, show::kMaxNetworksFileBytes);
        if (!read.read()) {
            return session.fail(QStringLiteral("Cannot read %1: %2").arg(path, read.reason));
        }
        show::NetworksReadResult parsed = show::parseNetworks(read.bytes);
        if (!parsed.file) {
            return session.fail(QStringLiteral("Cannot merge into %1: %2").arg(path, parsed.error));
        }
        existing = read.bytes;
        base = std::move(parsed.file);
    }

    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;
    const std::vector<TGlintraCtrl> found = sortedReplies(session);
    const std::vector<fleet::PatchRow> rows = fleet::patchRows(found);
    show::ExportResult exported = show::exportControllers(found, rows);
    if (base) {
        // Names and Ids stay unique against the controllers the merge keeps.
        std::set<std::string> replaced, names;
        std::set<int64_t> ids;
        for (const show::XController& c : exported.controllers) replaced.insert(c.ip);
        for (const show::XController& c : base->controllers) {
            if (replaced.count(c.ip) != 0) continue;
            names.insert(c.name);
            ids.insert(c.id);
        }
        exported = show::exportControllers(found, rows, names, ids);
    }
    for (const std::string& left : exported.leftOut) {
        session.err() << "glintra: left out " << fromUtf8(left) << Qt::endl;
    }
    if (exported.controllers.empty()) return session.fail(QStringLiteral("no controller to export"));

    show::NetworksWriteResult written;
    QString target;
    if (base) {
        target = QString::fromStdString(output ? *output : *mergeInto);
        written = show::mergeNetworksFile(target, QString::fromStdString(*mergeInto), existing,
                                          exported.controllers);
    } else if (output) {
        target = QString::fromStdString(*output);
        written = show::writeNetworksFile(target, exported.controllers);
    } else {
        session.out() << QString::fromStdString(
            show::networksXml(exported.controllers, "glintra"));
        session.out().flush();
        return kSuccess;
    }
    if (!written.written) return session.fail(written.error);
    session.out() << "Exported " << exported.controllers.size() << " controller(s) to " << target
                  << Qt::endl;
    if (!written.backup.isEmpty()) {
        session.out() << "The previous file is kept as " << written.backup << Qt::endl;
    }
    return kSuccess;
}

void printEntry(QTextStream& out, const show::ImportEntry& entry, const Session& session) {
    using State = show::ImportEntry::State;
    const QString who = entry.listed ? describe(session.replies()[*entry.listed]) : QString();
    switch (entry.state) {
        case State::Changes:
            out << "Change " << who << " as " << xlightsName(entry) << ": "
                << entry.plan.changes.size() << " field(s), layout " << fromUtf8(entry.layout)
                << '\n';
            for (const rules::FieldChange& c : entry.plan.changes) {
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
}

ExitCode runImport(Session& session, const Invocation& invocation) {
    for (const char* exportOnly : {"-o", "--merge"}) {
        if (invocation.has(exportOnly)) {
            return session.usage(QStringLiteral("%1 is for xlights export").arg(exportOnly));
        }
    }
    // The whole file is read and checked before any controller is asked anything.
    const QString path = QString::fromStdString(invocation.arguments[1]);
    const show::NetworksReadResult read = show::readNetworksFile(path);
    if (!read.file) return session.fail(read.error + QStringLiteral("; nothing sent"));
    for (const std::string& note : read.file->notes) {
        session.err() << "glintra: note: " << fromUtf8(note) << Qt::endl;
    }

    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;
    const show::ImportPlan plan = show::planImport(*read.file, session.replies());
    if (!plan.refusal.empty()) {
        return session.fail(QStringLiteral("Cannot use %1: %2; nothing sent")
                                .arg(path, fromUtf8(plan.refusal)));
    }

    using State = show::ImportEntry::State;
    std::vector<const rules::RestorePlan*> toSend;
    int notTaken = 0;
    for (const show::ImportEntry& entry : plan.entries) {
        printEntry(session.out(), entry, session);
        if (entry.state == State::Refused || entry.state == State::NotFound) ++notTaken;
        if (entry.state == State::Changes) toSend.push_back(&entry.plan);
    }
    session.out().flush();
    if (invocation.has("--dry-run") || toSend.empty()) {
        if (notTaken) return session.fail(QStringLiteral("%1 xLights controller(s) not taken").arg(notTaken));
        return kSuccess;
    }
    if (!invocation.has("--yes") && session.canAsk() &&
        !session.askYes(QStringLiteral("Send to %1 controller(s)?").arg(toSend.size()))) {
        return session.fail(QStringLiteral("nothing sent"));
    }

    int failed = 0;
    SessionRestoreChannel channel(session);
    ops::sendRestores(toSend, channel, [&](const ops::RestoreResult& result) {
        if (!result.verified) {
            session.fail(result.failure);
            ++failed;
            return;
        }
        session.out() << "Configured and verified " << describe(result.record) << Qt::endl;
    });
    if (failed + notTaken > 0) {
        return session.fail(QStringLiteral("%1 xLights controller(s) not taken").arg(failed + notTaken));
    }
    return kSuccess;
}

}  // namespace

ExitCode runXLights(Session& session, const Invocation& invocation) {
    const std::string& action = invocation.arguments[0];
    if (action == "export") {
        if (invocation.arguments.size() != 1) {
            return session.usage(QStringLiteral("xlights export takes no FILE; name it with -o"));
        }
        return runExport(session, invocation);
    }
    if (action == "import") {
        if (invocation.arguments.size() != 2) {
            return session.usage(QStringLiteral("xlights import needs the networks FILE"));
        }
        return runImport(session, invocation);
    }
    return session.usage(
        QStringLiteral("xlights takes export or import, not \"%1\"").arg(fromUtf8(action)));
}

}  // namespace glintra::cli
