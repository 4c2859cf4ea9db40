#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/ControllerChannel.h"
#include "link/ControllerSends.h"
#include "link/DeviceListModel.h"
#include "model/GlintraCtrl.h"
#include "protocol/Announcements.h"

namespace glintra {

class UdpEndpoint;
class WriteVerifier;

// The program's conversation with its controllers, without any window: the UDP endpoint, the
// search and the list of controllers it fills, the selected controller, and the messages to
// one controller. Failures come back as values; what the user sees of them is the caller's.
class ControllerLink : public ControllerChannel {
    Q_OBJECT
  public:
    explicit ControllerLink(QObject* parent = nullptr);
    ~ControllerLink() override;

    // The endpoint: port 49150 of one local address.
    bool bindTo(const QHostAddress& address);
    bool isBound() const;
    UdpEndpoint& endpoint() override { return *endpoint_; }
    QStringList pollAddresses() const override { return extraPollAddresses_; }
    bool send(const QString& ip, const std::vector<uint8_t>& datagram);

    // Empties the list and broadcasts a poll request, then polls each extra address by
    // unicast; the replies fill the list as they come. Failed when the broadcast could not be
    // sent; an extra address that cannot be reached does not stop the others.
    SendOutcome search();
    // Addresses polled on every search besides the broadcast (see ExtraPollAddresses.h).
    void setExtraPollAddresses(QStringList addresses) {
        extraPollAddresses_ = std::move(addresses);
    }
    const QStringList& extraPollAddresses() const { return extraPollAddresses_; }
    void clearList();
    DeviceListModel& devices() { return *devices_; }
    const DeviceTable& table() const { return devices_->table(); }
    TGlintraCtrl* controller(int32_t index) { return devices_->table().controller(index); }

    // Received datagrams, one at a time, with the address each came from: poll replies fill
    // the list, test announces update their sender's record, diagnostic messages are passed
    // on. A reply or announce that names another address than its sender's is dropped.
    void handleDatagram(std::span<const uint8_t> datagram, const Ipv4& sender);
    void takePollReply(std::span<const uint8_t> datagram);
    void takePollReplyLegacy(std::span<const uint8_t> datagram);
    void takeTestAnnounce(std::span<const uint8_t> datagram);
    void takeTestAnnounce(const TestAnnounce& announce);
    void takeDiagnosticMessage(std::span<const uint8_t> datagram);

    // Checks the next poll reply of a controller just written to against what was sent.
    WriteVerifier& verifier() { return *verifier_; }

    // The selection follows a controller, not a row: after the list was cleared and rebuilt,
    // selected() is the index of the record with the selected controller's MAC address, or -1
    // while that controller is not listed, so an index never names a record that the clearing
    // removed, nor another controller's record.
    void select(int32_t index);
    int32_t selected() const;

  signals:
    // A controller was added to the list.
    void controllerListed();
    // The list was emptied.
    void listCleared();
    // A test announce changed the test fields of the record at `index`.
    void testFieldsChanged(int32_t index);
    void diagnosticReceived(const glintra::DiagnosticMessage& message);

  private:
    void takeDecodedReply(std::span<const uint8_t> datagram, const Ipv4& address,
                          std::optional<TGlintraCtrl> (*decode)(std::span<const uint8_t>));

    UdpEndpoint* endpoint_;
    DeviceListModel* devices_;
    QStringList extraPollAddresses_;
    WriteVerifier* verifier_;
    // Counts the clearings of the list: a selection made before the latest clearing is looked
    // up again by MAC address.
    uint64_t listGeneration_ = 0;
    mutable int32_t selected_ = -1;
    mutable uint64_t selectionGeneration_ = 0;
    MacAddress selectedMac_{};
};

}  // namespace glintra
