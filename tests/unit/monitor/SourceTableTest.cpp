/*
 * Checks the monitor's table of senders, kept per universe and keyed by protocol and universe
 * number. take records one sighting at a given millisecond and reports what it did. universes(now)
 * reports each universe's sources with frame rate, counts, sequence errors and a conflict flag.
 * expire removes sources silent past their protocol's timeout, and setPatch names the universes
 * expected. The caller passes time in, so tests drive it with plain numbers.
 */
#include "rules/live/SourceTable.h"

#include <gtest/gtest.h>

namespace glintra::live {
namespace {

// Keys pair a protocol with a universe, so sACN 1 and Art-Net 1 are different universes.
constexpr UniverseKey kSacn1{kProtocolSacn, 1};
constexpr UniverseKey kSacn2{kProtocolSacn, 2};
constexpr UniverseKey kSacn3{kProtocolSacn, 3};
constexpr UniverseKey kArt0{kProtocolArtNet, 0};

// Every byte of the CID is n, so each source number gives a distinct CID.
Cid cidOf(uint8_t n) {
    Cid cid{};
    cid.fill(n);
    return cid;
}

// A source n: CID n...n, address 10.0.0.n.
Sighting sacn(uint8_t n, UniverseKey key, uint8_t sequence, uint8_t priority = 100) {
    Sighting f;
    f.key = key;
    f.address = 0x0A000000u | n;
    f.cid = cidOf(n);
    f.sourceName = "source " + std::to_string(n);
    f.priority = priority;
    f.sequence = sequence;
    return f;
}

// An Art-Net sighting carries only key, address and sequence: no CID, name or priority.
Sighting artnet(uint8_t n, UniverseKey key, uint8_t sequence) {
    Sighting f;
    f.key = key;
    f.address = 0x0A000000u | n;
    f.sequence = sequence;
    return f;
}

// For an absent key the failure is recorded and a static empty state is returned. The test can
// then go on reading without a dangling reference.
const UniverseState& stateOf(const std::vector<UniverseState>& states, UniverseKey key) {
    for (const UniverseState& s : states) {
        if (s.key == key) return s;
    }
    static const UniverseState none;
    ADD_FAILURE() << "universe " << key.universe << " not listed";
    return none;
}

TEST(SourceTable, FramesPerSecondOverOneSecond) {
    SourceTable table;
    // 40 frames a second: one every 25 ms.
    for (int i = 0; i <= 40; ++i) table.take(sacn(1, kSacn1, static_cast<uint8_t>(i)), i * 25);
    // 41 frames stamped 0 to 1000 ms span 40 intervals in one second, so the rate is 40.0 while
    // the count is 41.
    const auto states = table.universes(1000);
    ASSERT_EQ(stateOf(states, kSacn1).sources.size(), 1u);
    const SourceState& source = stateOf(states, kSacn1).sources[0];
    EXPECT_DOUBLE_EQ(source.framesPerSecond, 40.0);
    EXPECT_EQ(source.frames, 41u);
    EXPECT_EQ(source.sequenceErrors, 0u);
    EXPECT_EQ(source.name, "source 1");
    EXPECT_EQ(source.firstSeenMs, 0);
    EXPECT_EQ(source.lastSeenMs, 1000);
}

TEST(SourceTable, SequenceErrors) {
    struct Case {
        const char* what;
        uint8_t protocol;
        std::vector<uint8_t> sequences;
        uint32_t errors;
        uint64_t frames;  // packets counted as frames (late ones are dropped)
    };
    // In "a late packet", the gap 2→4 is one error and the late 3 another; the 3 is dropped,
    // leaving 4 frames. A restart from 101 down to 50 counts one error but keeps the packet. For
    // Art-Net, 0 means unnumbered and is never checked.
    const Case cases[] = {
        {"in order across the wrap", kProtocolSacn, {254, 255, 0, 1}, 0, 4},
        {"a gap", kProtocolSacn, {1, 2, 5, 6}, 1, 4},
        {"a late packet is dropped", kProtocolSacn, {1, 2, 4, 3, 5}, 2, 4},
        {"a repeated packet is dropped", kProtocolSacn, {1, 2, 2, 3}, 1, 3},
        {"a restart far back is taken", kProtocolSacn, {100, 101, 50, 51}, 1, 4},
        {"Art-Net skips 0 after 255", kProtocolArtNet, {254, 255, 1, 2}, 0, 4},
        {"Art-Net unnumbered", kProtocolArtNet, {0, 0, 0}, 0, 3},
        {"Art-Net gap", kProtocolArtNet, {1, 2, 9}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceTable table;
        const UniverseKey key{c.protocol, 1};
        int64_t now = 0;
        for (uint8_t s : c.sequences) {
            // now += 25 stamps the packets at 25, 50, 75 ms and so on, and the state is read at
            // the last stamp.
            table.take(c.protocol == kProtocolSacn ? sacn(1, key, s) : artnet(1, key, s),
                       now += 25);
        }
        const auto states = table.universes(now);
        ASSERT_EQ(stateOf(states, key).sources.size(), 1u);
        EXPECT_EQ(stateOf(states, key).sources[0].sequenceErrors, c.errors);
        EXPECT_EQ(stateOf(states, key).sources[0].frames, c.frames);
    }
}

TEST(SourceTable, ConflictAtTheHighestPriorityOnly) {
    struct Case {
        const char* what;
        std::vector<Sighting> frames;
        UniverseKey key;
        bool conflict;
    };
    // Only sources at a key's top priority can conflict, so 150 over two sources at 100 is no
    // conflict while two at 200 are. Art-Net has no priority, so any two senders on one key
    // conflict.
    const Case cases[] = {
        {"one source", {sacn(1, kSacn1, 0)}, kSacn1, false},
        {"two at one priority", {sacn(1, kSacn1, 0), sacn(2, kSacn1, 0)}, kSacn1, true},
        {"the higher one wins", {sacn(1, kSacn1, 0, 100), sacn(2, kSacn1, 0, 90)}, kSacn1, false},
        {"a tie below the highest",
         {sacn(3, kSacn1, 0, 150), sacn(1, kSacn1, 0, 100), sacn(2, kSacn1, 0, 100)},
         kSacn1,
         false},
        {"tie at 200", {sacn(1, kSacn1, 0, 200), sacn(2, kSacn1, 0, 200)}, kSacn1, true},
        {"one source on two universes", {sacn(1, kSacn1, 0), sacn(1, kSacn2, 0)}, kSacn1, false},
        {"two Art-Net senders", {artnet(1, kArt0, 0), artnet(2, kArt0, 0)}, kArt0, true},
        {"sACN and Art-Net are apart",
         {sacn(1, {kProtocolSacn, 1}, 0), artnet(2, {kProtocolArtNet, 1}, 0)},
         kSacn1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceTable table;
        for (const Sighting& f : c.frames) table.take(f, 0);
        EXPECT_EQ(stateOf(table.universes(0), c.key).conflict, c.conflict);
        // conflictsSeen holds the key exactly when a conflict occurred during the case.
        EXPECT_EQ(table.conflictsSeen().count(c.key), c.conflict ? 1u : 0u);
    }
}

TEST(SourceTable, SourcesListedByPriorityThenAddress) {
    SourceTable table;
    table.take(sacn(3, kSacn1, 0, 50), 0);
    table.take(sacn(2, kSacn1, 0, 100), 0);
    table.take(sacn(1, kSacn1, 0, 50), 0);
    const auto states = table.universes(0);
    const auto& sources = stateOf(states, kSacn1).sources;
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].address, 0x0A000002u);
    EXPECT_EQ(sources[1].address, 0x0A000001u);
    EXPECT_EQ(sources[2].address, 0x0A000003u);
}

TEST(SourceTable, SourcesExpireAfterTheLossTimeout) {
    SourceTable table;
    EXPECT_EQ(table.take(sacn(1, kSacn1, 0), 0), Taken::NewSource);
    EXPECT_EQ(table.take(artnet(2, kArt0, 0), 100), Taken::NewSource);
    // The sACN source seen at 0 is still there at 2500 and gone at 2501, so it expires only once
    // more than 2500 ms have passed.
    EXPECT_TRUE(table.expire(2500).empty());
    const auto gone = table.expire(2501);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].key, kSacn1);
    EXPECT_EQ(gone[0].source.name, "source 1");
    // Art-Net senders repeat unchanged frames only every 4 s: theirs is 10 s.
    EXPECT_EQ(stateOf(table.universes(10100), kArt0).sources.size(), 1u);
    // The Art-Net sender, seen at 100 ms, stays listed at 10100 and goes at 10101.
    const auto art = table.expire(10101);
    ASSERT_EQ(art.size(), 1u);
    EXPECT_EQ(art[0].key, kArt0);
    // Nothing in the patch and nobody sending: the universe is no longer listed.
    EXPECT_EQ(table.universes(10101).size(), 0u);
}

