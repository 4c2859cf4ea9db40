#pragma once

// glintra watch's web page and HTTP API:
//   GET  /                                  the page (fleet table, event log, map, identify)
//   POST /login                             the page's login form (the token as "token")
//   GET  /api/controllers                   the controllers as JSON
//   GET  /api/events?since=N[&limit=M]      the events after sequence N as JSON
//   GET  /api/stream                        the events as they happen (Server-Sent Events)
//   GET  /api/map.svg                       the universe map
//   POST /api/controllers/MAC/identify      {"on": true|false}
//   GET  /metrics                           Prometheus' text format
// Nothing else is served. Who may ask is in AccessRules; what a client may hold of the
// service is bounded by BoundedTcpServer. Nothing here waits: the polls go on whatever the
// clients do.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "watch/http/AccessRules.h"
#include "watch/http/MetricsText.h"

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

namespace glintra::watch {

class WatchSource;
class EventStream;
class PageDocuments;
class BoundedTcpServer;

struct WatchHttpSettings {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8149;  // 0: any free port (see WatchHttp::port)
    // Where the token is kept; needed on any address but a loopback one.
    QString tokenFile;
};

class WatchHttp : public QObject {
    Q_OBJECT
  public:
    WatchHttp(WatchSource& source, WatchHttpSettings settings, QObject* parent = nullptr);
    ~WatchHttp() override;

    // Reads or makes the token (off loopback) and listens. False with the reason in `error`.
    bool listen(QString* error);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:8149/"
    QString url() const;

  private:
    void addRoutes();
    std::optional<QHttpServerResponse> refusal(const QHttpServerRequest& request, bool action,
                                               bool api) const;
    QHttpServerResponse page(const QHttpServerRequest& request) const;
    QHttpServerResponse login(const QHttpServerRequest& request) const;
    QHttpServerResponse controllers(const QHttpServerRequest& request) const;
    QHttpServerResponse events(const QHttpServerRequest& request) const;
    QHttpServerResponse map(const QHttpServerRequest& request) const;
    QHttpServerResponse metrics(const QHttpServerRequest& request) const;
    QHttpServerResponse identify(const QString& mac, const QHttpServerRequest& request);

    WatchSource& source_;
    WatchHttpSettings settings_;
    AccessPolicy policy_;
    WatchCounts counts_;
    quint16 port_ = 0;
    std::unique_ptr<PageDocuments> documents_;
    std::unique_ptr<QHttpServer> server_;
    EventStream* stream_ = nullptr;
};

}  // namespace glintra::watch
