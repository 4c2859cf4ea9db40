// glintra listen: who sends sACN and Art-Net to which universe on the adapter's network, and
// where two sources fight.
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <set>

#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/RecordFields.h"
#include "cli/Values.h"
#include "link/live/LightPlan.h"
#include "link/live/LiveMonitor.h"
#include "link/live/SourceIdentity.h"
#include "model/ControllerRules.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::cli {

namespace {

// Labels a universe for people to read. Any protocol other than sACN is named as an Art-Net port
// address, so the key's protocol is treated here as one of two values.
QString universeText(live::UniverseKey key) {
    return QStringLiteral("%1 %2")
        .arg(key.protocol == kProtocolSacn ? QStringLiteral("sACN universe")
                                           : QStringLiteral("Art-Net port address"))
        .arg(key.universe);
}

// QHostAddress reads the 32-bit number as an IPv4 address in host byte order and gives dotted
// text.
QString addressText(uint32_t address) {
    return QHostAddress(address).toString();
}

// Art-Net sources are shown by address alone, because name, CID and priority are filled only for
// sACN. An sACN source prints as its quoted name, address, then CID and priority in brackets.
QString sourceText(live::UniverseKey key, const live::SourceState& s) {
    if (key.protocol == kProtocolArtNet) return addressText(s.address);
    return QStringLiteral("\"%1\" %2 (CID %3, priority %4)")
        .arg(printable(QString::fromStdString(s.name)), addressText(s.address),
             live::cidText(s.cid))
        .arg(s.priority);
}

// framesPerSecond is rounded to one decimal: 29.97 becomes qRound(299.7) = 300, so 30.0.
// lastSeenMsAgo is measured from the nowMs the caller passes, so every source in one report is
// aged from the same instant.
QJsonObject sourceJson(live::UniverseKey key, const live::SourceState& s, int64_t nowMs) {
    QJsonObject o{{"address", addressText(s.address)},
                  {"framesPerSecond", qRound(s.framesPerSecond * 10) / 10.0},
                  {"frames", static_cast<qint64>(s.frames)},
                  {"sequenceErrors", static_cast<qint64>(s.sequenceErrors)},
                  {"lastSeenMsAgo", static_cast<qint64>(nowMs - s.lastSeenMs)}};
    if (key.protocol == kProtocolSacn) {
        o["name"] = QString::fromStdString(s.name);
        o["cid"] = live::cidText(s.cid);
        o["priority"] = s.priority;
    }
    return o;
}

QString protocolKey(uint8_t protocol) {
    return protocol == kProtocolSacn ? QStringLiteral("sacn") : QStringLiteral("artnet");
}

// Reads the clock once, then dumps every universe with its sources, the conflictsSeen keys, the
// Art-Net nodes, the sACN discovery entries, the multicast group counts and the refused-packet
// count.
QJsonObject reportJson(live::LiveMonitor& monitor) {
    const int64_t now = monitor.nowMs();
    QJsonArray universes;
    for (const live::UniverseState& u : monitor.universes()) {
        QJsonArray sources;
        for (const live::SourceState& s : u.sources) sources.append(sourceJson(u.key, s, now));
        universes.append(QJsonObject{{"protocol", protocolKey(u.key.protocol)},
                                     {"universe", u.key.universe},
                                     {"inPatch", u.inPatch},
                                     {"conflict", u.conflict},
                                     {"silent", u.silent()},
                                     {"unheard", u.unheard()},
                                     {"sources", sources}});
    }
    QJsonArray seen;
    // conflictsSeen is listed apart from each universe's own conflict flag, so a consumer gets
    // both lists.
    for (const live::UniverseKey& key : monitor.conflictsSeen()) {
        seen.append(QJsonObject{{"protocol", protocolKey(key.protocol)}, {"universe", key.universe}});
    }
    QJsonArray nodes;
    for (const live::LiveNode& node : monitor.nodes()) {
        QJsonArray outputs;
        for (uint16_t o : node.outputs) outputs.append(o);
        nodes.append(QJsonObject{{"address", node.address},
                                 {"shortName", node.shortName},
                                 {"longName", node.longName},
                                 {"outputs", outputs}});
    }
    QJsonArray discovery;
    // Each discovery entry pairs a source name (first) with the universes it announces (second),
    // keyed by CID.
    for (const auto& [cid, entry] : monitor.discovered()) {
        QJsonArray list;
        for (uint16_t u : entry.second) list.append(u);
        discovery.append(QJsonObject{{"cid", live::cidText(cid)},
                                     {"name", QString::fromStdString(entry.first)},
                                     {"universes", list}});
    }
    QJsonObject groups{{"wanted", monitor.groupsWanted()}, {"joined", monitor.groupsJoined()}};
    // The problem key is added only when there is a problem, so its mere presence signals a failed
    // join.
    if (!monitor.joinProblem().isEmpty()) groups["problem"] = monitor.joinProblem();
    return {{"universes", universes},
            {"conflictsSeen", seen},
            {"nodes", nodes},
            {"discovery", discovery},
            {"multicastGroups", groups},
            {"refusedPackets", static_cast<qint64>(monitor.packetsRefused())}};
}

// Gives the same view as text: each universe with its state flags and its sources, then the nodes,
// then conflictsSeen. It leaves out discovery, group counts and refused packets, which only the
// JSON carries.
void printReport(QTextStream& out, live::LiveMonitor& monitor) {
    const int64_t now = monitor.nowMs();
    const auto universes = monitor.universes();
    // An empty list prints this line only; the loop below then runs zero times.
    if (universes.empty()) out << "No universe in the patch and nobody sending.\n";
    for (const live::UniverseState& u : universes) {
        QString head = universeText(u.key);
        head += u.inPatch ? QStringLiteral(" (patch)") : QString();
        // The flags stack, so one line can read "sACN universe 1 (patch): nobody sends: no
        // controller found listens".
        if (u.conflict) head += QStringLiteral(": CONFLICT, sources at the same priority fight");
        if (u.silent()) head += QStringLiteral(": nobody sends");
        if (u.unheard()) head += QStringLiteral(": no controller found listens");
        out << head << '\n';
        for (const live::SourceState& s : u.sources) {
            // The age is printed in seconds with one decimal: a gap of 2500 ms shows "2.5".
            out << "  " << sourceText(u.key, s)
                << QStringLiteral(", %1 frames/s, %2 sequence error(s), last seen %3 s ago")
                       .arg(s.framesPerSecond, 0, 'f', 1)
                       .arg(s.sequenceErrors)
                       .arg(static_cast<double>(now - s.lastSeenMs) / 1000.0, 0, 'f', 1)
                << '\n';
        }
    }
    const auto nodes = monitor.nodes();
    if (!nodes.empty()) out << "Art-Net nodes:\n";
    for (const live::LiveNode& node : nodes) {
        QStringList outputs;
        for (uint16_t o : node.outputs) outputs << QString::number(o);
        out << "  " << node.address << " \"" << printable(node.shortName) << "\" \""
            << printable(node.longName) << "\", outputs " << (outputs.isEmpty() ? "none" : outputs.join(", "))
            << '\n';
    }
    if (!monitor.conflictsSeen().empty()) {
        QStringList seen;
        for (const live::UniverseKey& key : monitor.conflictsSeen()) seen << universeText(key);
        out << "Conflicts seen: " << seen.join(", ") << '\n';
    }
    out.flush();
}

}  // namespace

