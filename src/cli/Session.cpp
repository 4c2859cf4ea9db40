/*
 * Gathers the steps every command takes before and while talking to controllers. open() reads
 * --timeout, picks the adapter, merges the saved poll addresses with --poll and binds the
 * collector to that adapter, so it must run before any poll. pollAll, pollFor, resolve and
 * findAgainIndex all poll through the one PollCollector, and match, findAgain and replies() read
 * the replies that collector kept from its latest poll. pollFor and resolve add addresses to the
 * collector's extra poll list for a single poll and then put the old list back. Problems are
 * written to the error stream as "glintra: ..." and come back as kUsage for bad arguments and
 * kFailed otherwise.
 */
#include "cli/Session.h"

#include <unistd.h>

#include <algorithm>

#include <QHostAddress>
#include <QStringList>

#include "cli/RecordFields.h"
#include "cli/Values.h"
#include "link/ControllerName.h"
#include "link/ExtraPollAddresses.h"
#include "link/FullPause.h"
#include "link/UdpEndpoint.h"
#include "link/ops/BootloaderEntry.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"
#include "protocol/PollReply.h"

namespace glintra::cli {

// The adapter source is only stored here; open() is the first to call it.
Session::Session(const Invocation& invocation, QTextStream& out, QTextStream& err,
                 AdapterSource adapters)
    : invocation_(invocation), out_(out), err_(err), adapters_(std::move(adapters)) {
    // Site networks lose datagrams: every search polls more than once.
    collector_.setSearchPolls(ops::kSearchPolls);
}

ExitCode Session::fail(const QString& message) {
    err_ << "glintra: " << message << Qt::endl;
    return kFailed;
}

// Like fail, but adds a pointer to the running command's --help; it dereferences
// invocation_.command, so a command must have been chosen.
ExitCode Session::usage(const QString& message) {
    err_ << "glintra: " << message << "\nTry 'glintra " << invocation_.command->name.data()
         << " --help'." << Qt::endl;
    return kUsage;
}

std::optional<ExitCode> Session::open() {
    // Without --timeout the default of 1000 ms stays; a bad value is a usage error before any
    // adapter is even listed.
    if (const auto timeout = invocation_.value("--timeout")) {
        const auto ms = parseMilliseconds(*timeout);
        if (!ms) return usage(QStringLiteral("--timeout takes milliseconds, 1 to 600000"));
        timeoutMs_ = *ms;
    }
    // The adapter source is called once; the same list serves both checking --adapter and filling
    // chosenAdapter_.
    const std::vector<AdapterEntry> adapters = adapters_();
    QStringList listed;
    for (const AdapterEntry& a : adapters) listed << a.address;

    QString chosen;
    if (const auto wanted = invocation_.value("--adapter")) {
        chosen = QString::fromStdString(*wanted);
        if (!listed.contains(chosen)) {
            return usage(QStringLiteral("%1 is not a local IPv4 address; adapters: %2")
                             .arg(chosen, listed.isEmpty() ? QStringLiteral("none")
                                                           : listed.join(QStringLiteral(", "))));
        }
    } else if (adapters.size() == 1) {
        chosen = listed.front();
    } else if (adapters.empty()) {
        return fail(QStringLiteral("no network adapter with an IPv4 address is up"));
    } else {
        return usage(QStringLiteral("more than one adapter; choose one with --adapter: %1")
                         .arg(listed.join(QStringLiteral(", "))));
    }
    // A problem reading the saved poll addresses is reported but does not stop the command;
    // whatever was read is still used.
    QString unread;
    QStringList extra = loadPollAddresses(&unread);
    if (!unread.isEmpty()) err_ << "glintra: " << unread << Qt::endl;
    if (const auto wanted = invocation_.value("--poll")) {
        QString wrong;
        const auto parsed = parsePollAddresses(QString::fromStdString(*wanted), wrong);
        if (!parsed)
            return usage(QStringLiteral("--poll takes an IPv4 address, not %1").arg(wrong));
        // --poll addresses go after the saved ones and duplicates are skipped, so each address is
        // polled once.
        for (const QString& address : *parsed) {
            if (!extra.contains(address)) extra << address;
        }
    }
    collector_.setExtraPollAddresses(extra);
    // The loop below replaces this with the listed entry for the chosen address, so adapter()
    // carries that entry's other fields too.
    chosenAdapter_ = AdapterEntry{chosen, {}};
    for (const AdapterEntry& a : adapters) {
        if (a.address == chosen) chosenAdapter_ = a;
    }
    // Binding fails when something else already holds port 49150 on that address, which is why the
    // message names the likely holders.
    if (!collector_.bindTo(QHostAddress(chosen))) {
        return fail(QStringLiteral("cannot use port 49150 of %1 (is the configuration window "
                                   "or another glintra running?)")
                        .arg(chosen));
    }
    return std::nullopt;
}

void Session::releasePort() {
    collector_.endpoint().close();
}

std::optional<ExitCode> Session::pollAll() {
    // Only whether the request went out is checked; a poll that no controller answers is not an
    // error here.
    if (collector_.poll(timeoutMs_) != SendOutcome::Sent) {
        return fail(QStringLiteral("could not send the search request"));
    }
    return std::nullopt;
}

std::optional<ExitCode> Session::pollFor(const std::vector<QString>& targets) {
    // A target named by its address is also polled there by unicast, beside the broadcast:
    // on a network that loses datagrams that is a second way for its answer to arrive.
    const QStringList extra = collector_.pollAddresses();
    // The collector's own list is saved and restored after the poll, so the targets' addresses are
    // polled by unicast this one time only.
    QStringList withTargets = extra;
    for (const QString& target : targets) {
        if (matchTarget(target.toStdU16String(), {}).kind == TargetMatch::Address &&
            !withTargets.contains(target)) {
            withTargets << target;
        }
    }
    collector_.setExtraPollAddresses(withTargets);
    const SendOutcome sent = collector_.poll(timeoutMs_);
    collector_.setExtraPollAddresses(extra);
    if (sent != SendOutcome::Sent) return fail(QStringLiteral("could not send the search request"));
    return std::nullopt;
}

std::optional<TGlintraCtrl> Session::resolve(const QString& target) {
    const std::u16string wanted = target.toStdU16String();
    const TargetMatch::Kind kind = matchTarget(wanted, {}).kind;
    // Left empty for an address or a nickname, so only a MAC target gives the poll a condition to
    // stop on.
    PollCollector::Enough enough;
    // A MAC names one controller: the first reply from it will do.
    if (kind == TargetMatch::Mac) {
        enough = [&](const std::vector<TGlintraCtrl>& r) {
            return !matchTarget(wanted, r).matches.empty();
        };
    }
    const QStringList extra = collector_.pollAddresses();
    if (kind == TargetMatch::Address && !extra.contains(target)) {
        collector_.setExtraPollAddresses(extra + QStringList{target});
    }
    const SendOutcome sent = collector_.poll(timeoutMs_, kBroadcastAddress, enough);
    collector_.setExtraPollAddresses(extra);
    if (sent != SendOutcome::Sent) {
        // The exit code of fail is dropped; the caller sees only the empty optional, after the
        // message has been written.
        fail(QStringLiteral("could not send the search request"));
        return std::nullopt;
    }
    // The match runs over every reply kept, so even after an early stop a nickname shared by two
    // controllers is still reported as ambiguous.
    const auto index = match(target);
    if (!index) return std::nullopt;
    return replies()[*index];
}

std::optional<std::size_t> Session::match(const QString& target) {
    const TargetMatch found = matchTarget(target.toStdU16String(), replies());
    // Nickname "Porch" on two controllers gives "Porch names 2 controllers; use a MAC address
    // instead:" followed by both names, each indented by two spaces.
    if (found.matches.size() == 1) return found.matches.front();
    if (found.matches.empty()) {
        fail(QStringLiteral("no controller answered as %1").arg(printable(target)));
        return std::nullopt;
    }
    QStringList names;
    for (std::size_t i : found.matches) names << QStringLiteral("  ") + nameOf(replies()[i]);
    fail(QStringLiteral("%1 names %2 controllers; use a MAC address instead:\n%3")
             .arg(printable(target))
             .arg(found.matches.size())
             .arg(names.join(QLatin1Char('\n'))));
    return std::nullopt;
}

std::optional<TGlintraCtrl> Session::findAgain(const MacAddress& mac) {
    const auto index = findAgainIndex(mac);
    if (!index) return std::nullopt;
    return replies()[*index];
}

std::optional<std::size_t> Session::findAgainIndex(const MacAddress& mac) {
    // Both closures compare MACs only, so the controller is found at whatever address it answers
    // from now, for example after its IP changed.
    const auto isIt = [&](const TGlintraCtrl& r) { return r.MAC == mac; };
    const auto enough = [&](const std::vector<TGlintraCtrl>& r) {
        return std::any_of(r.begin(), r.end(), isIt);
    };
    // Unlike the other polls, a failed send writes no message here; the caller gets nothing, just
    // as when the controller stays silent.
    if (collector_.poll(timeoutMs_, kBroadcastAddress, enough) != SendOutcome::Sent) {
        return std::nullopt;
    }
    // The index points into the replies of this poll; any later poll can change what it refers to.
    const auto found = std::find_if(replies().begin(), replies().end(), isIt);
    if (found == replies().end()) return std::nullopt;
    return static_cast<std::size_t>(found - replies().begin());
}

QString Session::sendConfiguration(const TGlintraCtrl& record) {
    const SendOutcome outcome = glintra::sendConfiguration(endpoint(), record);
    switch (outcome) {
        case SendOutcome::Sent:
            return {};
        case SendOutcome::NotSent:
            return QStringLiteral(
                       "%1 takes no configuration message of this program (protocol "
                       "version %2)")
                .arg(nameOf(record))
                .arg(record.QuorvaneProtVer);
        case SendOutcome::Failed:
            break;
    }
    return QStringLiteral("could not send the configuration to %1").arg(nameOf(record));
}

ops::RetryBudget Session::retryBudget() const {
    ops::RetryBudget budget;
    // Integer division: --timeout 1000 gives 333 ms per answer, and --timeout 240 gives 80, which
    // is raised to 100.
    budget.answerMs = std::max(100, timeoutMs_ / 3);
    return budget;
}

std::optional<ExitCode> Session::readParallel() {
    if (const auto text = invocation_.value("--parallel")) {
        // Without --parallel, parallel_ keeps ops::kDefaultAtATime.
        const auto n = parseParallel(*text, ops::kMostAtATime);
        if (!n) return usage(QStringLiteral("--parallel takes 1 to %1").arg(ops::kMostAtATime));
        parallel_ = *n;
    }
    return std::nullopt;
}

bool Session::canAsk() const {
    // Only standard input is checked; output may still be redirected.
    return isatty(STDIN_FILENO) != 0;
}

bool Session::askYes(const QString& question) {
    out_ << question << " [y/N] " << Qt::flush;
    // A fresh stream on stdin for each question; anything but "y" or "yes" after trimming and
    // lower-casing, an empty line included, counts as no.
    QTextStream in(stdin);
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QStringLiteral("y") || answer == QStringLiteral("yes");
}

void pause(int ms) {
    pauseAtLeast(ms);
}

}  // namespace glintra::cli
