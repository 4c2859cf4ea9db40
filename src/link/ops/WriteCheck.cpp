/*
 * Checks that controllers took their configuration. checkWritten splits the records into rounds
 * with at most one record per MAC address and runs checkRound on each round in turn. checkRound
 * pauses, registers one expectation per record with the WriteVerifier, and asks everyone to
 * answer. It then runs a local event loop until the verifier's signals have settled every MAC
 * address in the round. `done` is called once for each record.
 */
#include "link/ops/WriteCheck.h"

#include <QEventLoop>
#include <QStringList>
#include <set>

#include "link/ControllerName.h"
#include "link/FullPause.h"
#include "link/ops/ControllerTimings.h"

namespace glintra::ops {

namespace {

// One reply settles one expectation per controller: records sent to the same MAC address
// (controllers answering twice) are checked in rounds, one record of that MAC in each.
void checkRound(const WriteCheckMeans& means, const std::vector<TGlintraCtrl>& sent,
                const WriteCheckDone& done) {
    // The moment a controller needs to apply its settings before it answers again.
    pauseAtLeast(kSettleMs, QEventLoop::ExcludeUserInputEvents);
    // `means.verifier` must be set, because it is dereferenced directly.
    WriteVerifier& verifier = *means.verifier;
    std::set<MacAddress> awaited;
    QEventLoop loop;
    // erase returns 0 for a MAC address that is not awaited, such as a second signal for it, so
    // `done` never runs twice for one record.
    const auto finish = [&](const TGlintraCtrl& record, const QString& failure) {
        if (awaited.erase(record.MAC) == 0) return;
        done(record, failure);
        if (awaited.empty()) loop.quit();
    };
    // The connections are removed before this frame's locals, which the handlers capture, go out
    // of scope.
    const QMetaObject::Connection connections[] = {
        QObject::connect(&verifier, &WriteVerifier::verified, &loop,
                         [&](const TGlintraCtrl& record) { finish(record, {}); }),
        QObject::connect(&verifier, &WriteVerifier::disagreed, &loop,
                         [&](const TGlintraCtrl& record,
                             const std::vector<config::FieldDifference>& differences) {
                             finish(record, notTakenText(record, differences));
                         }),
        QObject::connect(
            &verifier, &WriteVerifier::unanswered, &loop,
            [&](const TGlintraCtrl& record) { finish(record, unansweredText(record)); }),
    };
    // Expectations are registered before askEveryone, because it may return only after the replies
    // are in, and those replies must find them.
    for (const TGlintraCtrl& record : sent) {
        awaited.insert(record.MAC);
        verifier.expect(record, {}, means.answerLimitMs);
    }
    means.askEveryone();
    // The verifier's time limit ends the wait for a controller that stays silent.
    if (!awaited.empty()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    for (const QMetaObject::Connection& c : connections) QObject::disconnect(c);
}

}  // namespace

QString notTakenText(const TGlintraCtrl& sent,
                     const std::vector<config::FieldDifference>& differences) {
    // The first line names the controller, then one indented line follows per difference.
    QStringList lines{QStringLiteral("%1 did not take every field:").arg(nameOf(sent))};
    for (const config::FieldDifference& d : differences) {
        lines << QStringLiteral("  ") + differenceText(d);
    }
    return lines.join(QLatin1Char('\n'));
}

QString unansweredText(const TGlintraCtrl& sent) {
    return QStringLiteral("%1 did not answer after the configuration: it may not have taken it")
        .arg(nameOf(sent));
}

void checkWritten(const WriteCheckMeans& means, std::span<const TGlintraCtrl> sent,
                  const WriteCheckDone& done) {
    // For example, MAC X at .11, MAC X at .12 and MAC Y give a first round of X at .11 and Y, and
    // a second round of X at .12. The order within each MAC address is kept.
    std::vector<TGlintraCtrl> rest(sent.begin(), sent.end());
    while (!rest.empty()) {
        std::vector<TGlintraCtrl> round, later;
        std::set<MacAddress> macs;
        for (TGlintraCtrl& record : rest) {
            (macs.insert(record.MAC).second ? round : later).push_back(std::move(record));
        }
        checkRound(means, round, done);
        rest = std::move(later);
    }
}

}  // namespace glintra::ops
