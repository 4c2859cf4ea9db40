/*
 * Parses a received datagram's header once and, by route, pulls out only what the sender check
 * needs: the address a poll reply names, or the decoded test announce. namesItsOwnSender then
 * compares that against the address the datagram arrived from.
 */
#include "protocol/Inbound.h"

#include "protocol/PollReply.h"

namespace glintra {

Inbound readInbound(std::span<const uint8_t> datagram) {
    Inbound inbound;
    const auto header = parseHeader(datagram);
    // Without a valid header the result keeps the default Drop route, and both optionals stay
    // empty.
    if (!header) return inbound;
    inbound.header = *header;
    inbound.route = routeOf(*header);
    switch (inbound.route) {
        case Route::PollReplyLegacy:
        case Route::PollReplyCurrent:
            inbound.replyAddress = pollReplyAddress(datagram, *header);
            break;
        case Route::TestAnnounce:
            inbound.announce = decodeTestAnnounce(datagram);
            break;
        case Route::Diagnostic:
        case Route::Drop:
            break;
    }
    return inbound;
}

bool namesItsOwnSender(const Inbound& inbound, const Ipv4& sender) {
    switch (inbound.route) {
        case Route::PollReplyLegacy:
        case Route::PollReplyCurrent:
            // An empty replyAddress (a reply too short to name an address) fails this test, so the
            // reply is rejected.
            return inbound.replyAddress && *inbound.replyAddress == sender;
        case Route::TestAnnounce:
            return inbound.announce && inbound.announce->sender == sender;
        case Route::Diagnostic:
        case Route::Drop:
            break;
    }
    // Diagnostic and dropped datagrams name no address, so there is nothing to contradict their
    // sender.
    return true;
}

bool namesItsOwnSender(std::span<const uint8_t> datagram, const Ipv4& sender) {
    return namesItsOwnSender(readInbound(datagram), sender);
}

}  // namespace glintra