// Parses the options, opens the session and polls the controllers to learn the patch, then starts
// the monitor. It runs the event loop until the timer or something else exits it, prints the
// report and sets the exit code from the conflicts and the join problem.
ExitCode runListen(Session& session, const Invocation& invocation) {
    std::vector<uint16_t> extra;
    if (const auto text = invocation.value("--universe")) {
        // Takes a comma-separated list, each word checked against the E1.31 universe range. The
        // first bad word ends the command with a usage message, so "1,x" adds nothing.
        for (const QString& word : QString::fromStdString(*text).split(QLatin1Char(','))) {
            const auto universe = parseWholeNumber(word.toStdString(), e131::kFirstUniverse,
                                                   e131::kLastUniverse);
            if (!universe) {
                return session.usage(
                    QStringLiteral("--universe takes %1 to %2").arg(e131::kFirstUniverse).arg(e131::kLastUniverse));
            }
            extra.push_back(static_cast<uint16_t>(*universe));
        }
    }
    std::optional<int> seconds;
    if (const auto text = invocation.value("--seconds")) {
        // The run is capped at 86400 s, one day.
        seconds = parseWholeNumber(*text, 1, 86400);
        if (!seconds) return session.usage(QStringLiteral("--seconds takes 1 to 86400"));
    }
    const bool json = invocation.has("--json");
    if (const auto code = session.open()) return *code;
    // pollAll fills session.replies(), which patchUniverses reads to mark which universes are in
    // the patch.
    if (const auto code = session.pollAll()) return *code;
    session.releasePort();

    live::LiveMonitor monitor;
    // The universes from the patch and the --universe extras are both handed to the monitor. A
    // start failure ends the command with the monitor's error text.
    if (!monitor.start(session.adapter(), live::patchUniverses(session.replies()), extra)) {
        return session.fail(monitor.error());
    }
    // A join problem is not fatal here. Listening goes on, and the problem only turns the exit
    // code into kFailed at the end.
    if (!monitor.joinProblem().isEmpty()) session.err() << "glintra: " << monitor.joinProblem() << Qt::endl;

    // As things happen: on stdout, or on stderr when stdout carries the JSON report.
    QTextStream& events = json ? session.err() : session.out();
    // Live events start with "+", "-" or "!", so they stand apart from the final report. The
    // lambdas capture events by reference, which stays valid while exec runs.
    QObject::connect(&monitor, &live::LiveMonitor::sourceAppeared,
                     [&](live::UniverseKey key, const live::SourceState& s) {
                         events << "+ " << universeText(key) << ": " << sourceText(key, s) << Qt::endl;
                     });
    QObject::connect(&monitor, &live::LiveMonitor::sourceGone,
                     [&](live::UniverseKey key, const live::SourceState& s, bool terminated) {
                         events << "- " << universeText(key) << ": " << sourceText(key, s)
                                << (terminated ? " ended its stream" : " fell silent") << Qt::endl;
                     });
    QObject::connect(&monitor, &live::LiveMonitor::conflictStarted, [&](live::UniverseKey key) {
        events << "! " << universeText(key) << ": conflict" << Qt::endl;
    });
    events << "Listening on " << session.adapter().address << " to "
           << monitor.groupsJoined() << " multicast group(s) and Art-Net"
           << (seconds ? QStringLiteral(" for %1 s").arg(*seconds) : QStringLiteral(" (Ctrl+C stops)"))
           << Qt::endl;

    InterruptGuard guard;
    if (seconds) {
        // Without --seconds no timer is set, and exec returns only when something else exits the
        // loop.
        QTimer::singleShot(std::chrono::seconds(*seconds), Qt::PreciseTimer,
                           [] { QCoreApplication::exit(0); });
    }
    // Blocks here; the monitor's signals and the event lines above are delivered inside this loop.
    QCoreApplication::exec();

    // In JSON mode stdout carries only the single JSON document, because the events went to
    // stderr.
    if (json) {
        session.out() << QJsonDocument(reportJson(monitor)).toJson(QJsonDocument::Indented);
        session.out().flush();
    } else {
        printReport(session.out(), monitor);
    }
    // stop comes after the report, so the report reads the state the monitor held when the loop
    // ended.
    monitor.stop();
    // Universes the system would not let it watch are a failure like a conflict: the report
    // says nothing of them.
    return monitor.conflictsSeen().empty() && monitor.joinProblem().isEmpty() ? kSuccess : kFailed;
}

}  // namespace glintra::cli
