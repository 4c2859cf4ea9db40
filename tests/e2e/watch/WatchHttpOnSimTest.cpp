// The watch's page and API in the test's own process, around a real WatchService that polls
// the simulated fleet, on the private network: what the API gives, identify reaching a
// controller, the token off loopback, and the bounds on what clients may send or hold.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookieJar>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

#include "HttpTestClient.h"
#include "SimClient.h"
#include "watch/WatchService.h"
#include "watch/http/WatchHttp.h"

namespace glintra::watch {
namespace {

using e2e::HttpAnswer;
using e2e::rawExchange;
using e2e::spinUntil;
using e2e::statusOf;

QHostAddress clientAddress() {
    return QHostAddress(qEnvironmentVariable("GLINTRA_CLIENT_ADDR"));
}

// A body that is not a JSON array gives an empty array, so size checks fail instead of crashing.
QJsonArray parsedArray(const QByteArray& json) {
    return QJsonDocument::fromJson(json).array();
}

// Writes one address line to the GLINTRA_SIM_OFF file, which takes that simulated controller off.
void switchOff(const QString& ip) {
    QFile file(qEnvironmentVariable("GLINTRA_SIM_OFF"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ip.toLatin1() + '\n');
}

// start() builds a WatchService on the client adapter from the environment, polling every second
// with its state in the temporary folder. It then puts a WatchHttp on it and blocks until the
// service lists the whole fleet. Each test calls start() itself, choosing loopback or the private
// address.
class PageOnSim : public ::testing::Test {
  protected:
    void start(const QHostAddress& listenOn) {
        ASSERT_TRUE(dir.isValid());
        WatchSettings settings;
        settings.adapter.address = clientAddress().toString();
        settings.adapter.prefixLength = qEnvironmentVariableIntValue("GLINTRA_CLIENT_PREFIX");
        settings.everySeconds = 1;
        settings.stateDir = dir.filePath("state");
        service = std::make_unique<WatchService>(settings, log);
        QString error;
        ASSERT_TRUE(service->start(error)) << error.toStdString();
        // Port 0 lets the system choose, so every address is taken from http->url() and
        // http->port() afterwards.
        http = std::make_unique<WatchHttp>(*service, WatchHttpSettings{listenOn, 0, tokenPath()});
        ASSERT_TRUE(http->listen(&error)) << error.toStdString();
        const auto fleetSize = static_cast<std::size_t>(e2e::fleet().size());
        // Every test therefore begins with each controller of the fleet known.
        ASSERT_TRUE(spinUntil([&] { return service->controllers().size() == fleetSize; }));
    }

    QString tokenPath() const { return dir.filePath("token"); }
    QUrl url(const QString& path) const { return QUrl(http->url()).resolved(QUrl(path)); }
    QByteArray origin() const { return http->url().chopped(1).toLatin1(); }
    QString host() const { return QUrl(http->url()).host(); }

    HttpAnswer get(const QString& path, const e2e::Headers& headers = {}) {
        return e2e::request(manager, "GET", url(path), headers);
    }
    HttpAnswer identify(const QString& mac, bool on, const e2e::Headers& headers) {
        // Content-Type is appended after the caller's headers, and the body is the JSON the
        // identify route reads.
        return e2e::request(manager, "POST", url("/api/controllers/" + mac + "/identify"),
                            headers + e2e::Headers{{"Content-Type", "application/json"}},
                            on ? R"({"on": true})" : R"({"on": false})");
    }

    // Members are destroyed in reverse order: the manager first, then http, which holds *service,
    // then the service, and the folder last.
    QTemporaryDir dir;
    QString logText;
    QTextStream log{&logText};
    std::unique_ptr<WatchService> service;
    std::unique_ptr<WatchHttp> http;
    // The manager keeps a cookie jar between requests, which the login test relies on for its
    // session.
    QNetworkAccessManager manager;
};

TEST_F(PageOnSim, ApiGivesTheFleetItsEventsMetricsAndMap) {
    start(QHostAddress::LocalHost);
    const QJsonArray fleet = e2e::fleet();

    const HttpAnswer controllers = get("/api/controllers");
    ASSERT_EQ(controllers.status, 200);
    EXPECT_EQ(controllers.header("Content-Type"), "application/json");
    const QJsonArray listed = parsedArray(controllers.body);
    ASSERT_EQ(listed.size(), fleet.size());
    const HttpAnswer metrics = get("/metrics");
    ASSERT_EQ(metrics.status, 200);
    for (const QJsonValue& expected : fleet) {
        const QString mac = expected["mac"].toString();
        const auto entry = std::find_if(listed.begin(), listed.end(), [&](const QJsonValue& c) {
            return c.toObject()["mac"].toString() == mac;
        });
        ASSERT_NE(entry, listed.end()) << mac.toStdString();
        EXPECT_EQ(entry->toObject()["ip"].toString(), expected["ip"].toString());
        EXPECT_EQ(entry->toObject()["status"].toString(), "found");
        EXPECT_TRUE(entry->toObject()["health"].isArray());
        EXPECT_TRUE(entry->toObject()["lastSeen"].toString().endsWith('Z'));
        EXPECT_TRUE(metrics.body.contains("glintra_controller_up{mac=\"" + mac.toLatin1()))
            << mac.toStdString();
    }
    EXPECT_TRUE(metrics.body.contains("glintra_watch_polls_total "));

    // The first event has sequence 1, so since=1 must drop exactly one. With limit=1, since=0
    // gives the newest event, not the oldest.
    const QJsonArray events = parsedArray(get("/api/events?since=0").body);
    ASSERT_GE(events.size(), fleet.size());
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const QJsonValue& e) { return e.toObject()["kind"] == "found"; }),
              fleet.size());
    EXPECT_EQ(events[0].toObject()["sequence"].toInt(), 1);
    EXPECT_EQ(parsedArray(get("/api/events?since=1").body).size(), events.size() - 1);
    const QJsonArray latest = parsedArray(get("/api/events?since=0&limit=1").body);
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest[0].toObject()["sequence"].toInt(),
              events.last().toObject()["sequence"].toInt());
    // A since that is not a number is a bad request.
    EXPECT_EQ(get("/api/events?since=soon").status, 400);

    const HttpAnswer map = get("/api/map.svg");
    EXPECT_EQ(map.status, 200);
    EXPECT_EQ(map.header("Content-Type"), "image/svg+xml");
    EXPECT_TRUE(map.body.contains("<svg"));

    const HttpAnswer page = get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("<title>glintra watch</title>"));
    // Scripts may run only by hash. Any "{{" left in the body would mean a template placeholder
    // went unfilled.
    EXPECT_TRUE(page.header("Content-Security-Policy").contains("script-src 'sha256-"));
    EXPECT_FALSE(page.body.contains("{{")) << "a placeholder of the page was left in it";
}

