#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "model/GlintraCtrl.h"
#include "protocol/Header.h"

namespace glintra {

// A current controller's poll reply (opcode 0x0002, version byte 5 or more) as a new record.
// Nothing when the datagram is not such a reply or ends before its last field. Counts above
// the record's capacities (outputs, DMX512 outputs, banks) keep only the entries that fit;
// the wire's excess entries are skipped, so the fields after them are still found.
std::optional<TGlintraCtrl> decodePollReply(std::span<const uint8_t> datagram);

// A legacy controller's poll reply (version byte 4 or less), or nothing when it is shorter
// than 383 bytes or names a model outside the seven known model texts.
std::optional<TGlintraCtrl> decodePollReplyLegacy(std::span<const uint8_t> datagram);

// The address a poll reply comes from, read without decoding the rest: lets the receiver
// drop a reply from an address already listed before paying for the full decode.
std::optional<Ipv4> pollReplyAddress(std::span<const uint8_t> datagram);
// The same for a datagram whose header was read already.
std::optional<Ipv4> pollReplyAddress(std::span<const uint8_t> datagram, const Header& header);

// Legacy replies name their model with one of these texts; it decides the outputs and the
// model name shown.
struct LegacyModel {
    const char* replyText;
    uint8_t outputs;
    const char* shownName;
};
std::span<const LegacyModel> legacyModels();

inline constexpr std::size_t kLegacyReplyMinLength = 383;
inline constexpr std::size_t kLegacyReplyWithLedType = 384;
inline constexpr std::size_t kLegacyReplyWithFourBanks = 388;

}  // namespace glintra
