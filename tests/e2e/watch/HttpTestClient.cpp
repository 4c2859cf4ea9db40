/*
 * Helpers for tests that wait on a server running in the same thread. Every wait goes through
 * spinUntil, which keeps handling events in short slices. request sends through a
 * QNetworkAccessManager, rawExchange writes bytes to a bare socket and reads until the answer is
 * whole, and EventStreamReader keeps everything a streaming reply has sent.
 */
#include "HttpTestClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkRequest>
#include <QThread>

namespace e2e {

// `done` is checked before the deadline, so a condition already true returns true even with no
// patience. Each turn handles up to 20 ms of events, then sleeps 1 ms.
bool spinUntil(const std::function<bool()>& done, int patienceMs) {
    QDeadlineTimer deadline(patienceMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

HttpAnswer request(QNetworkAccessManager& manager, const QByteArray& method, const QUrl& url,
                   const Headers& headers, const QByteArray& body, bool followRedirects) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    // The wait's result is ignored, so a reply unfinished after 15 s gives what it has; status is
    // 0 if no header came.
    spinUntil([reply] { return reply->isFinished(); });
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply};
}

QByteArray rawExchange(const QString& host, quint16 port, const QByteArray& bytes) {
    QTcpSocket socket;
    QByteArray answer;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    socket.connectToHost(host, port);
    if (!spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; })) return {};
    socket.write(bytes);
    const auto complete = [&] {
        const qsizetype end = answer.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = answer.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        if (at < 0) return false;
        const qsizetype lineEnd = head.indexOf('\r', at);
        // Takes the digits after "content-length:" (15 characters) up to the line's end. With the
        // head ending at 40 and length 5, the answer is whole at 49 bytes. Without the header,
        // only a close ends the wait.
        const int length =
            head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
        return answer.size() >= end + 4 + length;
    };
    spinUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState || complete(); });
    // Picks up bytes that arrived between the last readyRead and the close.
    answer += socket.readAll();
    return answer;
}

int statusOf(const QByteArray& answer) {
    if (!answer.startsWith("HTTP/1.")) return 0;
    // "HTTP/1.1 " is 9 characters, so the code is the next three.
    return answer.mid(9, 3).toInt();
}

EventStreamReader::EventStreamReader(QNetworkAccessManager& manager, const QUrl& url,
                                     const Headers& headers) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    reply_ = manager.get(request);
    // received_ only grows, and waitFor searches all of it, so text split across two chunks is
    // still found.
    QObject::connect(reply_, &QNetworkReply::readyRead, [this] { received_ += reply_->readAll(); });
}

bool EventStreamReader::waitFor(const QByteArray& text) {
    return spinUntil([&] { return received_.contains(text); }, 30000);
}

int EventStreamReader::status() const {
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace e2e
