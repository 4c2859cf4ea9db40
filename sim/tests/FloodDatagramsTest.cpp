#include "sim/flood/FloodDatagrams.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "protocol/Announcements.h"
#include "protocol/Header.h"
#include "protocol/PollReply.h"

namespace glintra::sim {
namespace {

const Ipv4 kFrom{10, 78, 255, 200};

FloodOptions options(uint64_t seed) {
    FloodOptions o;
    o.seed = seed;
    o.from = kFrom;
    o.claimBase = {10, 78, 0, 1};
    o.claimSpan = 2048;
    o.oversizedEvery = 500;
    return o;
}

// The address a complete poll reply or test announce names, if it is one.
std::optional<Ipv4> claimedAddress(const std::vector<uint8_t>& d) {
    if (decodePollReply(d) || decodePollReplyLegacy(d)) return pollReplyAddress(d);
    if (const auto announce = decodeTestAnnounce(d)) return announce->sender;
    return std::nullopt;
}

TEST(FloodSource, TheSameSeedSendsTheSameDatagrams) {
    FloodSource a(options(7)), b(options(7)), c(options(8));
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        const auto fromA = a.next();
        ASSERT_EQ(fromA, b.next()) << i;
        differs |= fromA != c.next();
    }
    EXPECT_TRUE(differs);
}

// What each kind is: truncated layouts and wrong magic from the flooding host are never a
// complete reply, forgeries are complete but name someone else, oversized ones pass what a
// receiver reads, and diagnostics are whole.
TEST(FloodSource, EachKindIsWhatItSays) {
    FloodSource source(options(1));
    std::map<FloodKind, int> seen;
    for (int i = 0; i < 30000; ++i) {
        FloodKind kind{};
        const auto d = source.next(&kind);
        ++seen[kind];
        const auto claimed = claimedAddress(d);
        switch (kind) {
            case FloodKind::Truncated:
                [[fallthrough]];
            case FloodKind::WrongMagic:
                EXPECT_FALSE(claimed) << i;
                EXPECT_FALSE(decodeDiagnosticMessage(d)) << i;
                break;
            case FloodKind::ForeignClaim:
                ASSERT_TRUE(claimed) << i;
                EXPECT_NE(*claimed, kFrom) << i;
                break;
            case FloodKind::Oversized:
                EXPECT_GT(d.size(), kMaxDatagram) << i;
                EXPECT_LE(d.size(), kLargestUdpPayload) << i;
                break;
            case FloodKind::Diagnostic: {
                const auto message = decodeDiagnosticMessage(d);
                ASSERT_TRUE(message) << i;
                EXPECT_EQ(message->sender, kFrom);
                break;
            }
            case FloodKind::RandomBytes:
            case FloodKind::WrongLength:
                EXPECT_LE(d.size(), kMaxDatagram) << i;
                if (claimed) {
                    EXPECT_NE(*claimed, kFrom) << i;
                }
                break;
        }
    }
    EXPECT_EQ(seen.size(), kFloodKinds);
    EXPECT_EQ(seen[FloodKind::Oversized], 60);
    // Enough for every prefix of every layout.
    EXPECT_GE(seen[FloodKind::Truncated], static_cast<int>(source.truncatedCount()));
}

}  // namespace
}  // namespace glintra::sim
