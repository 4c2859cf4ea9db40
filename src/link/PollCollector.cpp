#include "link/PollCollector.h"

#include <QEventLoop>
#include <QTimer>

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

SendOutcome PollCollector::poll(int limitMs, const QString& to, const Enough& enough) {
    replies_.clear();
    lengths_.clear();
    heard_.clear();
    const SendOutcome sent = sendPollRequest(*endpoint_, to);
    if (sent != SendOutcome::Sent) return sent;
    if (to == kBroadcastAddress) {
        for (const QString& address : extraPollAddresses_) sendPollRequest(*endpoint_, address);
    }

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    enough_ = enough;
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
    if (repliesWatched()) emit pollReplyHeard(*record);
    if (!heard_.emplace(record->CurrentIP, record->MAC).second) return;
    replies_.push_back(std::move(*record));
    lengths_.push_back(datagram.size());
    emit replyCollected();
    if (enough_ && stop_ && enough_(replies_)) stop_();
}

}  // namespace glintra
