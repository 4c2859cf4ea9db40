#pragma once

// glintra watch's service: polls the controllers every few seconds on its own endpoint (each poll
// sent three times within its window, so a lost datagram does not make a controller missing),
// hears their diagnostic announcements in between, turns what changed into events, and keeps
// them in the log, in the events file and on standard error. The outlets (page, MQTT, webhook)
// read it through WatchSource.

#include <QHostAddress>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "link/Adapters.h"
#include "rules/fleet/HealthRules.h"
#include "rules/watch/FleetWatch.h"
#include "rules/watch/UniverseWatch.h"
#include "watch/EventFile.h"
#include "watch/WatchSource.h"

class QTextStream;

namespace glintra {
class UdpEndpoint;
}
namespace glintra::live {
class LiveMonitor;
}

namespace glintra::watch {

struct WatchSettings {
    AdapterEntry adapter;       // the endpoint binds to its address; the monitor listens on it
    QStringList pollAddresses;  // polled by unicast besides every broadcast
    int everySeconds = 5;
    QString stateDir;  // the events file goes here
    fleet::HealthSettings health;
    // The universes of the show to watch on the network; none: no monitor.
    std::set<live::UniverseKey> showUniverses;
};

class WatchService : public WatchSource {
    Q_OBJECT
  public:
    // A controller missing for this long is forgotten.
    static constexpr std::int64_t kForgetAfterMs = 24LL * 60 * 60 * 1000;

    WatchService(WatchSettings settings, QTextStream& log, QObject* parent = nullptr);
    ~WatchService() override;

    // Binds the endpoint, opens the events file and polls at once, then every interval. False
    // with the reason in `error`.
    bool start(QString& error);

    std::vector<ControllerStatus> controllers() const override { return fleet_.controllers(); }
    const EventLog& events() const override { return log_; }
    int intervalSeconds() const override { return settings_.everySeconds; }
    QString identify(const MacAddress& mac, bool on) override;
    QByteArray universeMapSvg() const override;

    // Logs an event made elsewhere (the universes the show uses), stamped now.
    void logEvent(WatchEvent event);
    std::uint64_t polls() const { return polls_; }

  private:
    void startPoll();
    void sendPolls();
    void finishPoll();
    void handleDatagram(std::span<const uint8_t> datagram, const Ipv4& sender);
    void record(std::vector<WatchEvent> events);
    void checkUniverses();

    WatchSettings settings_;
    QTextStream& out_;
    UdpEndpoint* endpoint_ = nullptr;
    QTimer every_;
    QTimer window_;
    std::vector<std::unique_ptr<QTimer>> repeats_;
    std::vector<TGlintraCtrl> replies_;
    bool polling_ = false;
    std::uint64_t polls_ = 0;
    FleetWatch fleet_;
    EventLog log_;
    EventFile file_;
    live::LiveMonitor* monitor_ = nullptr;
    std::unique_ptr<UniverseWatch> universes_;
    QTimer universeCheck_;
};

}  // namespace glintra::watch
