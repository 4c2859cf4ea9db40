/*
 * Sends the broadcast poll and then one unicast poll to each extra address; only the broadcast's
 * outcome is returned.
 */
#include "link/ControllerChannel.h"

namespace glintra {

SendOutcome ControllerChannel::pollEveryone() {
    const SendOutcome outcome = sendPollRequest(endpoint());
    for (const QString& address : pollAddresses()) sendPollRequest(endpoint(), address);
    return outcome;
}

}  // namespace glintra
