#pragma once

// The page's listening socket, which keeps what clients may hold of the service within bounds
// the HTTP library does not keep itself: at most 256 connections (the next are answered 503
// and closed), a request's header fields and body within RequestBounds (413 and 431 above
// them), and no connection kept open by a client that sends nothing or sends too slowly: 30 s
// after the last answer began, a connection whose next request is not in is closed. A stream
// of events is never idle: it is written to at least every 15 s.

#include <QTcpServer>

class QTcpSocket;

namespace glintra::watch {

struct ConnectionLimits {
    int connections = 256;
    int idleMs = 30000;
};

class BoundedTcpServer : public QTcpServer {
    Q_OBJECT
  public:
    explicit BoundedTcpServer(ConnectionLimits limits = {}, QObject* parent = nullptr);

    int openConnections() const { return open_; }

  protected:
    void incomingConnection(qintptr descriptor) override;

  private:
    ConnectionLimits limits_;
    int open_ = 0;
};

// Answers with a fixed response and closes the connection once it is sent; the HTTP library
// no longer sees what the client sends. What the client still sends is read and dropped until
// the connection closes, so the client reads the answer rather than a reset.
void refuseConnection(QTcpSocket* socket, int status, const char* reason, const QByteArray& text);

}  // namespace glintra::watch
