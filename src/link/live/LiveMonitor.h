#pragma once

#include "protocol/ArtNet.h"
#include "protocol/E131.h"
#include "rules/live/SourceTable.h"
#include "rules/live/UniverseLevels.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "link/Adapters.h"

namespace glintra::live {

// An Art-Net node that answered the monitor's ArtPoll.
struct LiveNode {
    QString address;
    QString shortName;
    QString longName;
    std::vector<uint16_t> outputs;  // the port addresses its output ports take
    int64_t lastSeenMs = 0;
};

// Listens on the chosen adapter for sACN and Art-Net and keeps, per universe, who sends what
// (SourceTable). The sockets are bound to the wildcard address with address sharing, so the
// monitor runs beside other receivers on the machine, and joined to the multicast groups on
// the adapter's interface only; datagrams that arrived on another interface are dropped.
// (Linux hands multicast datagrams only to sockets bound to the wildcard or to the group, never
// to one bound to the adapter's own address.) A socket may join only so many groups (20 unless
// net.ipv4.igmp_max_memberships says otherwise), so sACN takes as many sockets as the universes
// need, each receiving only the groups it joined. Only packets that pass the decoders' checks
// are counted, and give the levels each universe shows (UniverseLevels).
class LiveMonitor : public QObject {
    Q_OBJECT
  public:
    static constexpr int kPollIntervalMs = 2500;
    static constexpr int kExpiryCheckMs = 250;

    explicit LiveMonitor(QObject* parent = nullptr);

    // Opens both ports and joins the discovery group, the groups of `extraUniverses` and
    // those of the patch's sACN universes, in that order, until the system refuses one.
    // False, with error() saying why, when a port cannot be opened.
    bool start(const AdapterEntry& adapter, const std::set<live::UniverseKey>& patch,
               const std::vector<uint16_t>& extraUniverses);
    void stop();

    QString error() const { return error_; }
    // How many groups were wanted and joined, and which universes the system refused to watch
    // and why (empty when every group was joined).
    int groupsWanted() const { return groupsWanted_; }
    int groupsJoined() const { return groupsJoined_; }
    QString joinProblem() const { return joinProblem_; }

    // Milliseconds since start(): the clock the table's times are given in.
    int64_t nowMs() const { return clock_.isValid() ? clock_.elapsed() : 0; }
    std::vector<live::UniverseState> universes() { return table_.universes(nowMs()); }
    const std::set<live::UniverseKey>& conflictsSeen() const { return table_.conflictsSeen(); }
    // The slot values the universe shows now (UniverseLevels), valid until the next datagram
    // is taken; empty when nobody sends to it.
    std::span<const uint8_t> levelsOf(live::UniverseKey key) const {
        return levels_.levelsOf(key, nowMs());
    }
    std::vector<LiveNode> nodes() const;
    // The universes each sACN source lists in its discovery packets, by source name.
    const std::map<e131::Cid, std::pair<std::string, std::set<uint16_t>>>& discovered() const {
        return discovered_;
    }
    uint64_t packetsRefused() const { return refused_; }

  Q_SIGNALS:
    void sourceAppeared(live::UniverseKey key, const live::SourceState& source);
    // `terminated`: the source ended its stream; otherwise it fell silent.
    void sourceGone(live::UniverseKey key, const live::SourceState& source, bool terminated);
    void conflictStarted(live::UniverseKey key);
    void nodeFound(const LiveNode& node);

  private:
    bool openSocket(QUdpSocket& socket, quint16 port);
    QUdpSocket* addSacnSocket();
    bool join(QUdpSocket& socket, uint16_t universe, int& error);
    void joinGroups(const std::vector<uint16_t>& universes);
    void readPending(QUdpSocket& socket, bool sacn);
    void takeSacn(const QNetworkDatagram& datagram);
    void takeArtNet(const QNetworkDatagram& datagram);
    void take(const live::Sighting& frame, std::span<const uint8_t> levels);
    void expire();
    void poll();

    QUdpSocket sacn_;
    // The sACN sockets opened for the groups past what `sacn_` may join.
    std::vector<std::unique_ptr<QUdpSocket>> moreSacn_;
    QUdpSocket artnet_;
    QTimer expiryTimer_;
    QTimer pollTimer_;
    QElapsedTimer clock_;
    AdapterEntry adapter_;
    int interfaceIndex_ = 0;
    QNetworkInterface interface_;
    live::SourceTable table_;
    live::UniverseLevels levels_;
    std::map<QString, LiveNode> nodes_;
    std::map<e131::Cid, std::pair<std::string, std::set<uint16_t>>> discovered_;
    int groupsWanted_ = 0;
    int groupsJoined_ = 0;
    QString joinProblem_;
    QString error_;
    uint64_t refused_ = 0;
    // The sockets whose next reading is already queued on the event loop.
    std::set<const QUdpSocket*> readScheduled_;
};

}  // namespace glintra::live
