// The pacing of what one socket sends: bursts of at most 64 datagrams, a gap after each.
#include <gtest/gtest.h>

#include "link/BurstPacer.h"

namespace glintra {
namespace {

using std::chrono::microseconds;

TEST(BurstPacer, NoMoreThanABurstLeavesBackToBack) {
    const struct {
        const char* name;
        std::vector<microseconds> sendAt;  // when each datagram is asked to go, from the start
        std::vector<microseconds> waits;   // the waits expected for the last datagrams
    } cases[] = {
        // 64 at once go at once; the 65th waits the whole gap.
        {"65 at once",
         std::vector<microseconds>(65, microseconds{0}),
         {microseconds{0}, microseconds{1000}}},
        // The next burst is counted from the 65th, which went after its wait.
        {"129 at once",
         std::vector<microseconds>(129, microseconds{0}),
         {microseconds{0}, microseconds{1000}}},
        // A pause as long as the gap ends a burst: nobody waits.
        {"a pause in time",
         [] {
             std::vector<microseconds> at(64, microseconds{0});
             at.push_back(microseconds{1000});
             return at;
         }(),
         {microseconds{0}, microseconds{0}}},
        // A shorter pause only shortens the wait.
        {"a short pause",
         [] {
             std::vector<microseconds> at(64, microseconds{0});
             at.push_back(microseconds{400});
             return at;
         }(),
         {microseconds{0}, microseconds{600}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BurstPacer pacer;
        const BurstPacer::Clock::time_point start{std::chrono::seconds{100}};
        std::vector<microseconds> waits;
        for (const microseconds at : c.sendAt) waits.push_back(pacer.waitBefore(start + at));
        const std::vector<microseconds> last(waits.end() - 2, waits.end());
        EXPECT_EQ(last, c.waits);
        // Never more than 64 without a gap between them.
        int backToBack = 0;
        microseconds previous{-BurstPacer::kGap};
        for (std::size_t i = 0; i < waits.size(); ++i) {
            const microseconds sent = c.sendAt[i] + waits[i];
            backToBack = sent - previous >= BurstPacer::kGap ? 1 : backToBack + 1;
            previous = sent;
            EXPECT_LE(backToBack, BurstPacer::kBurst);
        }
    }
}

}  // namespace
}  // namespace glintra
