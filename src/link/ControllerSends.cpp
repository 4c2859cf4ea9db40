/*
 * Builds each controller message with its encoder and sends it through the endpoint, reporting a
 * SendOutcome. An encoder that yields no datagram gives NotSent without touching the socket, and a
 * datagram the endpoint refuses gives Failed. Messages that name the controller by MAC go to the
 * broadcast address; the rest go to the record's current IP.
 */
#include "link/ControllerSends.h"

#include <optional>

#include "link/UdpEndpoint.h"
#include "model/ControllerRules.h"
#include "protocol/CommandMessages.h"
#include "protocol/ConfigMessages.h"

namespace glintra {

namespace {

// The endpoint's bool result alone decides between Sent and Failed.
SendOutcome sendIfBuilt(UdpEndpoint& endpoint, const QString& to,
                        const std::optional<std::vector<uint8_t>>& datagram) {
    if (!datagram) return SendOutcome::NotSent;
    return endpoint.send(to, *datagram) ? SendOutcome::Sent : SendOutcome::Failed;
}

}  // namespace

QString destinationOf(const TGlintraCtrl& record) {
    return QString::fromStdString(addressText(record.CurrentIP));
}

SendOutcome sendPollRequest(UdpEndpoint& endpoint, const QString& to) {
    return sendIfBuilt(endpoint, to, encodePollRequest());
}

SendOutcome sendConfig(UdpEndpoint& endpoint, const TGlintraCtrl& record) {
    return sendIfBuilt(endpoint, destinationOf(record), encodeConfig(record));
}

SendOutcome sendConfigLegacy(UdpEndpoint& endpoint, const TGlintraCtrl& record) {
    return sendIfBuilt(endpoint, destinationOf(record), encodeConfigLegacy(record));
}

SendOutcome sendNetworkSettings(UdpEndpoint& endpoint, const TGlintraCtrl& record) {
    // The controller may not be reachable at its address yet: the message names it by MAC.
    return sendIfBuilt(endpoint, kBroadcastAddress, encodeNetworkSettings(record));
}

SendOutcome sendTest(UdpEndpoint& endpoint, const TGlintraCtrl& record, int testMode) {
    return sendIfBuilt(endpoint, destinationOf(record), encodeTestSet(record, testMode));
}

// Broadcast like the network settings, so the identify reaches the controller whatever its current
// address.
SendOutcome sendIdentify(UdpEndpoint& endpoint, const TGlintraCtrl& record, bool identifyEnable,
                         uint8_t duration) {
    return sendIfBuilt(endpoint, kBroadcastAddress,
                       encodeIdentify(record, identifyEnable, duration));
}

SendOutcome sendBootloader(UdpEndpoint& endpoint, const TGlintraCtrl& record) {
    return sendIfBuilt(endpoint, destinationOf(record), encodeBootloader(record));
}

// The legacy encoder takes no record; the record here only picks the destination.
SendOutcome sendBootloaderLegacy(UdpEndpoint& endpoint, const TGlintraCtrl& record) {
    return sendIfBuilt(endpoint, destinationOf(record), encodeBootloaderLegacy());
}

// isLegacy chooses between the two layouts, so a caller never has to know the controller's
// generation.
SendOutcome sendBootloaderRequest(UdpEndpoint& endpoint, const TGlintraCtrl& record) {
    return isLegacy(record) ? sendBootloaderLegacy(endpoint, record)
                            : sendBootloader(endpoint, record);
}

}  // namespace glintra
