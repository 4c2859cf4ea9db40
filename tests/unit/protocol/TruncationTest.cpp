/*
 * Checks that each protocol decoder refuses every truncated prefix of a golden datagram and
 * accepts the datagram once the prefix reaches a stated length. kinds() pairs each datagram with a
 * bool-returning decoder wrapper and that threshold. The single test copies every prefix, from
 * empty to whole, into its own buffer and calls the wrapper. It collects the lengths whose outcome
 * differs from n >= complete, so one failure lists every wrong length of a message instead of
 * stopping at the first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GoldenDatagrams.h"
#include "protocol/Announcements.h"
#include "protocol/PollReply.h"

namespace glintra {
namespace {

using Decodes = std::function<bool(std::span<const uint8_t>)>;

// Each wrapper keeps only whether its decoder returned a value, so decoders with different result
// types fit the one Decodes slot of the table.
const Decodes current = [](auto d) { return decodePollReply(d).has_value(); };
const Decodes legacy = [](auto d) { return decodePollReplyLegacy(d).has_value(); };
const Decodes address = [](auto d) { return pollReplyAddress(d).has_value(); };
const Decodes announce = [](auto d) { return decodeTestAnnounce(d).has_value(); };
const Decodes diagnostic = [](auto d) { return decodeDiagnosticMessage(d).has_value(); };

struct Kind {
    std::string what;
    std::vector<uint8_t> datagram;
    std::size_t complete;  // the shortest prefix that decodes
    Decodes decodes;
};

// For a whole message the threshold is its full length, so no shorter prefix may decode.
Kind whole(std::string what, const golden::Bytes& b, Decodes decodes) {
    return {std::move(what), b.data(), b.size(), std::move(decodes)};
}

std::vector<Kind> kinds() {
    using namespace golden;
    const auto overCapacity = overCapacityReply();
    const auto empty = emptyGroupsReply();
    const DiagnosticFields longDiagnostic = overlongDiagnostic();

    // The legacy and address rows set their own thresholds below the datagram's length, so their
    // tail bytes are optional: the legacy reply is built 388 bytes long but must decode from 383,
    // and an address is read from the first 58 bytes of a version 5 reply.
    return {
        whole("current version 5", currentReply(sampleCurrentReply(), 5), current),
        whole("current version 6", currentReply(sampleCurrentReply(), 6), current),
        whole("current version 7", currentReply(sampleCurrentReply(), 7), current),
        whole("current version 8", currentReply(sampleCurrentReply(), 8), current),
        whole("current, counts above capacity", currentReply(overCapacity, 8), current),
        whole("current, empty groups", currentReply(empty, 8), current),
        whole("bootloader version 5", bootloaderReply(sampleCurrentReply(), 5), current),
        whole("bootloader version 8", bootloaderReply(sampleCurrentReply(), 8), current),
        {"legacy", legacyReply(LegacyReply{}, 388).data(), 383, legacy},
        {"address of version 5", currentReply(sampleCurrentReply(), 5).data(), 58, address},
        {"address of version 8", currentReply(sampleCurrentReply(), 8).data(), 47, address},
        {"address of legacy", legacyReply(LegacyReply{}).data(), 36, address},
        whole("test announce version 4", testAnnounce({}, 4), announce),
        whole("test announce version 5", testAnnounce({}, 5), announce),
        whole("test announce version 6", testAnnounce({}, 6), announce),
        whole("test announce version 8", testAnnounce({}, 8), announce),
        whole("diagnostic", golden::diagnostic({}), diagnostic),
        whole("diagnostic, name and text cut", golden::diagnostic(longDiagnostic), diagnostic),
    };
}

// Every prefix goes to the decoder in a buffer of exactly its length, so a read past the end
// is caught by the address sanitizer. Nothing decodes before the message is complete.
TEST(Truncation, EveryPrefixOfEveryMessage) {
    for (const auto& kind : kinds()) {
        // Asserted first because a threshold past the end would make even the whole datagram count
        // as a failure.
        ASSERT_LE(kind.complete, kind.datagram.size()) << kind.what;
        std::vector<std::size_t> wrong;
        for (std::size_t n = 0; n <= kind.datagram.size(); ++n) {
            const auto prefix = std::make_unique<uint8_t[]>(n);
            // Only the first n bytes are copied, so nothing of the datagram lies beyond the end of
            // the prefix's buffer.
            std::copy_n(kind.datagram.begin(), n, prefix.get());
            const bool decoded = kind.decodes(std::span<const uint8_t>(prefix.get(), n));
            // For the legacy row, lengths 0 to 382 must fail and 383 to 388 must decode.
            if (decoded != (n >= kind.complete)) wrong.push_back(n);
        }
        EXPECT_EQ(wrong, std::vector<std::size_t>{}) << kind.what << ": prefix lengths that "
                                                     << "decode when incomplete or fail when "
                                                     << "complete";
    }
}

}  // namespace
}  // namespace glintra
