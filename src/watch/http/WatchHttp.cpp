/*
 * Serves the watch page, its login form and a JSON, SVG, metrics and event-stream API through a
 * QHttpServer bound to a BoundedTcpServer. Route handlers first ask refusal(), which passes Host,
 * Authorization, Cookie and Origin to decideAccess together with the policy that listen() fills
 * in: the token and session cookie when off loopback, and the accepted Host values once the port
 * is known. Only then do the handlers check the method. Counts of events and polls follow
 * WatchSource's signals and feed /metrics. afterRequest, the missing handler and the stream route
 * add the same response headers.
 */
#include "watch/http/WatchHttp.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTextStream>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>

#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"
#include "watch/WatchSource.h"
#include "watch/http/ApiJson.h"
#include "watch/http/BoundedTcpServer.h"
#include "watch/http/EventStream.h"
#include "watch/http/PageDocuments.h"
#include "watch/http/TokenFile.h"

namespace glintra::watch {

namespace {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

const QByteArray kContentSecurityPolicy = QByteArrayLiteral("Content-Security-Policy");
// Everything but the page itself: nothing in it may run, nothing may frame it.
const QByteArray kNothingRuns = QByteArrayLiteral("default-src 'none'; frame-ancestors 'none'");

QList<QPair<QByteArray, QByteArray>> commonHeaders() {
    return {{"X-Content-Type-Options", "nosniff"},
            {"Cache-Control", "no-store"},
            {"Referrer-Policy", "no-referrer"},
            {"X-Frame-Options", "DENY"}};
}

void addCommonHeaders(QHttpServerResponse& response) {
    for (const auto& [name, value] : commonHeaders()) response.setHeader(name, value);
    // Pages and the map set their own policy first, so only answers without one get kNothingRuns.
    if (!response.hasHeader(kContentSecurityPolicy)) {
        response.setHeader(kContentSecurityPolicy, kNothingRuns);
    }
}

QHttpServerResponse json(QByteArray body, Status status = Status::Ok) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), std::move(body), status);
}

QHttpServerResponse plain(const QString& text, Status status) {
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8() + '\n',
                               status);
}

QHttpServerResponse html(QByteArray body, const QByteArray& policy, Status status = Status::Ok) {
    QHttpServerResponse response(QByteArrayLiteral("text/html; charset=utf-8"), std::move(body),
                                 status);
    response.setHeader(kContentSecurityPolicy, policy);
    return response;
}

QHttpServerResponse methodNotAllowed(const char* allowed) {
    QHttpServerResponse response =
        plain(QStringLiteral("this address takes only %1").arg(QLatin1String(allowed)),
              Status::MethodNotAllowed);
    response.setHeader("Allow", allowed);
    return response;
}

