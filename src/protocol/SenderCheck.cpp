/*
 * Checks that a poll reply or test announce names the address it arrived from, working straight
 * from the bytes. routeDatagram picks the case, then pollReplyAddress or decodeTestAnnounce reads
 * the named address; every other route passes.
 */
#include "protocol/SenderCheck.h"

#include "protocol/Announcements.h"
#include "protocol/Header.h"
#include "protocol/PollReply.h"

namespace glintra {

bool namesItsOwnSender(std::span<const uint8_t> datagram, const Ipv4& sender) {
    switch (routeDatagram(datagram)) {
        case Route::PollReplyLegacy:
        case Route::PollReplyCurrent: {
            const auto named = pollReplyAddress(datagram);
            return named && *named == sender;
        }
        case Route::TestAnnounce: {
            const auto announce = decodeTestAnnounce(datagram);
            return announce && announce->sender == sender;
        }
        case Route::Diagnostic:
        case Route::Drop:
            break;
    }
    return true;
}

}  // namespace glintra