TEST_F(PageOnSim, LoopbackPageAnswersOnlyUnderItsOwnNames) {
    start(QHostAddress::LocalHost);
    const QByteArray port = QByteArray::number(http->port());
    // The same loopback page refuses a Host header naming some other site, even with the right
    // port.
    EXPECT_EQ(get("/api/controllers", {{"Host", "localhost:" + port}}).status, 200);
    EXPECT_EQ(get("/api/controllers", {{"Host", "attacker.example:" + port}}).status, 403);
}

TEST_F(PageOnSim, IdentifyReachesTheControllerFromThePageOnly) {
    start(QHostAddress::LocalHost);
    const QJsonObject target = e2e::fleet()[0].toObject();
    const QString mac = target["mac"].toString();
    const std::string ip = target["ip"].toString().toStdString();
    // Reads the simulator's own state for the controller, so the test sees the request reach it,
    // not just a 200.
    const auto identifyOn = [](const QJsonObject& s) {
        return s["identify"].toObject()["on"].toBool();
    };

    // A request carrying a foreign Origin is refused with 403.
    const HttpAnswer foreign = identify(mac, true, {{"Origin", "http://attacker.example"}});
    EXPECT_EQ(foreign.status, 403);
    const HttpAnswer on = identify(mac, true, {{"Origin", origin()}});
    EXPECT_EQ(on.status, 200);
    EXPECT_EQ(on.body, R"({"ok":true})");
    EXPECT_TRUE(identifyOn(e2e::waitForState(ip, identifyOn)));
    EXPECT_EQ(identify(mac, false, {{"Origin", origin()}}).status, 200);
    EXPECT_FALSE(identifyOn(e2e::waitForState(ip, [&](auto& s) { return !identifyOn(s); })));

    // An unknown MAC and a malformed one both give 404. Below, a body that is not JSON gives 400,
    // and GET on the route gives 405.
    EXPECT_EQ(identify("02:47:4c:99:99:99", true, {{"Origin", origin()}}).status, 404);
    EXPECT_EQ(identify("not-a-mac", true, {{"Origin", origin()}}).status, 404);
    EXPECT_EQ(e2e::request(manager, "POST", url("/api/controllers/" + mac + "/identify"),
                           {{"Origin", origin()}}, "on")
                  .status,
              400);
    EXPECT_EQ(get("/api/controllers/" + mac + "/identify").status, 405);
}