TEST(SourceTable, StreamTerminatedEndsTheSourceAtOnce) {
    SourceTable table;
    table.take(sacn(1, kSacn1, 0), 0);
    table.take(sacn(2, kSacn1, 0), 0);
    // Both sources have the default priority 100, so they conflict before either ends.
    EXPECT_TRUE(stateOf(table.universes(10), kSacn1).conflict);

    Sighting end = sacn(1, kSacn1, 1);
    end.terminated = true;
    // take reports Ended, and the source leaves at once without waiting for the loss timeout.
    EXPECT_EQ(table.take(end, 20), Taken::Ended);
    // The standard sends the terminating packet three times; the repeats end nothing.
    end.sequence = 2;
    EXPECT_EQ(table.take(end, 21), Taken::Ignored);
    end.sequence = 3;
    EXPECT_EQ(table.take(end, 22), Taken::Ignored);
    const UniverseState state = stateOf(table.universes(30), kSacn1);
    ASSERT_EQ(state.sources.size(), 1u);
    EXPECT_EQ(state.sources[0].address, 0x0A000002u);
    // With only one source left the conflict flag clears.
    EXPECT_FALSE(state.conflict);
    // What was seen stays seen.
    EXPECT_EQ(table.conflictsSeen().count(kSacn1), 1u);
    // A source that starts again is a new source.
    EXPECT_EQ(table.take(sacn(1, kSacn1, 0), 40), Taken::NewSource);
}

TEST(SourceTable, PatchUniversesNobodySendsToAndUniversesNobodyListensTo) {
    SourceTable table;
    // The patch lists the universes the receiver is set to use, whether or not anyone sends to
    // them.
    table.setPatch({kSacn1, kSacn2});
    table.take(sacn(1, kSacn1, 0), 0);
    table.take(sacn(1, kSacn3, 0), 0);
    const auto states = table.universes(0);
    // Three states are expected: a universe both patched and sent to, one patched but silent, and
    // one sent to but not patched. The test expects them in universe order.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].key, kSacn1);
    EXPECT_FALSE(states[0].silent());
    EXPECT_FALSE(states[0].unheard());
    EXPECT_EQ(states[1].key, kSacn2);
    EXPECT_TRUE(states[1].silent());
    EXPECT_EQ(states[2].key, kSacn3);
    EXPECT_TRUE(states[2].unheard());
}

}  // namespace
}  // namespace glintra::live
