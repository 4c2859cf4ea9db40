// The page's listening socket with small limits, so what it does at its bounds shows at once:
// connections beyond the limit are answered 503, a silent client and a client that sends too
// slowly are both cut off, and the room they held is given to the next client.
#include <gtest/gtest.h>

#include <QHttpServer>
#include <QTcpSocket>
#include <QTimer>

#include "HttpTestClient.h"
#include "watch/http/BoundedTcpServer.h"

namespace glintra::watch {
namespace {

TEST(BoundedConnections, SilentAndSlowClientsMakeRoomForTheNext) {
    QHttpServer server;
    server.route("/", [] { return QStringLiteral("hello"); });
    auto* tcp = new BoundedTcpServer({2, 300});
    ASSERT_TRUE(tcp->listen(QHostAddress::LocalHost, 0));
    server.bind(tcp);
    const quint16 port = tcp->serverPort();

    QTcpSocket silent;
    QTcpSocket slow;
    QTcpSocket third;
    QByteArray thirdAnswer;
    QObject::connect(&third, &QTcpSocket::readyRead, [&] { thirdAnswer += third.readAll(); });
    for (QTcpSocket* s : {&silent, &slow}) s->connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(e2e::spinUntil([&] { return tcp->openConnections() == 2; }));
    third.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(e2e::spinUntil([&] { return thirdAnswer.contains("\r\n\r\n"); }));
    EXPECT_TRUE(thirdAnswer.startsWith("HTTP/1.1 503 ")) << thirdAnswer.toStdString();

    // One byte of a request every 50 ms: it keeps sending, yet never finishes its request.
    const QByteArray request =
        "GET / HTTP/1.1\r\nHost: localhost\r\nX-Pad: " + QByteArray(100, 'p') + "\r\n\r\n";
    int sent = 0;
    QTimer drip;
    QObject::connect(&drip, &QTimer::timeout, [&] {
        if (sent < request.size() && slow.state() == QAbstractSocket::ConnectedState) {
            slow.write(request.mid(sent++, 1));
        }
    });
    drip.start(50);
    EXPECT_TRUE(e2e::spinUntil([&] {
        return silent.state() == QAbstractSocket::UnconnectedState &&
               slow.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_LT(sent, request.size()) << "the slow client finished its request";
    EXPECT_TRUE(e2e::spinUntil([&] { return tcp->openConnections() == 0; }));

    const QByteArray answer =
        e2e::rawExchange("127.0.0.1", port, "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    EXPECT_EQ(e2e::statusOf(answer), 200) << answer.toStdString();
}

}  // namespace
}  // namespace glintra::watch
