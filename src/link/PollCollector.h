#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "link/ControllerChannel.h"
#include "link/ControllerSends.h"
#include "model/GlintraCtrl.h"

namespace glintra {

class UdpEndpoint;

// The poll replies that come in while a command waits: every controller that answered, once
// per address and MAC. Unlike the window's list, two controllers answering from one address
// are both kept, so a command can tell that an address names more than one controller.
class PollCollector : public ControllerChannel {
    Q_OBJECT
  public:
    // Looked at after each new reply: true ends the wait early.
    using Enough = std::function<bool(const std::vector<TGlintraCtrl>& replies)>;

    explicit PollCollector(QObject* parent = nullptr);
    ~PollCollector() override;

    bool bindTo(const QHostAddress& address);
    UdpEndpoint& endpoint() override { return *endpoint_; }
    QStringList pollAddresses() const override { return extraPollAddresses_; }

    // Forgets earlier replies, sends a poll request to `to` (and, when that is the broadcast,
    // to each extra address by unicast) and gathers replies for `limitMs` or until `enough`
    // holds. With several search polls the request goes out again, spread over the time.
    // Failed when the request to `to` could not be sent.
    SendOutcome poll(int limitMs, const QString& to = kBroadcastAddress, const Enough& enough = {});

    // Addresses polled besides every broadcast (see ExtraPollAddresses.h).
    void setExtraPollAddresses(QStringList addresses) {
        extraPollAddresses_ = std::move(addresses);
    }

    // How many times each poll's request goes out within its time: once by default; more on a
    // network that may lose datagrams.
    void setSearchPolls(int times) { searchPolls_ = std::max(1, times); }

    const std::vector<TGlintraCtrl>& replies() const { return replies_; }
    // The length of each reply, in the same order: a legacy reply's length says which fields
    // it carries.
    const std::vector<std::size_t>& replyLengths() const { return lengths_; }

    // A reply that names another address than the one it came from is not collected; a repeated
    // reply from the same address and MAC replaces the earlier one (the latest wins).
    void handleDatagram(std::span<const uint8_t> datagram, const Ipv4& sender);

  signals:
    // A reply from a controller not heard from before in this poll (not its repeats).
    void replyCollected();

  private:
    UdpEndpoint* endpoint_;
    QStringList extraPollAddresses_;
    std::vector<TGlintraCtrl> replies_;
    std::vector<std::size_t> lengths_;
    // Where each address and MAC heard is in the replies.
    std::map<std::pair<Ipv4, MacAddress>, std::size_t> heard_;
    int searchPolls_ = 1;
    Enough enough_;
    std::function<void()> stop_;
};

}  // namespace glintra
