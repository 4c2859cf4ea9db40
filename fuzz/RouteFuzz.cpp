#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/Announcements.h"
#include "protocol/Header.h"
#include "protocol/Inbound.h"
#include "protocol/PollReply.h"

using glintra::fuzz::require;

// What the receive handler does with any datagram: route it by its header, then hand it to
// the decoder of its route. A datagram that decodes never belongs to another route, and the
// datagram read once agrees with each decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    const auto header = glintra::parseHeader(datagram);
    const auto route = glintra::routeDatagram(datagram);
    require(header.has_value() || route == glintra::Route::Drop);

    const bool current = glintra::decodePollReply(datagram).has_value();
    const bool legacy = glintra::decodePollReplyLegacy(datagram).has_value();
    const bool announce = glintra::decodeTestAnnounce(datagram).has_value();
    const bool diagnostic = glintra::decodeDiagnosticMessage(datagram).has_value();
    require(!current || route == glintra::Route::PollReplyCurrent);
    require(!legacy || route == glintra::Route::PollReplyLegacy);
    require(!announce || route == glintra::Route::TestAnnounce);
    require(!diagnostic || route == glintra::Route::Diagnostic);

    // Read once, the datagram says what each step would have read of it on its own.
    const glintra::Inbound inbound = glintra::readInbound(datagram);
    require(inbound.route == route);
    require(inbound.replyAddress == glintra::pollReplyAddress(datagram));
    const auto announced = glintra::decodeTestAnnounce(datagram);
    require(inbound.announce.has_value() == announced.has_value());
    require(!announced || inbound.announce->sender == announced->sender);
    return 0;
}
