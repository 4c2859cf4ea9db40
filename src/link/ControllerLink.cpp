/*
 * Turns datagrams from the UDP endpoint into changes to the device list, the write verifier and
 * the link's signals, and keeps the selected controller across clearings of the list. Each
 * datagram is read once by readInbound, dropped unless it names its own sender, then dispatched by
 * its route. Poll replies meet in takeDecodedReply, which skips the full decode of an already
 * listed address unless a write is being checked or replies are watched. Clearing the list bumps
 * listGeneration_, and selected() uses that count to look the selected controller up again by MAC.
 */
#include "link/ControllerLink.h"

#include "link/UdpEndpoint.h"
#include "link/WriteVerifier.h"
#include "protocol/Header.h"
#include "protocol/Inbound.h"
#include "protocol/PollReply.h"

namespace glintra {

// Every datagram the endpoint receives goes to handleDatagram through this callback; the endpoint,
// model and verifier are each created with the link as parent.
ControllerLink::ControllerLink(QObject* parent)
    : ControllerChannel(parent),
      endpoint_(new UdpEndpoint([this](std::span<const uint8_t> datagram,
                                       const Ipv4& sender) { handleDatagram(datagram, sender); },
                                this)),
      devices_(new DeviceListModel(this)),
      verifier_(new WriteVerifier(this)) {}

ControllerLink::~ControllerLink() = default;

bool ControllerLink::bindTo(const QHostAddress& address) {
    return endpoint_->bindTo(address);
}

bool ControllerLink::isBound() const {
    return endpoint_->isBound();
}

bool ControllerLink::send(const QString& ip, const std::vector<uint8_t>& datagram) {
    return endpoint_->send(ip, datagram);
}

// The bumped generation makes any earlier selection stale, so the next selected() searches for its
// MAC instead of trusting the old row.
void ControllerLink::clearList() {
    devices_->clear();
    ++listGeneration_;
    emit listCleared();
}

// Clearing first makes every reply that follows unlisted, so each is decoded and added; the extra
// addresses' outcomes are not reported.
SendOutcome ControllerLink::search() {
    clearList();
    const SendOutcome outcome = sendPollRequest(*endpoint_);
    for (const QString& address : extraPollAddresses_) sendPollRequest(*endpoint_, address);
    return outcome;
}

void ControllerLink::handleDatagram(std::span<const uint8_t> bytes, const Ipv4& sender) {
    // Read once: the route, and the address or announce the sender check needs, are what the
    // steps below take instead of reading the datagram again.
    const Inbound inbound = readInbound(bytes);
    // Drops a reply or announce whose named address differs from the datagram's sender, before
    // anything is decoded.
    if (!namesItsOwnSender(inbound, sender)) return;
    switch (inbound.route) {
        case Route::PollReplyLegacy:
            // Dereferencing replyAddress relies on readInbound setting it whenever the route is
            // one of the two poll-reply routes.
            takeDecodedReply(bytes, *inbound.replyAddress, decodePollReplyLegacy);
            break;
        case Route::PollReplyCurrent:
            takeDecodedReply(bytes, *inbound.replyAddress, decodePollReply);
            break;
        case Route::TestAnnounce:
            takeTestAnnounce(*inbound.announce);
            break;
        case Route::Diagnostic:
            takeDiagnosticMessage(bytes);
            break;
        case Route::Drop:
            break;
    }
}

// Reached without handleDatagram, so no sender check is made here: the address is read from the
// datagram itself, and a datagram without one is ignored.
void ControllerLink::takePollReply(std::span<const uint8_t> datagram) {
    if (const auto address = pollReplyAddress(datagram)) {
        takeDecodedReply(datagram, *address, decodePollReply);
    }
}

void ControllerLink::takePollReplyLegacy(std::span<const uint8_t> datagram) {
    if (const auto address = pollReplyAddress(datagram)) {
        takeDecodedReply(datagram, *address, decodePollReplyLegacy);
    }
}

void ControllerLink::takeDecodedReply(
    std::span<const uint8_t> datagram, const Ipv4& address,
    std::optional<TGlintraCtrl> (*decode)(std::span<const uint8_t>)) {
    // A listed address is dropped before the full decode: repeated replies are common while
    // a burst of answers to the same search comes in. A controller that was just written to
    // is decoded all the same, so its settings can be checked.
    const bool listed = table().isListed(address);
    // Returns only when nothing would use the decode: the third reply from a listed controller
    // during a search, with no write being checked and no watcher, stops here.
    if (listed && !verifier_->waiting() && !repliesWatched()) return;
    auto record = decode(datagram);
    if (!record) return;
    // Watchers get every decoded reply, including those of listed controllers, with the datagram
    // length.
    if (repliesWatched()) emit pollReplyHeard(*record, datagram.size());
    // The verifier gets every decoded reply, listed or not, together with its length.
    verifier_->takeReply(*record, datagram.size());
    // A listed record is never replaced here; controllerListed is emitted only when add actually
    // inserts a row.
    if (!listed && devices_->add(std::move(*record))) emit controllerListed();
}

void ControllerLink::takeTestAnnounce(std::span<const uint8_t> datagram) {
    if (const auto announce = decodeTestAnnounce(datagram)) takeTestAnnounce(*announce);
}

void ControllerLink::takeTestAnnounce(const TestAnnounce& announce) {
    // An announce from an address that is not listed is ignored, and testFieldsChanged is emitted
    // only when applyTestAnnounce reports a change.
    const auto index = table().recordWithAddress(announce.sender);
    if (!index) return;
    if (applyTestAnnounce(*controller(*index), announce)) emit testFieldsChanged(*index);
}

void ControllerLink::takeDiagnosticMessage(std::span<const uint8_t> datagram) {
    if (const auto message = decodeDiagnosticMessage(datagram)) emit diagnosticReceived(*message);
}

// An index without a record leaves the selection unchanged; the MAC is stored so the controller
// can be found again after a clearing.
void ControllerLink::select(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    selected_ = index;
    selectionGeneration_ = listGeneration_;
    selectedMac_ = record->MAC;
}

int32_t ControllerLink::selected() const {
    // For example, row 3 selected, list cleared, controller heard again at row 0: the scan returns
    // 0 and caches it. While the MAC is not listed, -1 comes back and the scan repeats on each
    // call.
    if (selected_ < 0 || selectionGeneration_ == listGeneration_) return selected_;
    const auto& records = table().controllers();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].MAC == selectedMac_) {
            selected_ = static_cast<int32_t>(i);
            selectionGeneration_ = listGeneration_;
            return selected_;
        }
    }
    return -1;
}

}  // namespace glintra
