/*
 * Checks which source's slot levels a universe shows, following the choice a receiver makes. Among
 * live sources the highest priority wins, and equal priorities go to the latest packet. A source
 * drops out when it ends its stream or passes its protocol's loss timeout. take stores a sighting
 * with its slots at a given millisecond, levelsOf(key, now) gives the winning slots or nothing,
 * and meanLevel averages levels.
 */
#include "rules/live/UniverseLevels.h"

#include <gtest/gtest.h>

namespace glintra::live {
namespace {

constexpr UniverseKey kSacn1{kProtocolSacn, 1};
constexpr UniverseKey kArt1{kProtocolArtNet, 1};

// A packet of source n (CID n...n, address 10.0.0.n) whose slots all hold `level`.
struct Packet {
    uint8_t source;
    uint8_t priority;
    uint8_t level;
    int64_t atMs;
    bool terminated = false;
};

// Source 1 sends whole universes, source 2 short ones: what shows tells them apart.
std::size_t slotsOf(uint8_t source) {
    return source == 1 ? 512 : 24;
}

// The sighting sets no sequence number, so the outcome depends only on source, priority, end flag
// and time.
Sighting sightingOf(const Packet& p, UniverseKey key) {
    Sighting f;
    f.key = key;
    f.address = 0x0A000000u | p.source;
    f.cid.fill(p.source);
    f.priority = p.priority;
    f.terminated = p.terminated;
    return f;
}

TEST(UniverseLevels, TheUniverseShowsTheSourceAReceiverFollows) {
    const struct {
        std::string what;
        UniverseKey key;
        std::vector<Packet> packets;
        int64_t askedAtMs;
        // The source shown and every slot's level; nothing: no levels.
        std::optional<std::pair<uint8_t, uint8_t>> shown;
    } cases[] = {
        {"nobody sends", kSacn1, {}, 0, std::nullopt},
        {"one source, its latest packet",
         kSacn1,
         {{1, 100, 10, 0}, {1, 100, 20, 25}},
         30,
         {{1, 20}}},
        {"a lower priority does not take over",
         kSacn1,
         {{1, 120, 10, 0}, {2, 100, 20, 25}},
         30,
         {{1, 10}}},
        {"a higher priority takes over at once",
         kSacn1,
         {{2, 100, 20, 0}, {1, 120, 10, 25}},
         30,
         {{1, 10}}},
        {"equal priorities fight: the latest packet",
         kSacn1,
         {{1, 100, 10, 0}, {2, 100, 20, 25}},
         30,
         {{2, 20}}},
        {"the higher one silent past the loss timeout: the lower one takes over",
         kSacn1,
         {{1, 120, 10, 0}, {2, 100, 20, 2600}},
         2600,
         {{2, 20}}},
        {"the higher one ended its stream: the lower one takes over",
         kSacn1,
         {{1, 120, 10, 0}, {1, 120, 10, 25, true}, {2, 100, 20, 50}},
         60,
         {{2, 20}}},
        {"another source's end changes nothing",
         kSacn1,
         {{1, 120, 10, 0}, {2, 100, 20, 25, true}},
         30,
         {{1, 10}}},
        {"the only source ended: nothing shows",
         kSacn1,
         {{1, 100, 10, 0}, {1, 100, 10, 25, true}},
         30,
         std::nullopt},
        {"nothing after the loss timeout", kSacn1, {{1, 100, 10, 0}}, 2501, std::nullopt},
        {"Art-Net carries no priority: the latest packet",
         kArt1,
         {{1, 200, 10, 0}, {2, 0, 20, 25}},
         30,
         {{2, 20}}},
        {"Art-Net senders go after 10 s", kArt1, {{1, 0, 10, 0}}, 9000, {{1, 10}}},
    };
    // In the timeout case source 1, last seen at 0, is gone when asked at 2600, past the 2500 ms
    // sACN timeout. For Art-Net, priority 200 against 0 makes no difference, and a sender seen at
    // 0 still shows at 9000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UniverseLevels levels;
        for (const Packet& p : c.packets) {
            // Each packet's slot count depends on its source, so the length shown identifies which
            // source won.
            const std::vector<uint8_t> slots(slotsOf(p.source), p.level);
            levels.take(sightingOf(p, c.key), slots, p.atMs);
        }
        // The asked time decides which sources still count as live.
        const auto shown = levels.levelsOf(c.key, c.askedAtMs);
        if (!c.shown) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_FALSE(shown.empty());
        const auto [source, level] = *c.shown;
        // The shown range is copied into a vector so its length and every value are compared at
        // once.
        EXPECT_EQ(std::vector<uint8_t>(shown.begin(), shown.end()),
                  std::vector<uint8_t>(slotsOf(source), level));
        // Another universe stays empty even when this one shows levels.
        EXPECT_TRUE(levels.levelsOf({kProtocolSacn, 2}, c.askedAtMs).empty()) << "other universe";
    }
}

TEST(UniverseLevels, MeanLevel) {
    // The mean is rounded down: 0 and 255 give 127, 1 and 2 give 1, and an empty list gives 0.
    const struct {
        std::vector<uint8_t> levels;
        int mean;
    } cases[] = {
        {{}, 0}, {{255}, 255}, {{0, 255}, 127}, {std::vector<uint8_t>(512, 128), 128}, {{1, 2}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(meanLevel(c.levels), c.mean) << c.levels.size();
    }
}

}  // namespace
}  // namespace glintra::live
