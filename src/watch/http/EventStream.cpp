/*
 * Serves Server-Sent Events to every open stream response. The constructor connects the source's
 * signals and a heartbeat timer to send, which broadcasts each logged event, each poll, each
 * forgotten controller and a periodic comment to all listeners. open writes the headers and the
 * events the listener missed, and then adds it. Each listener owns its responder and holds a
 * guarded pointer to the socket, so write skips sockets that are closed or gone and dropClosed
 * removes them after each broadcast.
 */
#include "watch/http/EventStream.h"

#include <QHttpServerResponder>
#include <QTcpSocket>
#include <algorithm>

#include "watch/WatchSource.h"

namespace glintra::watch {

namespace {

// A listener that comes back after a long absence is sent at most this many of the events it
// missed, the latest; the page asks /api/events for more.
constexpr std::uint64_t kCatchUp = 1000;

}  // namespace

// The id line lets a browser send Last-Event-ID when it reconnects; the blank line ends the
// message.
QByteArray eventMessage(const WatchEvent& event) {
    // eventJson is one line, so one "data:" field carries it whole.
    return "id: " + QByteArray::number(static_cast<qulonglong>(event.sequence)) +
           "\ndata: " + QByteArray::fromStdString(eventJson(event)) + "\n\n";
}

EventStream::EventStream(const WatchSource& source, QList<QPair<QByteArray, QByteArray>> headers,
                         QObject* parent)
    : QObject(parent), source_(source), headers_(std::move(headers)) {
    connect(&source, &WatchSource::eventLogged, this,
            [this](const WatchEvent& event) { send(eventMessage(event)); });
    connect(&source, &WatchSource::polled, this,
            [this] { send(QByteArrayLiteral("event: polled\ndata: {}\n\n")); });
    connect(&source, &WatchSource::forgotten, this, [this](const QString& mac) {
        send("event: forgotten\ndata: {\"mac\":\"" + mac.toLatin1() + "\"}\n\n");
    });
    heartbeat_.setInterval(kHeartbeatMs);
    // A line starting with ':' is an SSE comment that browsers ignore. Each write also restarts
    // the connection's idle timer in BoundedTcpServer.
    connect(&heartbeat_, &QTimer::timeout, this, [this] { send(QByteArrayLiteral(":\n\n")); });
    heartbeat_.start();
}

EventStream::~EventStream() = default;

void EventStream::open(QHttpServerResponder&& responder, std::uint64_t after) {
    // The responder is moved onto the heap so it outlives the request handler and keeps its
    // address when the vector grows.
    Listener listener{std::make_unique<QHttpServerResponder>(std::move(responder)), {}};
    // The QPointer becomes null when the socket is destroyed, which write and dropClosed test.
    listener.socket = listener.responder->socket();
    QHttpServerResponder& r = *listener.responder;
    r.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    for (const auto& [name, value] : headers_) r.writeHeader(name, value);
    r.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/event-stream"));
    // A page that loses the stream asks again after three seconds.
    r.writeBody(QByteArrayLiteral("retry: 3000\n\n"));
    const std::uint64_t last = source_.events().lastSequence();
    // The floor keeps the catch-up to the latest 1000 events. With last at 5000 and after at 10,
    // after rises to 4000, so 4001 to 5000 are sent; when last is 1000 or less the floor is 0 and
    // after stays as it is.
    after = std::max(after, last > kCatchUp ? last - kCatchUp : 0);
    for (const WatchEvent& event : source_.events().since(after))
        write(listener, eventMessage(event));
    // The catch-up goes through write as well, so a socket that is already behind is aborted
    // before it is stored.
    listeners_.push_back(std::move(listener));
}

void EventStream::send(const QByteArray& message) {
    for (Listener& listener : listeners_) write(listener, message);
    // Closed listeners are pruned only here, after a broadcast; the heartbeat makes that happen at
    // least every 15 s.
    dropClosed();
}

void EventStream::write(Listener& listener, const QByteArray& message) {
    QTcpSocket* socket = listener.socket;
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    // Aborting leaves the socket disconnected, so the next dropClosed removes the listener.
    if (socket->bytesToWrite() > kLargestBacklog) {
        socket->abort();
        return;
    }
    listener.responder->writeBody(message);
}

void EventStream::dropClosed() {
    // Erasing destroys the listener's responder.
    std::erase_if(listeners_, [](const Listener& l) {
        return !l.socket || l.socket->state() != QAbstractSocket::ConnectedState;
    });
}

}  // namespace glintra::watch
