/*
 * Reads and writes the 12-byte header that starts every datagram, and maps a header's opcode and
 * version to the route the receive handler takes; parseHeader is the first step of every decoder
 * shown here.
 */
#include "protocol/Header.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "protocol/ByteReader.h"

namespace glintra {

std::optional<Header> parseHeader(std::span<const uint8_t> datagram) {
    if (datagram.size() < kHeaderLength) return std::nullopt;
    // std::equal reads eight bytes from the start of the datagram, which the length check above
    // ensures exist.
    if (!std::equal(std::begin(kMagic), std::end(kMagic), datagram.begin())) return std::nullopt;
    ByteReader in(datagram, kMagicLength);
    // The byte after the magic must be zero, or the datagram is rejected.
    if (in.u8() != 0) return std::nullopt;
    Header header;
    header.opcode = in.u16();
    header.version = in.u8();
    return header;
}

void writeHeader(ByteWriter& out, uint16_t opcode, uint8_t version) {
    out.bytes(kMagic);
    out.u8(0);
    out.u16(opcode);
    out.u8(version);
}

Route routeDatagram(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    return header ? routeOf(*header) : Route::Drop;
}

Route routeOf(const Header& header) {
    switch (header.opcode) {
        case Opcode::PollReply:
            // Poll replies split by version: kLastLegacyVersion or lower goes to the fixed-layout
            // legacy decoder, and anything higher goes to the current one.
            return header.version <= kLastLegacyVersion ? Route::PollReplyLegacy
                                                        : Route::PollReplyCurrent;
        case Opcode::TestAnnounce:
            return Route::TestAnnounce;
        case Opcode::IdentifyOrDiagnostic:
            return Route::Diagnostic;
        default:
            return Route::Drop;
    }
}

}  // namespace glintra
