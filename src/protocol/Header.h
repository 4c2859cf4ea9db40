#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/ByteWriter.h"

namespace glintra {

// Every datagram starts with "Vornetix", a zero byte, a big-endian opcode and a version byte.
inline constexpr uint16_t kPort = 49150;
inline constexpr std::size_t kHeaderLength = 12;
inline constexpr std::size_t kMagicLength = 8;
inline constexpr uint8_t kMagic[kMagicLength] = {'V', 'o', 'r', 'n', 'e', 't', 'i', 'x'};
inline constexpr std::size_t kMaxDatagram = 8192;

// The version the program announces in its poll request: the highest it knows.
inline constexpr uint8_t kPollRequestVersion = 8;
// The constant version byte of the legacy configuration and bootloader messages.
inline constexpr uint8_t kLegacyMessageVersion = 2;

namespace Opcode {
inline constexpr uint16_t PollRequest = 0x0001;
inline constexpr uint16_t PollReply = 0x0002;
inline constexpr uint16_t Config = 0x0005;
inline constexpr uint16_t Bootloader = 0x0006;
inline constexpr uint16_t NetworkConfig = 0x0007;
inline constexpr uint16_t TestSet = 0x0008;
inline constexpr uint16_t TestAnnounce = 0x0009;
// Identify when the program sends it, diagnostic message when a controller sends it.
inline constexpr uint16_t IdentifyOrDiagnostic = 0x000A;
}  // namespace Opcode

struct Header {
    uint16_t opcode = 0;
    uint8_t version = 0;
};

// The header of a datagram, or nothing when it is shorter than 12 bytes or does not start
// with the magic and the zero byte.
std::optional<Header> parseHeader(std::span<const uint8_t> datagram);

void writeHeader(ByteWriter& out, uint16_t opcode, uint8_t version);

// What the receive handler does with a datagram.
enum class Route { Drop, PollReplyLegacy, PollReplyCurrent, TestAnnounce, Diagnostic };
Route routeDatagram(std::span<const uint8_t> datagram);
// The same for a header already read.
Route routeOf(const Header& header);

}  // namespace glintra
