#include "watch/http/BoundedTcpServer.h"

#include <sys/socket.h>

#include <QTcpSocket>
#include <QTimer>

#include "watch/http/RequestBounds.h"

namespace glintra::watch {

namespace {

// How long a refused client has to read its answer before the connection is cut.
constexpr int kLingerMs = 5000;

// Keeps one connection within its bounds. It sees each read's bytes before the HTTP library
// does (its handler is connected first) and learns after the library's read what the library
// left unread (its second handler is connected last), so every byte is counted once.
class ConnectionWatch : public QObject {
  public:
    ConnectionWatch(QTcpSocket* socket, const ConnectionLimits& limits)
        : QObject(socket), socket_(socket) {
        idle_.setSingleShot(true);
        idle_.setInterval(limits.idleMs);
        connect(&idle_, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle_.start();
        connect(socket, &QTcpSocket::readyRead, this, &ConnectionWatch::arrived);
        connect(socket, &QTcpSocket::bytesWritten, this, &ConnectionWatch::answering);
    }

    // Called once the HTTP library has its own handlers on the socket.
    void followLibrary() {
        connect(socket_, &QTcpSocket::readyRead, this,
                [this] { unread_ = socket_->bytesAvailable(); });
    }

  private:
    void arrived() {
        const qint64 available = socket_->bytesAvailable();
        if (available <= unread_) return;
        const QByteArray bytes = socket_->peek(available).mid(unread_);
        switch (bounds_.take(std::string_view(bytes.constData(), bytes.size()))) {
            case RequestBounds::Verdict::Within:
                return;
            case RequestBounds::Verdict::HeaderTooLarge:
                refuseConnection(socket_, 431, "Request Header Fields Too Large",
                                 "the request's header fields are larger than 16 KiB\n");
                return;
            case RequestBounds::Verdict::BodyTooLarge:
                refuseConnection(socket_, 413, "Payload Too Large",
                                 "the request's body is larger than 64 KiB\n");
                return;
        }
    }

    // An answer is going out (or the stream of events goes on): the client is not idle, and
    // what it sends next is a new request.
    void answering() {
        bounds_.answered();
        idle_.start();
    }

    QTcpSocket* socket_;
    QTimer idle_;
    RequestBounds bounds_;
    qint64 unread_ = 0;
};

}  // namespace

BoundedTcpServer::BoundedTcpServer(ConnectionLimits limits, QObject* parent)
    : QTcpServer(parent), limits_(limits) {
    // A burst of clients waits in the system's queue until taken; with room for more than the
    // limit, the ones beyond it are answered at once rather than after the system's retries.
    setListenBacklogSize(2 * limits_.connections);
}

void BoundedTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (open_ >= limits_.connections) {
        refuseConnection(socket, 503, "Service Unavailable",
                         "the page has too many connections open; try again later\n");
        return;
    }
    ++open_;
    connect(socket, &QObject::destroyed, this, [this] { --open_; });
    auto* watch = new ConnectionWatch(socket, limits_);
    addPendingConnection(socket);
    watch->followLibrary();
}

void refuseConnection(QTcpSocket* socket, int status, const char* reason, const QByteArray& text) {
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    const auto drop = [socket] {
        if (socket->isTransactionStarted()) socket->commitTransaction();
        socket->readAll();
    };
    drop();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, drop);
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
    // Once the answer is out, only the sending side is closed: closing both while the client
    // still sends would reset the connection, and the client might lose the answer.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0) ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    });
    QTimer::singleShot(kLingerMs, socket, &QTcpSocket::abort);
}

}  // namespace glintra::watch
