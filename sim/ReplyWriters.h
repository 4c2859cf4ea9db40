#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sim/SimController.h"

namespace glintra::sim {

// The poll reply a controller sends: the counted layout of versions 5 to 8 (short after the
// nickname while in the bootloader), or the fixed legacy layout cut to its reply length.
std::vector<uint8_t> pollReply(const SimController& c);
std::vector<uint8_t> currentPollReply(const SimController& c);
std::vector<uint8_t> legacyPollReply(const SimController& c);

// Sent back to whoever set a test mode: the test fields in the controller's own version.
std::vector<uint8_t> testAnnounce(const SimController& c);

// Severity bytes of a diagnostic message.
inline constexpr uint8_t kSeverityError = 0;
inline constexpr uint8_t kSeverityWarning = 1;
inline constexpr uint8_t kSeverityInfo = 2;

// Model names longer than this are announced in full length but only this many bytes follow.
inline constexpr std::size_t kDiagnosticNameBytes = 31;
inline constexpr std::size_t kDiagnosticTextBytes = 368;

std::vector<uint8_t> diagnosticMessage(const SimController& c, uint8_t severity,
                                       std::string_view text);

}  // namespace glintra::sim