TEST_F(PageOnSim, IdentifyOfAMissingControllerSaysWhyNot) {
    start(QHostAddress::LocalHost);
    const QJsonObject target = e2e::fleet()[0].toObject();
    const QString mac = target["mac"].toString();
    switchOff(target["ip"].toString());
    // Polls the API until the first listed controller is reported missing; identify then answers
    // 409 with the reason in the body.
    ASSERT_TRUE(spinUntil([&] {
        return parsedArray(get("/api/controllers").body)[0].toObject()["status"].toString() ==
               "missing";
    }));
    const HttpAnswer refused = identify(mac, true, {{"Origin", origin()}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.body.contains("missing")) << refused.body.toStdString();
}

TEST_F(PageOnSim, OffLoopbackEveryRequestNeedsTheToken) {
    start(clientAddress());
    QFile file(tokenPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every group and other bit must be clear, not just read.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(file.permissions() & others, QFile::Permissions());
    const QByteArray token = file.readAll().trimmed();
    EXPECT_EQ(token.size(), 64);
    const e2e::Headers bearer{{"Authorization", "Bearer " + token}};

    const HttpAnswer bare = get("/api/controllers");
    EXPECT_EQ(bare.status, 401);
    EXPECT_TRUE(bare.header("WWW-Authenticate").startsWith("Bearer"));
    EXPECT_EQ(
        get("/api/controllers", {{"Authorization", "Bearer " + token.chopped(1) + "0"}}).status,
        401);
    EXPECT_EQ(get("/metrics").status, 401);
    EXPECT_EQ(get("/api/stream").status, 401);
    const HttpAnswer loginPage = get("/");
    // Without a token, the page itself answers 401 with a login form that has a field named
    // "token".
    EXPECT_EQ(loginPage.status, 401);
    EXPECT_TRUE(loginPage.body.contains("name=\"token\""));
    EXPECT_EQ(get("/api/controllers", bearer).status, 200);

    // The login form: a wrong token is refused, the right one sets the session cookie.
    const e2e::Headers form{{"Content-Type", "application/x-www-form-urlencoded"},
                            {"Origin", origin()}};
    EXPECT_EQ(e2e::request(manager, "POST", url("/login"), form, "token=nope").status, 401);
    const HttpAnswer login =
        e2e::request(manager, "POST", url("/login"), form, "token=" + token, false);
    EXPECT_EQ(login.status, 303);
    EXPECT_EQ(login.header("Location"), "/");
    const QByteArray cookie = login.header("Set-Cookie");
    EXPECT_TRUE(cookie.contains("HttpOnly")) << cookie.toStdString();
    EXPECT_TRUE(cookie.contains("SameSite=Strict")) << cookie.toStdString();
    EXPECT_FALSE(cookie.contains(token)) << "the cookie gives the token away";
    // No Authorization header here: only the cookie the manager kept from the login can make this
    // pass.
    EXPECT_EQ(get("/api/controllers").status, 200) << "the session cookie was not taken";

    // An action needs the page's own Origin with the cookie; without Origin, only the header.
    const QString mac = e2e::fleet()[0].toObject()["mac"].toString();
    EXPECT_EQ(identify(mac, true, {{"Origin", "http://attacker.example"}}).status, 403);
    // With a cookie but no Origin, an action is refused.
    EXPECT_EQ(identify(mac, true, {}).status, 403);
    EXPECT_EQ(identify(mac, true, {{"Origin", origin()}}).status, 200);
    // A fresh jar drops the session, leaving the bearer header alone, with no Origin, to authorise
    // the action.
    manager.setCookieJar(new QNetworkCookieJar);
    EXPECT_EQ(identify(mac, false, bearer).status, 200);
}

// A kept token is used as written even when it is not 64 hex digits. Once others may read the
// file, listen fails with an error that suggests chmod 600.
TEST_F(PageOnSim, AKeptTokenIsUsedAndOneOthersCanReadIsRefused) {
    ASSERT_TRUE(dir.isValid());
    {
        QFile file(tokenPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept-token-0123\n");
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    start(clientAddress());
    EXPECT_EQ(get("/api/controllers", {{"Authorization", "Bearer kept-token-0123"}}).status, 200);

    QFile::setPermissions(tokenPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // A second WatchHttp on the same service reads the same token file, now readable by others.
    WatchHttp second(*service, WatchHttpSettings{clientAddress(), 0, tokenPath()});
    QString error;
    EXPECT_FALSE(second.listen(&error));
    EXPECT_TRUE(error.contains("chmod 600")) << error.toStdString();
}

TEST_F(PageOnSim, RequestsBeyondTheirBoundsAreRefused) {
    start(clientAddress());
    const QByteArray token = [&] {
        QFile file(tokenPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }();
    const QByteArray head = "Host: " + host().toLatin1() + ':' + QByteArray::number(http->port()) +
                            "\r\nAuthorization: Bearer " + token + "\r\n";
    const auto exchange = [&](const QByteArray& bytes) {
        return statusOf(rawExchange(host(), http->port(), bytes));
    };
    EXPECT_EQ(exchange("GET /api/controllers HTTP/1.1\r\n" + head + "\r\n"), 200);
    // Paths climbing above the root give 404, not a file from outside.
    EXPECT_EQ(exchange("GET /../etc/passwd HTTP/1.1\r\n" + head + "\r\n"), 404);
    EXPECT_EQ(exchange("GET /api/../../etc/passwd HTTP/1.1\r\n" + head + "\r\n"), 404);
    // Going by these statuses, the body limit lies below 70 KiB and the header limit below 17 KiB.
    const QByteArray body(70 * 1024, 'x');
    EXPECT_EQ(exchange("POST /api/controllers/02:47:4c:00:00:11/identify HTTP/1.1\r\n" + head +
                       "Content-Type: application/json\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body),
              413);
    EXPECT_EQ(exchange("GET / HTTP/1.1\r\n" + head + "X-Filler: " + QByteArray(17 * 1024, 'f') +
                       "\r\n\r\n"),
              431);
    // The page still answers after those.
    EXPECT_EQ(exchange("GET /api/controllers HTTP/1.1\r\n" + head + "\r\n"), 200);
}

TEST_F(PageOnSim, IdleConnectionsBeyondTheLimitDoNotStopTheEvents) {
    start(QHostAddress::LocalHost);
    e2e::EventStreamReader stream(manager, url("/api/stream"), {});
    // Waiting for "retry:" makes sure the stream holds its connection before the idle sockets
    // arrive.
    ASSERT_TRUE(stream.waitFor("retry:"));

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    QByteArray refusals;
    // Opens 300 connections that never send anything.
    for (int i = 0; i < 300; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::readyRead,
                         [&refusals, s = socket.get()] { refusals += s->readAll(); });
        socket->connectToHost(QHostAddress::LocalHost, http->port());
        idle.push_back(std::move(socket));
    }
    // Every connection beyond the limit is answered 503; those within it stay open, silent.
    ASSERT_TRUE(spinUntil([&] { return refusals.count("HTTP/1.1 503") >= 45; }))
        << refusals.count("HTTP/1.1 503")
        << " refusals; connected: " << std::count_if(idle.begin(), idle.end(), [](const auto& s) {
               return s->state() == QAbstractSocket::ConnectedState;
           });
    const auto open = std::count_if(idle.begin(), idle.end(), [](const auto& s) {
        // bytesAvailable() == 0 leaves out sockets still open but already sent a 503.
        return s->state() == QAbstractSocket::ConnectedState && s->bytesAvailable() == 0;
    });
    // Going by these counts, the limit lies between 250 and 255, so at least 45 are refused.
    EXPECT_GE(open, 250);

    const QJsonObject target = e2e::fleet()[0].toObject();
    switchOff(target["ip"].toString());
    // The stream opened first still delivers the missing event while the other connections are
    // held.
    EXPECT_TRUE(
        stream.waitFor("\"kind\":\"missing\",\"mac\":\"" + target["mac"].toString().toLatin1()))
        << stream.received().right(2000).toStdString();
    EXPECT_TRUE(stream.received().contains("event: polled"));
}

}  // namespace
}  // namespace glintra::watch

int main(int argc, char* argv[]) {
    // The universe map lays out text, as glintra watch does on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
