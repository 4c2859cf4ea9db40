/*
 * Compares what a configuration or network message sent with the controller's next poll reply, and
 * renders the fields that differ as text. Each expect adds one Pending entry, keyed by MAC, with
 * its own single-shot timer. takeReply settles the entry for the reply's MAC with verified or
 * disagreed; expire settles it with unanswered when the timer fires first. Whichever comes first
 * removes the entry and schedules its timer's deletion, so an expectation that is not replaced
 * yields one signal.
 */
#include "link/WriteVerifier.h"

#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "link/PrintableText.h"
#include "model/ControllerRules.h"
#include "protocol/PollReply.h"

namespace glintra {

std::vector<config::FieldDifference> replyDifferences(const TGlintraCtrl& sent,
                                                      const TGlintraCtrl& reply,
                                                      std::size_t replyLength,
                                                      const std::vector<std::string>& onlyFields) {
    config::CompareScope scope;
    // The LED type is compared unless the sent record is legacy and the reply is shorter than
    // kLegacyReplyWithLedType bytes, since such a reply does not carry it.
    scope.legacyReplyHasLedType = !isLegacy(sent) || replyLength >= kLegacyReplyWithLedType;
    scope.onlyFields = onlyFields;
    return config::differingFields(sent, reply, scope);
}

QString differenceText(const config::FieldDifference& difference) {
    return QStringLiteral("%1: sent %2, reports %3")
        .arg(QString::fromStdString(difference.field),
             printable(QString::fromStdString(difference.sent)),
             printable(QString::fromStdString(difference.reported)));
}

QString differencesText(const std::vector<config::FieldDifference>& differences) {
    QStringList parts;
    for (const config::FieldDifference& d : differences) parts << differenceText(d);
    return parts.join(QStringLiteral("; "));
}

WriteVerifier::WriteVerifier(QObject* parent) : QObject(parent) {}

WriteVerifier::~WriteVerifier() = default;

void WriteVerifier::expect(const TGlintraCtrl& sent, std::vector<std::string> onlyFields,
                           int limitMs) {
    // The earlier entry for this MAC is dropped with its timer; should that timer still fire
    // before deletion, expire finds no entry and does nothing.
    const auto same = [&](const Pending& p) { return p.sent.MAC == sent.MAC; };
    for (Pending& p : pending_) {
        if (same(p)) p.timer->deleteLater();
    }
    std::erase_if(pending_, same);

    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] { expire(timer); });
    pending_.push_back({sent, std::move(onlyFields), timer});
    timer->start(limitMs);
}

void WriteVerifier::takeReply(const TGlintraCtrl& reply, std::size_t replyLength) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return p.sent.MAC == reply.MAC; });
    if (found == pending_.end()) return;
    // Copied before erase, since erasing invalidates found.
    const Pending done = *found;
    pending_.erase(found);
    done.timer->deleteLater();
    const auto differences = replyDifferences(done.sent, reply, replyLength, done.onlyFields);
    if (differences.empty()) {
        emit verified(done.sent);
    } else {
        emit disagreed(done.sent, differences);
    }
}

void WriteVerifier::expire(QTimer* timer) {
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return p.timer == timer; });
    // A timer whose entry was already settled by a reply, or replaced by a later expect, finds
    // nothing here.
    if (found == pending_.end()) return;
    const TGlintraCtrl sent = found->sent;
    pending_.erase(found);
    timer->deleteLater();
    emit unanswered(sent);
}

}  // namespace glintra
