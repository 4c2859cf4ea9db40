// glintra light: a light pattern over sACN or Art-Net to the universes of one or more
// controllers, sent as a show computer sends it, until --seconds run out or Ctrl+C.
#include "link/live/LightPlan.h"

#include <QCoreApplication>
#include <QTimer>
#include <map>
#include <set>

#include "cli/Commands.h"
#include "cli/Interrupts.h"
#include "cli/Values.h"
#include "link/ControllerName.h"
#include "link/live/LightPlan.h"
#include "link/live/LiveSender.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::cli {

namespace {

// Any protocol other than Art-Net is named as sACN, either unicast or multicast depending on the
// --unicast flag.
QString protocolText(uint8_t protocol, bool unicast) {
    if (protocol == kProtocolArtNet) return QStringLiteral("Art-Net");
    return unicast ? QStringLiteral("sACN unicast") : QStringLiteral("sACN multicast");
}

// The options, checked before anything is sent; a usage exit code when one is wrong.
std::optional<ExitCode> readRequest(Session& session, const Invocation& invocation,
                                    live::LightRequest& request, std::optional<int>& seconds) {
    // The options are checked in turn, and the first bad one returns its usage message; an option
    // that is not given leaves the value the request already holds.
    const auto pattern = invocation.value("--pattern");
    if (!pattern) return session.usage(QStringLiteral("--pattern is required"));
    const auto parsed = live::patternFromName(*pattern);
    if (!parsed) {
        return session.usage(QStringLiteral("--pattern takes outputs, walk, solid or bars"));
    }
    request.pattern.pattern = *parsed;
    if (const auto text = invocation.value("--output")) {
        request.pattern.output = parseWholeNumber(*text, 1, static_cast<int>(kMaxOutputs));
        if (!request.pattern.output) {
            return session.usage(QStringLiteral("--output takes 1 to %1").arg(kMaxOutputs));
        }
    }
    if (const auto text = invocation.value("--colour")) {
        const auto colour = parseColour(*text);
        if (!colour) return session.usage(QStringLiteral("--colour takes R,G,B[,W], each 0 to 255"));
        // parseColour gives four bytes, and the fourth carries W.
        request.pattern.colour = {(*colour)[0], (*colour)[1], (*colour)[2], (*colour)[3]};
    }
    if (const auto text = invocation.value("--protocol")) {
        if (*text == "sacn") {
            request.protocol = kProtocolSacn;
        } else if (*text == "artnet") {
            request.protocol = kProtocolArtNet;
        } else {
            return session.usage(QStringLiteral("--protocol takes sacn or artnet"));
        }
    }
    request.unicast = invocation.has("--unicast");
    // Holds the numeric options in one table, each row giving an option's inclusive bounds for
    // parseWholeNumber and the request field it fills, so adding such an option means adding a
    // row.
    const struct {
        const char* option;
        int low;
        int high;
        int* into;
    } numbers[] = {
        {"--priority", 0, e131::kMaxPriority, &request.priority},
        {"--fps", live::LiveSender::kMinFps, live::LiveSender::kMaxFps, &request.fps},
        {"--ttl", 1, 255, &request.ttl},
    };
    for (const auto& n : numbers) {
        const auto text = invocation.value(n.option);
        if (!text) continue;
        const auto value = parseWholeNumber(*text, n.low, n.high);
        if (!value) {
            return session.usage(
                QStringLiteral("%1 takes %2 to %3").arg(QLatin1String(n.option)).arg(n.low).arg(n.high));
        }
        *n.into = *value;
    }
    // 86400 seconds is one day, the longest timed run accepted.
    if (const auto text = invocation.value("--seconds")) {
        seconds = parseWholeNumber(*text, 1, 86400);
        if (!seconds) return session.usage(QStringLiteral("--seconds takes 1 to 86400"));
    }
    return std::nullopt;
}

// The controllers the TARGETs name, each once, from one search.
std::optional<std::vector<TGlintraCtrl>> resolveTargets(Session& session,
                                                        const std::vector<std::string>& names) {
    // A single TARGET goes through resolve. Several TARGETs share one pollAll and are matched
    // against its replies, and a controller named twice is kept once, by MAC.
    if (names.size() == 1) {
        auto record = session.resolve(QString::fromStdString(names.front()));
        if (!record) return std::nullopt;
        return std::vector<TGlintraCtrl>{*record};
    }
    if (session.pollAll()) return std::nullopt;
    std::vector<TGlintraCtrl> targets;
    std::set<MacAddress> seen;
    bool allFound = true;
    for (const std::string& name : names) {
        const auto index = session.match(QString::fromStdString(name));
        if (!index) {
            allFound = false;
            continue;
        }
        const TGlintraCtrl& record = session.replies()[*index];
        if (seen.insert(record.MAC).second) targets.push_back(record);
    }
    // Every TARGET must match: a single miss returns empty, and nothing is sent.
    if (!allFound) return std::nullopt;
    return targets;
}

}  // namespace