// Borrows the array's bytes, so it is valid only while that QByteArray lives, as with the locals
// in refusal().
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The cookie stands for the token without being it: a cookie read off a browser does not give
// away the token of the file.
std::string sessionFor(const QString& token) {
    // HMAC-SHA256 of a fixed text keyed with the token, as 64 hex characters: the same token
    // always gives the same cookie, and a new token gives a new one.
    return QMessageAuthenticationCode::hash("glintra watch session", token.toUtf8(),
                                            QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

QString hostText(const QHostAddress& address) {
    // IPv6 addresses are bracketed so an appended :port stays apart, e.g. [::1]:8149.
    return address.protocol() == QAbstractSocket::IPv6Protocol
               ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
               : address.toString();
}

std::vector<std::string> loopbackHosts(const QHostAddress& address, quint16 port) {
    const QString suffix = QLatin1Char(':') + QString::number(port);
    std::vector<std::string> hosts{(hostText(address) + suffix).toStdString(),
                                   ("localhost" + suffix).toStdString()};
    // A browser leaves out the port it takes for granted.
    if (port == 80) {
        hosts.push_back(hostText(address).toStdString());
        hosts.push_back("localhost");
    }
    return hosts;
}

std::optional<std::uint64_t> queryNumber(const QHttpServerRequest& request, const char* name,
                                         std::uint64_t otherwise) {
    const QString text = request.query().queryItemValue(QLatin1String(name));
    // An absent or empty parameter gives the default rather than an error; a present one must
    // parse whole as an unsigned 64-bit number, so 1x or a value past 2^64-1 gives nullopt.
    if (text.isEmpty()) return otherwise;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

WatchHttp::WatchHttp(WatchSource& source, WatchHttpSettings settings, QObject* parent)
    : QObject(parent),
      source_(source),
      settings_(std::move(settings)),
      documents_(std::make_unique<PageDocuments>()),
      server_(std::make_unique<QHttpServer>()) {
    // Counting starts with what since(0) returns from the log and then follows eventLogged, so
    // /metrics also covers events from before this object existed.
    for (const WatchEvent& event : source_.events().since(0)) counts_.count(event.kind);
    connect(&source_, &WatchSource::eventLogged, this,
            [this](const WatchEvent& event) { counts_.count(event.kind); });
    connect(&source_, &WatchSource::polled, this, [this] { ++counts_.polls; });
    // The stream writes its answers straight to a responder, so it receives the common headers and
    // kNothingRuns up front.
    stream_ = new EventStream(
        source_, commonHeaders() << qMakePair(kContentSecurityPolicy, kNothingRuns), this);
    addRoutes();
}

WatchHttp::~WatchHttp() = default;

bool WatchHttp::listen(QString* error) {
    QString why;
    // On a loopback address no token is read or made and the policy holds none.
    policy_.loopback = settings_.address.isLoopback();
    if (!policy_.loopback) {
        QTextStream log(stderr);
        const auto token = loadOrMakeToken(settings_.tokenFile, log, why);
        if (!token) {
            if (error) *error = why;
            return false;
        }
        policy_.token = token->toStdString();
        policy_.session = sessionFor(*token);
    }
    // Made only after the token step, so a token failure leaves nothing listening; when listen
    // fails it is deleted here at once rather than kept by its parent.
    auto* tcp = new BoundedTcpServer({}, this);
    if (!tcp->listen(settings_.address, settings_.port)) {
        if (error) {
            *error = QStringLiteral("the page cannot listen on %1:%2: %3")
                         .arg(hostText(settings_.address))
                         .arg(settings_.port)
                         .arg(tcp->errorString());
        }
        delete tcp;
        return false;
    }
    // With port 0 the system picks the port, so the real one is read back for url() and the
    // accepted Host values.
    port_ = tcp->serverPort();
    policy_.loopbackHosts = loopbackHosts(settings_.address, port_);
    // The server is bound last, once the policy is complete, so requests never meet a half-filled
    // policy.
    server_->bind(tcp);
    return true;
}

QString WatchHttp::url() const {
    return QStringLiteral("http://%1:%2/").arg(hostText(settings_.address)).arg(port_);
}

void WatchHttp::addRoutes() {
    server_->route("/", [this](const QHttpServerRequest& r) { return page(r); });
    server_->route("/login", [this](const QHttpServerRequest& r) { return login(r); });
    server_->route("/api/controllers",
                   [this](const QHttpServerRequest& r) { return controllers(r); });
    server_->route(
        "/api/controllers/<arg>/identify",
        [this](const QString& mac, const QHttpServerRequest& r) { return identify(mac, r); });
    server_->route("/api/events", [this](const QHttpServerRequest& r) { return events(r); });
    server_->route("/api/map.svg", [this](const QHttpServerRequest& r) { return map(r); });
    server_->route("/metrics", [this](const QHttpServerRequest& r) { return metrics(r); });
    server_->route("/api/stream",
                   [this](const QHttpServerRequest& r, QHttpServerResponder&& responder) {
                       // The same checks as the other API routes, but this handler answers through
                       // the responder, so a refusal gets its headers and is written by hand.
                       std::optional<QHttpServerResponse> refused = refusal(r, false, true);
                       if (!refused && r.method() != Method::Get) refused = methodNotAllowed("GET");
                       if (refused) {
                           addCommonHeaders(*refused);
                           refused->write(std::move(responder));
                           return;
                       }
                       // Without Last-Event-ID or since, the stream begins with the next event.
                       const auto since = queryNumber(r, "since", source_.events().lastSequence());
                       // A missing or unparsable Last-Event-ID reads as 0, and so does an
                       // unparsable since; the larger wins, e.g. since=10 with Last-Event-ID 25
                       // resumes after 25.
                       const std::uint64_t resumed = r.value("Last-Event-ID").toULongLong();
                       stream_->open(std::move(responder), std::max(since.value_or(0), resumed));
                   });
    // Unknown paths get a plain 404; this handler writes to the responder itself, so it adds the
    // common headers itself.
    server_->setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        QHttpServerResponse response =
            plain(QStringLiteral("nothing is served at this address"), Status::NotFound);
        addCommonHeaders(response);
        response.write(std::move(responder));
    });
    server_->afterRequest([](QHttpServerResponse&& response) {
        addCommonHeaders(response);
        return std::move(response);
    });
}

// action is set only for a POST to identify; api chooses JSON errors over the login form or plain
// text.
std::optional<QHttpServerResponse> WatchHttp::refusal(const QHttpServerRequest& request,
                                                      bool action, bool api) const {
    const QByteArray host = request.value("Host");
    const QByteArray authorization = request.value("Authorization");
    const QByteArray cookie = request.value("Cookie");
    const QByteArray origin = request.value("Origin");
    const Access access = decideAccess(policy_, {view(host), view(authorization), view(cookie),
                                                 !origin.isEmpty(), view(origin), action});
    if (access == Access::Allowed) return std::nullopt;
    const QString reason = QString::fromStdString(refusalText(access));
    // When access needs the token, the answer is 401 with a Bearer challenge: the login form for
    // the page, a JSON error for the API. Every other refusal is a 403.
    if (access == Access::NeedsToken) {
        QHttpServerResponse response =
            api ? json(errorJson(reason), Status::Unauthorized)
                : html(documents_->login({}), documents_->loginPolicy(), Status::Unauthorized);
        response.setHeader("WWW-Authenticate", "Bearer realm=\"glintra watch\"");
        return response;
    }
    return api ? json(errorJson(reason), Status::Forbidden) : plain(reason, Status::Forbidden);
}

QHttpServerResponse WatchHttp::page(const QHttpServerRequest& request) const {
    if (auto refused = refusal(request, false, false)) return std::move(*refused);
    // The access check comes before the method check, so a refused client gets the refusal
    // whatever its method.
    if (request.method() != Method::Get) return methodNotAllowed("GET");
    return html(documents_->page(source_.intervalSeconds()), documents_->pagePolicy());
}

QHttpServerResponse WatchHttp::login(const QHttpServerRequest& request) const {
    if (request.method() != Method::Post) return methodNotAllowed("POST");
    const QByteArray origin = request.value("Origin");
    // A form posted from another origin is refused; a post with no Origin header is let through.
    if (!origin.isEmpty() && !sameOrigin(view(origin), view(request.value("Host")))) {
        return plain(QString::fromStdString(refusalText(Access::ForeignOrigin)), Status::Forbidden);
    }
    QHttpServerResponse goHome(Status::SeeOther);
    goHome.setHeader("Location", "/");
    // On loopback there is no token, so the form only sends the browser back to the page.
    if (policy_.loopback) return goHome;
    // The body is read as a URL-encoded form whose token field is fully decoded and trimmed, so a
    // pasted token with spaces around it still matches.
    const QString token = QUrlQuery(QString::fromUtf8(request.body()))
                              .queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded)
                              .trimmed();
    if (!sameSecret(token.toStdString(), policy_.token)) {
        return html(documents_->login(QStringLiteral("That is not the page's token.")),
                    documents_->loginPolicy(), Status::Unauthorized);
    }
    // The cookie carries the session HMAC, not the token; HttpOnly keeps it from scripts, and
    // SameSite=Strict keeps it off requests that other sites start.
    goHome.setHeader("Set-Cookie", QByteArray(kSessionCookie.data(), kSessionCookie.size()) + '=' +
                                       QByteArray::fromStdString(policy_.session) +
                                       "; Path=/; HttpOnly; SameSite=Strict");
    return goHome;
}

