#pragma once

// The messages sent until a reply shows them taken (ConfirmedSends.h), each with how its reply
// is judged.

#include <QString>
#include <functional>

#include "link/ops/ConfirmedSends.h"

namespace glintra {
class UdpEndpoint;
}  // namespace glintra

namespace glintra::ops {

// The configuration message, judged field by field against the reply (replyDifferences).
ConfirmedMessage configurationMessage(std::function<QString(const TGlintraCtrl&)> send);

// The test message for the record's TestMode and TestModeCols: taken when the reply reports that
// mode and, where the reply carries it, that colour.
ConfirmedMessage testMessage(UdpEndpoint& endpoint);

// Identify on or off. No reply tells whether the controller shows itself, so the message goes
// out twice each time (it only switches the indicator) and a reply after it tells that the
// controller is there to have heard it.
ConfirmedMessage identifyMessage(UdpEndpoint& endpoint, bool on);

}  // namespace glintra::ops