// Options are read before the session opens, so a usage error touches no network. After that the
// targets are resolved, the plan is built, the sender runs inside the event loop, and a summary is
// printed at the end.
ExitCode runLight(Session& session, const Invocation& invocation) {
    live::LightRequest request;
    std::optional<int> seconds;
    if (const auto code = readRequest(session, invocation, request, seconds)) return *code;
    if (const auto code = session.open()) return *code;
    const auto targets = resolveTargets(session, invocation.arguments);
    if (!targets) return kFailed;
    session.releasePort();

    QString problem;
    live::LightPlan plan = live::planLight(*targets, request, live::Wording::CommandLine, problem);
    // Only a non-empty problem stops the run; warnings and left-out lines are printed to err and
    // the run goes on.
    if (!problem.isEmpty()) return session.fail(problem);
    for (const QString& warning : plan.warnings) session.err() << "glintra: " << warning << Qt::endl;
    for (const QString& left : plan.leftOut) session.err() << "glintra: " << left << Qt::endl;

    QString identityProblem;
    live::LiveSettings settings;
    settings.adapter = QHostAddress(session.adapter().address);
    settings.framesPerSecond = request.fps;
    settings.priority = static_cast<uint8_t>(request.priority);
    settings.multicastTtl = request.ttl;
    // A problem with the source identity is only reported, and the run uses whatever identity
    // loadSourceIdentity returned.
    settings.identity = live::loadSourceIdentity(&identityProblem);
    if (!identityProblem.isEmpty()) session.err() << "glintra: " << identityProblem << Qt::endl;

    live::LiveSender sender;
    QString firstFailure;
    QObject::connect(&sender, &live::LiveSender::sendFailed, [&](const QString& reason) {
        firstFailure = reason;
        session.err() << "glintra: " << reason << Qt::endl;
    });
    // The guard is made before the sender starts, so a Ctrl+C during the run ends exec with code 1
    // instead of ending the process, and the code after exec still runs.
    InterruptGuard guard;
    if (!sender.start(settings, plan.streams, plan.maker)) return session.fail(sender.error());

    QStringList counts;
    for (const auto& [protocol, count] : plan.universesPerProtocol) {
        counts << QStringLiteral("%1 universe(s) over %2")
                      .arg(count)
                      .arg(protocolText(protocol, request.unicast));
    }
    QStringList names;
    for (const TGlintraCtrl& record : *targets) names << nameOf(record);
    session.out() << "Lighting " << names.join(QStringLiteral(", ")) << ": pattern "
                  << QString::fromStdString(std::string(live::patternName(request.pattern.pattern))) << ", "
                  << counts.join(QStringLiteral(", ")) << ", " << request.fps
                  << " frames/s, priority " << request.priority << ", source \""
                  << QString::fromStdString(settings.identity.name) << "\"";
    if (seconds) session.out() << ", for " << *seconds << " s";
    session.out() << " (Ctrl+C stops)" << Qt::endl;

    // Without --seconds, no timer is set, and only the guard ends the loop.
    if (seconds) {
        QTimer::singleShot(std::chrono::seconds(*seconds), Qt::PreciseTimer,
                           [] { QCoreApplication::exit(0); });
    }
    // Returns when the timer exits with 0 or the guard exits with 1; the exit code itself is not
    // read, and the guard's flag tells the two apart.
    QCoreApplication::exec();
    sender.stop();

    session.out() << "Stopped after " << sender.framesSent() << " frame(s)";
    if (plan.sacnUniverses > 0) {
        session.out() << "; stream-terminated sent to " << plan.sacnUniverses
                      << " sACN universe(s)";
    }
    session.out() << Qt::endl;
    // Skipped frames only produce a warning, while failed datagrams make the whole run fail.
    if (sender.framesSkipped() > 0) {
        session.err() << "glintra: " << sender.framesSkipped()
                      << " frame(s) were skipped: the machine fell behind" << Qt::endl;
    }
    if (sender.datagramsFailed() > 0) {
        return session.fail(QStringLiteral("%1 packet(s) could not be sent (first: %2)")
                                .arg(sender.datagramsFailed())
                                .arg(firstFailure));
    }
    // Ctrl+C is the way to end a run without --seconds; before --seconds it cuts it short.
    if (guard.interrupted() && seconds) {
        session.err() << "glintra: interrupted before " << *seconds << " s" << Qt::endl;
        return kFailed;
    }
    return kSuccess;
}

}  // namespace glintra::cli