QHttpServerResponse WatchHttp::controllers(const QHttpServerRequest& request) const {
    if (auto refused = refusal(request, false, true)) return std::move(*refused);
    if (request.method() != Method::Get) return methodNotAllowed("GET");
    return json(controllersJson(source_.controllers()));
}

QHttpServerResponse WatchHttp::events(const QHttpServerRequest& request) const {
    if (auto refused = refusal(request, false, true)) return std::move(*refused);
    if (request.method() != Method::Get) return methodNotAllowed("GET");
    const auto since = queryNumber(request, "since", 0);
    const auto limit = queryNumber(request, "limit", EventLog::kCapacity);
    if (!since || !limit) {
        return json(errorJson(QStringLiteral("since and limit are whole numbers")),
                    Status::BadRequest);
    }
    std::vector<WatchEvent> list = source_.events().since(*since);
    // The latest of them when there are more than asked for.
    if (list.size() > *limit) list.erase(list.begin(), list.end() - static_cast<long>(*limit));
    return json(eventsJson(list));
}

QHttpServerResponse WatchHttp::map(const QHttpServerRequest& request) const {
    if (auto refused = refusal(request, false, true)) return std::move(*refused);
    if (request.method() != Method::Get) return methodNotAllowed("GET");
    QHttpServerResponse response(QByteArrayLiteral("image/svg+xml"), source_.universeMapSvg());
    // The drawing's own styles apply; nothing in it runs, even when opened on its own.
    response.setHeader(kContentSecurityPolicy,
                       "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'self'");
    return response;
}

