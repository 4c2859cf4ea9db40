#include "link/ControllerLink.h"

#include "link/UdpEndpoint.h"
#include "link/WriteVerifier.h"
#include "protocol/Header.h"
#include "protocol/PollReply.h"
#include "protocol/SenderCheck.h"

namespace glintra {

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

void ControllerLink::clearList() {
    devices_->clear();
    ++listGeneration_;
    emit listCleared();
}

SendOutcome ControllerLink::search() {
    clearList();
    const SendOutcome outcome = sendPollRequest(*endpoint_);
    for (const QString& address : extraPollAddresses_) sendPollRequest(*endpoint_, address);
    return outcome;
}

void ControllerLink::handleDatagram(std::span<const uint8_t> bytes, const Ipv4& sender) {
    if (!namesItsOwnSender(bytes, sender)) return;
    switch (routeDatagram(bytes)) {
        case Route::PollReplyLegacy:
            takePollReplyLegacy(bytes);
            break;
        case Route::PollReplyCurrent:
            takePollReply(bytes);
            break;
        case Route::TestAnnounce:
            takeTestAnnounce(bytes);
            break;
        case Route::Diagnostic:
            takeDiagnosticMessage(bytes);
            break;
        case Route::Drop:
            break;
    }
}

void ControllerLink::takePollReply(std::span<const uint8_t> datagram) {
    takeDecodedReply(datagram, decodePollReply);
}

void ControllerLink::takePollReplyLegacy(std::span<const uint8_t> datagram) {
    takeDecodedReply(datagram, decodePollReplyLegacy);
}

void ControllerLink::takeDecodedReply(
    std::span<const uint8_t> datagram,
    std::optional<TGlintraCtrl> (*decode)(std::span<const uint8_t>)) {
    // A listed address is dropped before the full decode: repeated replies are common while
    // a burst of answers to the same search comes in. A controller that was just written to
    // is decoded all the same, so its settings can be checked.
    const auto address = pollReplyAddress(datagram);
    if (!address) return;
    const bool listed = table().isListed(*address);
    if (listed && !verifier_->waiting() && !repliesWatched()) return;
    auto record = decode(datagram);
    if (!record) return;
    if (repliesWatched()) emit pollReplyHeard(*record);
    verifier_->takeReply(*record, datagram.size());
    if (!listed && devices_->add(std::move(*record))) emit controllerListed();
}

void ControllerLink::takeTestAnnounce(std::span<const uint8_t> datagram) {
    const auto announce = decodeTestAnnounce(datagram);
    if (!announce) return;
    const auto index = table().recordWithAddress(announce->sender);
    if (!index) return;
    if (applyTestAnnounce(*controller(*index), *announce)) emit testFieldsChanged(*index);
}

void ControllerLink::takeDiagnosticMessage(std::span<const uint8_t> datagram) {
    if (const auto message = decodeDiagnosticMessage(datagram)) emit diagnosticReceived(*message);
}

void ControllerLink::select(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    selected_ = index;
    selectionGeneration_ = listGeneration_;
    selectedMac_ = record->MAC;
}

int32_t ControllerLink::selected() const {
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
