/*
 * Runs one timed poll round without a window. It sends the poll request, repeats it at evenly
 * spread times, and runs a local event loop until the time limit ends or the caller's Enough test
 * is met. Datagrams reach handleDatagram through the endpoint's callback, which keeps one record
 * per address and MAC pair with its latest reply and length. enough_ and stop_ are set only while
 * poll's loop runs, so replies heard outside it are stored but end nothing.
 */
#include "link/PollCollector.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

#include "link/UdpEndpoint.h"
#include "protocol/Header.h"
#include "protocol/Inbound.h"
#include "protocol/PollReply.h"

namespace glintra {

PollCollector::PollCollector(QObject* parent)
    : ControllerChannel(parent),
      endpoint_(new UdpEndpoint([this](std::span<const uint8_t> datagram,
                                       const Ipv4& sender) { handleDatagram(datagram, sender); },
                                this)) {}

PollCollector::~PollCollector() = default;

bool PollCollector::bindTo(const QHostAddress& address) {
    return endpoint_->bindTo(address);
}

// Results of an earlier round are dropped, so the lists describe only this one.
SendOutcome PollCollector::poll(int limitMs, const QString& to, const Enough& enough) {
    replies_.clear();
    lengths_.clear();
    heard_.clear();
    const auto sendOnce = [&] {
        const SendOutcome sent = sendPollRequest(*endpoint_, to);
        // Extra addresses are polled only after a broadcast that went out; a poll aimed at one
        // address stays a single unicast.
        if (sent == SendOutcome::Sent && to == kBroadcastAddress) {
            for (const QString& address : extraPollAddresses_) sendPollRequest(*endpoint_, address);
        }
        return sent;
    };
    const SendOutcome sent = sendOnce();
    // A first send that is NotSent or Failed returns at once, without waiting.
    if (sent != SendOutcome::Sent) return sent;

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The repeats are spread over the time, so a short loss does not take them all.
    std::vector<std::unique_ptr<QTimer>> repeats;
    // With searchPolls_ of 3 and limitMs of 1500, repeats fire at 500 and 1000 ms; with 1 or less
    // there are none, and repeat outcomes are ignored.
    for (int k = 1; k < searchPolls_; ++k) {
        auto repeat = std::make_unique<QTimer>();
        repeat->setSingleShot(true);
        connect(repeat.get(), &QTimer::timeout, &loop, sendOnce);
        repeat->start(limitMs * k / searchPolls_);
        repeats.push_back(std::move(repeat));
    }
    enough_ = enough;
    // stop_ holds a reference to the local loop, so it is cleared after exec returns, before the
    // loop is destroyed.
    stop_ = [&loop] { loop.quit(); };
    limit.start(limitMs);
    loop.exec();
    enough_ = {};
    stop_ = {};
    return SendOutcome::Sent;
}

void PollCollector::handleDatagram(std::span<const uint8_t> datagram, const Ipv4& sender) {
    const Inbound inbound = readInbound(datagram);
    if (!namesItsOwnSender(inbound, sender)) return;
    std::optional<TGlintraCtrl> record;
    switch (inbound.route) {
        case Route::PollReplyCurrent:
            record = decodePollReply(datagram);
            break;
        case Route::PollReplyLegacy:
            record = decodePollReplyLegacy(datagram);
            break;
        default:
            return;
    }
    if (!record) return;
    if (repliesWatched()) emit pollReplyHeard(*record, datagram.size());
    // A repeated reply is the same controller: the latest one is kept, in its first place.
    const auto [known, added] =
        heard_.emplace(std::pair{record->CurrentIP, record->MAC}, replies_.size());
    // A replaced entry keeps its first index, emits no replyCollected and does not rerun enough_;
    // only a new pair can end the poll.
    if (!added) {
        replies_[known->second] = std::move(*record);
        lengths_[known->second] = datagram.size();
        return;
    }
    replies_.push_back(std::move(*record));
    lengths_.push_back(datagram.size());
    emit replyCollected();
    // enough_ sees every reply collected so far, after each new controller; true ends the loop
    // before the limit.
    if (enough_ && stop_ && enough_(replies_)) stop_();
}

}  // namespace glintra
