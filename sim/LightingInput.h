#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "sim/LightingReceiver.h"
#include "sim/UdpEndpoint.h"

namespace glintra::sim {

// The controllers' lighting inputs on the network (glintra-sim --receive-lighting): UDP 5568
// for sACN and 6454 for Art-Net, bound to every address, so unicasts to each controller and
// Art-Net broadcasts arrive with the address they were sent to. sACN's multicast groups
// (239.255.hi.lo) are joined for every universe an sACN controller listens to, on the
// interface of each such controller's address. A socket holds at most
// net.ipv4.igmp_max_memberships groups (20 unless raised), so further sockets on the same
// port take the groups that no longer fit; each socket receives only its own groups, so a
// datagram is read once.
class LightingInput : public QObject {
    Q_OBJECT
  public:
    using Log = std::function<void(const std::string&)>;

    LightingInput(const Fleet& fleet, Log log, std::function<void()> changed,
                  QObject* parent = nullptr);
    ~LightingInput() override;

    // Opens the sockets and joins the groups; false with a reason when it cannot.
    bool start(QString& error);
    // After a change of the fleet (a new configuration or address): new layouts, new groups.
    void refresh();

    const LightingReceiver& receiver() const { return receiver_; }
    std::size_t socketCount() const { return sacn_.size(); }

  private:
    bool addSacnSocket(std::string& error);
    void joinGroups();
    void read(UdpEndpoint& socket, bool sacn);
    void expire();

    const Fleet& fleet_;
    Log log_;
    std::function<void()> changed_;
    LightingReceiver receiver_;
    std::vector<std::unique_ptr<UdpEndpoint>> sacn_;
    UdpEndpoint artNet_;
    std::set<std::pair<uint32_t, uint32_t>> joined_;  // (group, interface address)
    QElapsedTimer clock_;
    QTimer expiry_;
    bool groupsFull_ = false;
};

}  // namespace glintra::sim
