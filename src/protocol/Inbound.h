#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "model/GlintraCtrl.h"
#include "protocol/Announcements.h"
#include "protocol/Header.h"

namespace glintra {

// A received datagram read once: its header and route, and what the receiver needs before it
// decides to keep it (the address a poll reply names, a test announce whole). The receive
// handler routes this value instead of parsing the header again at every step.
struct Inbound {
    Route route = Route::Drop;
    Header header;
    // Poll replies: the address the reply names; nothing when the reply ends before it.
    std::optional<Ipv4> replyAddress;
    // Test announces: the announce; nothing when it ends before its last field.
    std::optional<TestAnnounce> announce;
};

Inbound readInbound(std::span<const uint8_t> datagram);

// Poll replies and test announces name the address of the controller that sends them, and the
// receiver files them under that address: a reply lists a controller there, an announce
// changes the record listed there. One that names another address than the one it came from
// is not that controller's own (a forgery, or a host answering for someone else) and must be
// dropped, as must one too short to name any. Every other datagram passes: diagnostics change
// no record, and what is not a reply is dropped by its route anyway.
bool namesItsOwnSender(const Inbound& inbound, const Ipv4& sender);
bool namesItsOwnSender(std::span<const uint8_t> datagram, const Ipv4& sender);

}  // namespace glintra
