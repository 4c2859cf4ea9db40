#pragma once

// glintra watch's webhook: each event POSTed as JSON (the events file's line: sequence, time,
// kind, mac, ip, nickname, text) to one URL, one at a time and in order. A delivery the receiver
// refuses or does not answer is tried again after 1, 2, 4, 8... s for at most a minute, then
// given up with a note on standard error. Nothing here holds up a poll, and a receiver that is
// down cannot make the waiting events use memory without end (DeliveryQueue).

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include "watch/WatchSource.h"
#include "watch/mqtt/DeliveryQueue.h"

class QNetworkReply;

namespace glintra::watch {

class WatchWebhook : public QObject {
    Q_OBJECT
  public:
    static constexpr int kRequestTimeoutMs = 10'000;

    WatchWebhook(WatchSource& source, QUrl url, QObject* parent = nullptr);

    // An http or https URL with a host; false, with the reason in `error`, for anything else.
    static bool usable(const QUrl& url, QString& error);

  private:
    void queue(const WatchEvent& event);
    void deliverNext();
    void delivered(QNetworkReply* reply);

    QUrl url_;
    QNetworkAccessManager network_;
    DeliveryQueue waiting_;
    QTimer retry_;
    bool inFlight_ = false;
    int failures_ = 0;         // of the delivery in front
    qint64 firstTryMs_ = 0;    // of the delivery in front
    std::size_t dropped_ = 0;  // since the queue was last full
};

}  // namespace glintra::watch
