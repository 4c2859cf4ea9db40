/*
 * Posts each logged watch event as JSON to a webhook, one at a time and in order. queue() adds the
 * event to waiting_ and calls deliverNext(), which posts the front entry unless a request is in
 * flight or a retry is pending. delivered() either pops that entry on a 2xx reply or starts the
 * retry timer, whose timeout calls deliverNext() again. The front entry stays queued until it
 * succeeds or is given up.
 */
#include "watch/mqtt/WatchWebhook.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "watch/mqtt/OutletNote.h"
#include "watch/mqtt/RetrySchedule.h"

namespace glintra::watch {

namespace {

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The URL in notes, without what may be a secret: user, password, query.
QString shown(const QUrl& url) {
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

}  // namespace

WatchWebhook::WatchWebhook(WatchSource& source, QUrl url, QObject* parent)
    : QObject(parent), url_(std::move(url)) {
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &WatchWebhook::deliverNext);
    connect(&source, &WatchSource::eventLogged, this, &WatchWebhook::queue);
}

bool WatchWebhook::usable(const QUrl& url, QString& error) {
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        error =
            QStringLiteral("--webhook: '%1' is not an http:// or https:// URL").arg(url.toString());
        return false;
    }
    return true;
}

void WatchWebhook::queue(const WatchEvent& event) {
    const std::optional<Delivery> dropped =
        waiting_.push({event.sequence, kindName(event.kind), eventJson(event)});
    // dropped_ counts the drops, and only the first drop of a run writes this note.
    if (dropped && dropped_++ == 0) {
        outletNote(QStringLiteral("webhook %1: %2 events wait for the receiver; the oldest are "
                                  "dropped until it catches up")
                       .arg(shown(url_))
                       .arg(DeliveryQueue::kCapacity));
    }
    deliverNext();
}

void WatchWebhook::deliverNext() {
    if (inFlight_ || retry_.isActive() || waiting_.empty()) return;
    // The summary waits until fewer than half the capacity are waiting (500 with the default
    // 1000), so a queue that stays near its limit does not write it over and over.
    if (dropped_ > 0 && waiting_.size() < DeliveryQueue::kCapacity / 2) {
        outletNote(
            QStringLiteral("webhook %1: %2 events were dropped while the receiver was behind")
                .arg(shown(url_))
                .arg(dropped_));
        dropped_ = 0;
    }
    // firstTryMs_ is taken only at a delivery's first try, so the time budget counts from then
    // across all of its retries.
    if (failures_ == 0) firstTryMs_ = nowMs();
    QNetworkRequest request(url_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("glintra-watch"));
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network_.post(request, QByteArray::fromStdString(waiting_.front().body));
    inFlight_ = true;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { delivered(reply); });
}

void WatchWebhook::delivered(QNetworkReply* reply) {
    reply->deleteLater();
    inFlight_ = false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        waiting_.pop();
        failures_ = 0;
        deliverNext();
        return;
    }
    ++failures_;
    // When failures come quickly, the waits run 1, 2, 4, 8 and 16 s. After the sixth failure about
    // 31 s have passed, and 31 + 32 exceeds 60, so the event is given up after six tries.
    if (const auto wait = retryDelayMs(failures_, nowMs() - firstTryMs_)) {
        retry_.start(static_cast<int>(*wait));
        return;
    }
    const Delivery& given = waiting_.front();
    // A reply without an HTTP status (status 0) is explained by Qt's error text instead.
    const QString why = status != 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    outletNote(QStringLiteral("webhook %1: event %2 (%3) given up after %4 tries in a minute: %5")
                   .arg(shown(url_))
                   .arg(given.sequence)
                   .arg(QString::fromStdString(given.kind))
                   .arg(failures_)
                   .arg(why));
    waiting_.pop();
    failures_ = 0;
    deliverNext();
}

}  // namespace glintra::watch