QHttpServerResponse WatchHttp::metrics(const QHttpServerRequest& request) const {
    if (auto refused = refusal(request, false, true)) return std::move(*refused);
    if (request.method() != Method::Get) return methodNotAllowed("GET");
    // The shared counts are copied so the interval can be filled in while the method stays const.
    WatchCounts counts = counts_;
    counts.intervalSeconds = source_.intervalSeconds();
    return QHttpServerResponse(
        QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"),
        QByteArray::fromStdString(metricsText(source_.controllers(), counts)));
}

QHttpServerResponse WatchHttp::identify(const QString& mac, const QHttpServerRequest& request) {
    // Only a POST counts as an action in refusal(); any other method passes the plain check and
    // then gets 405.
    const bool post = request.method() == Method::Post;
    if (auto refused = refusal(request, post, true)) return std::move(*refused);
    if (!post) return methodNotAllowed("POST");
    const auto address = parseMac(mac.toStdString());
    if (!address) {
        // Text that is not a MAC gets 404, the same as an unknown controller, not 400.
        return json(errorJson(QStringLiteral("%1 is not a MAC address").arg(mac)),
                    Status::NotFound);
    }
    const QJsonDocument body = QJsonDocument::fromJson(request.body());
    // Only an object whose on is a boolean passes; {"on": 1} or a body that is not JSON gets 400.
    if (!body.isObject() || !body.object().value(QStringLiteral("on")).isBool()) {
        return json(errorJson(QStringLiteral("the body is {\"on\": true} or {\"on\": false}")),
                    Status::BadRequest);
    }
    // The MAC must match a known controller's record before identify is asked; a non-empty text
    // from source_.identify is answered with 409.
    const auto known = source_.controllers();
    if (std::none_of(known.begin(), known.end(),
                     [&](const ControllerStatus& c) { return c.record.MAC == *address; })) {
        return json(errorJson(QStringLiteral("no controller %1 is known")
                                  .arg(QString::fromStdString(macColonText(*address)))),
                    Status::NotFound);
    }
    const QString why = source_.identify(*address, body.object().value("on").toBool());
    if (!why.isEmpty()) return json(errorJson(why), Status::Conflict);
    return json(QByteArrayLiteral("{\"ok\":true}"));
}

}  // namespace glintra::watch
