#pragma once

// Talking to the watch's page from a test that runs the page in its own event loop: requests
// through Qt's HTTP client, raw bytes over a TCP socket where a client may send what Qt's would
// not, and the event stream as it arrives. Every wait handles events, so the page answers.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>
#include <functional>
#include <memory>

namespace e2e {

// Handles events until `done` holds or 15 s have passed; whether it held.
bool spinUntil(const std::function<bool()>& done, int patienceMs = 15000);

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QNetworkReply* reply = nullptr;  // for its headers; deleted with the manager
    QByteArray header(const char* name) const { return reply ? reply->rawHeader(name) : ""; }
};

using Headers = QList<QPair<QByteArray, QByteArray>>;

HttpAnswer request(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
                   const Headers& headers = {}, const QByteArray& body = {},
                   bool followRedirects = true);

// Sends `bytes` on a new connection and returns all that comes back until the server closes
// the connection or a whole answer is in (its header and Content-Length bytes).
QByteArray rawExchange(const QString& host, quint16 port, const QByteArray& bytes);
// The status code of a raw answer ("HTTP/1.1 404 Not Found" gives 404); 0 when there is none.
int statusOf(const QByteArray& answer);

// GET /api/stream, read as it arrives.
class EventStreamReader {
  public:
    EventStreamReader(QNetworkAccessManager& manager, const QUrl& url, const Headers& headers);
    const QByteArray& received() const { return received_; }
    bool waitFor(const QByteArray& text);
    int status() const;

  private:
    QNetworkReply* reply_;
    QByteArray received_;
};

}  // namespace e2e
