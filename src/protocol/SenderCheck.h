#pragma once

#include <cstdint>
#include <span>

#include "model/GlintraCtrl.h"

namespace glintra {

// Poll replies and test announces name the address of the controller that sends them, and the
// receiver files them under that address: a reply lists a controller there, an announce
// changes the record listed there. One that names another address than the one it came from
// is not that controller's own (a forgery, or a host answering for someone else) and must be
// dropped. Every other datagram passes: diagnostics change no record, and what is not a reply
// is dropped by its route anyway.
bool namesItsOwnSender(std::span<const uint8_t> datagram, const Ipv4& sender);

}  // namespace glintra
