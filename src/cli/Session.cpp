#include "cli/Session.h"

#include <QHostAddress>
#include <QStringList>

#include "cli/RecordFields.h"
#include "cli/Values.h"
#include "model/DeviceTable.h"

namespace glintra::cli {

namespace {

QString cell(const TGlintraCtrl& record, int column) {
    return printable(QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]));
}

}  // namespace

QString describe(const TGlintraCtrl& record) {
    return QStringLiteral("%1 \"%2\" at %3 (%4)")
        .arg(cell(record, DeviceTable::ModelColumn), cell(record, DeviceTable::NicknameColumn),
             cell(record, DeviceTable::IpColumn), macString(record.MAC));
}

Session::Session(const Invocation& invocation, QTextStream& out, QTextStream& err,
                 AdapterSource adapters)
    : invocation_(invocation), out_(out), err_(err), adapters_(std::move(adapters)) {}

ExitCode Session::fail(const QString& message) {
    err_ << "glintra: " << message << Qt::endl;
    return kFailed;
}

ExitCode Session::usage(const QString& message) {
    err_ << "glintra: " << message << "\nTry 'glintra " << invocation_.command->name.data()
         << " --help'." << Qt::endl;
    return kUsage;
}

std::optional<ExitCode> Session::open() {
    if (const auto timeout = invocation_.value("--timeout")) {
        const auto ms = parseMilliseconds(*timeout);
        if (!ms) return usage(QStringLiteral("--timeout takes milliseconds, 1 to 600000"));
        timeoutMs_ = *ms;
    }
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
    if (!collector_.bindTo(QHostAddress(chosen))) {
        return fail(QStringLiteral("cannot use port 49150 of %1 (is the configuration window "
                                   "or another glintra running?)")
                        .arg(chosen));
    }
    return std::nullopt;
}

std::optional<ExitCode> Session::pollAll() {
    if (collector_.poll(timeoutMs_) != SendOutcome::Sent) {
        return fail(QStringLiteral("could not send the search request"));
    }
    return std::nullopt;
}

std::optional<TGlintraCtrl> Session::resolve(const QString& target) {
    const std::u16string wanted = target.toStdU16String();
    const bool byMac = matchTarget(wanted, {}).kind == TargetMatch::Mac;
    PollCollector::Enough enough;
    // A MAC names one controller: the first reply from it will do.
    if (byMac) {
        enough = [&](const std::vector<TGlintraCtrl>& r) {
            return !matchTarget(wanted, r).matches.empty();
        };
    }
    if (collector_.poll(timeoutMs_, kBroadcastAddress, enough) != SendOutcome::Sent) {
        fail(QStringLiteral("could not send the search request"));
        return std::nullopt;
    }
    const TargetMatch match = matchTarget(wanted, replies());
    if (match.matches.size() == 1) return replies()[match.matches.front()];
    if (match.matches.empty()) {
        fail(QStringLiteral("no controller answered as %1").arg(printable(target)));
        return std::nullopt;
    }
    QStringList names;
    for (std::size_t i : match.matches) names << QStringLiteral("  ") + describe(replies()[i]);
    fail(QStringLiteral("%1 names %2 controllers; use a MAC address instead:\n%3")
             .arg(printable(target))
             .arg(match.matches.size())
             .arg(names.join(QLatin1Char('\n'))));
    return std::nullopt;
}

std::optional<TGlintraCtrl> Session::findAgain(const MacAddress& mac) {
    const auto isIt = [&](const TGlintraCtrl& r) { return r.MAC == mac; };
    const auto enough = [&](const std::vector<TGlintraCtrl>& r) {
        return std::any_of(r.begin(), r.end(), isIt);
    };
    if (collector_.poll(timeoutMs_, kBroadcastAddress, enough) != SendOutcome::Sent) {
        return std::nullopt;
    }
    const auto found = std::find_if(replies().begin(), replies().end(), isIt);
    if (found == replies().end()) return std::nullopt;
    return *found;
}

}  // namespace glintra::cli
