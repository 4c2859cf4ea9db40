#pragma once

// GET /api/stream: the watch's events as Server-Sent Events, each as "id: SEQUENCE" and
// "data: EVENT-JSON", and after each poll a "polled" message, so the page updates without a
// reload. A listener that comes back names the last event it saw (Last-Event-ID) and is sent
// those it missed first. A comment every 15 s keeps the stream, and proxies between, from
// taking it for idle; a listener that stops reading is dropped before its backlog grows large.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "rules/watch/WatchEvents.h"

class QHttpServerResponder;
class QTcpSocket;

namespace glintra::watch {

class WatchSource;

class EventStream : public QObject {
    Q_OBJECT
  public:
    static constexpr int kHeartbeatMs = 15000;
    // A listener with this much still unsent is not reading: its connection is closed.
    static constexpr qint64 kLargestBacklog = 1 << 20;

    EventStream(const WatchSource& source, QList<QPair<QByteArray, QByteArray>> headers,
                QObject* parent = nullptr);
    ~EventStream() override;

    // Answers the request with the stream and keeps it open; the events after `after` go out
    // at once.
    void open(QHttpServerResponder&& responder, std::uint64_t after);
    int listeners() const { return static_cast<int>(listeners_.size()); }

  private:
    struct Listener {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
    };

    void send(const QByteArray& message);
    void write(Listener& listener, const QByteArray& message);
    void dropClosed();

    const WatchSource& source_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    std::vector<Listener> listeners_;
    QTimer heartbeat_;
};

QByteArray eventMessage(const WatchEvent& event);

}  // namespace glintra::watch
