#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra {

class UdpEndpoint;

// What became of a message to one controller.
enum class SendOutcome {
    Sent,     // the datagram went out
    NotSent,  // the message does not exist for the controller's protocol version
    Failed,   // the socket is unbound or the system refused the datagram
};

// Every message travels to port 49150: to the controller's own address, or to everyone for
// the messages that carry the controller's MAC and reach it whatever its address.
inline const QString kBroadcastAddress = QStringLiteral("255.255.255.255");

QString destinationOf(const TGlintraCtrl& record);

// The search's poll request, to everyone on the bound adapter's network.
SendOutcome sendPollRequest(UdpEndpoint& endpoint, const QString& to = kBroadcastAddress);

// Messages built from a controller's record. Each sends nothing (NotSent) when the message
// has no layout for the record's protocol version.
SendOutcome sendConfig(UdpEndpoint& endpoint, const TGlintraCtrl& record);
SendOutcome sendConfigLegacy(UdpEndpoint& endpoint, const TGlintraCtrl& record);
SendOutcome sendNetworkSettings(UdpEndpoint& endpoint, const TGlintraCtrl& record);
SendOutcome sendTest(UdpEndpoint& endpoint, const TGlintraCtrl& record, int testMode);
SendOutcome sendIdentify(UdpEndpoint& endpoint, const TGlintraCtrl& record, bool identifyEnable,
                         uint8_t duration);
SendOutcome sendBootloader(UdpEndpoint& endpoint, const TGlintraCtrl& record);
SendOutcome sendBootloaderLegacy(UdpEndpoint& endpoint, const TGlintraCtrl& record);
// The bootloader request of the record's generation: the legacy layout for a controller of
// protocol version 4 or below, the current one otherwise.
SendOutcome sendBootloaderRequest(UdpEndpoint& endpoint, const TGlintraCtrl& record);

}  // namespace glintra
