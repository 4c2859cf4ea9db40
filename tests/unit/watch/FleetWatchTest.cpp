/*
 * Tests FleetWatch, which compares each poll's controller replies with its remembered state and
 * returns WatchEvents for what changed. It also covers its diagnostic filter, its forgetting of
 * long-missing controllers, EventLog's bounded history, eventJson and showUniverses. Seen keeps
 * only kind, MAC and text, so expected events are written without times or sequence numbers. One
 * FleetWatch lives across the whole table of polls, so each row's events depend on every row
 * before it.
 */
#include "rules/watch/FleetWatch.h"
#include "rules/watch/UniverseWatch.h"

#include <gtest/gtest.h>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::watch {
namespace {

using fleet::testing::currentController;

struct Seen {
    EventKind kind;
    std::string mac;
    std::string text;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print mismatched Seen values readably in failure output.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << kindName(s.kind) << ' ' << s.mac << ": " << s.text;
}

std::vector<Seen> seen(const std::vector<WatchEvent>& events) {
    std::vector<Seen> out;
    for (const WatchEvent& e : events) out.push_back({e.kind, e.mac, e.text});
    return out;
}

TGlintraCtrl stage(uint8_t last) {
    TGlintraCtrl c = currentController({10, 77, 0, last}, "Stage", 4);
    c.Temperature = 400;
    return c;
}

const std::string kMac11 = "02:47:4c:00:00:11";
const std::string kMac12 = "02:47:4c:00:00:12";

// One controller through a show's life, poll by poll: what each poll's replies make.
TEST(FleetWatch, EachPollTellsWhatChangedSinceTheLast) {
    TGlintraCtrl hot = stage(0x11);
    hot.Temperature = 700;
    TGlintraCtrl renamed = stage(0x11);
    // Only NumNodes[0] differs from stage(0x11), and it shows up as the pixels settings change.
    renamed.NumNodes[0] = 50;
    // Copying renamed keeps its pixel counts, so the last poll differs from the one before only in
    // address.
    TGlintraCtrl moved = renamed;
    moved.CurrentIP = {10, 77, 0, 40};

    // Events come out in address order, not reply order. The first row lists .18 before .17, yet
    // .17's event comes first, and in the last row .18 comes before the moved .40.
    const struct {
        const char* name;
        std::vector<TGlintraCtrl> replies;
        std::vector<Seen> events;
    } polls[] = {
        {"both answer first",
         {stage(0x12), stage(0x11)},
         {{EventKind::Found, kMac11,
           "found: Glintra 16 MkII \"Stage\" at 10.77.0.17 (" + kMac11 + ")"},
          {EventKind::Found, kMac12,
           "found: Glintra 16 MkII \"Stage\" at 10.77.0.18 (" + kMac12 + ")"}}},
        {"the same again: nothing", {stage(0x11), stage(0x12)}, {}},
        {"a reply repeated within one poll counts once",
         {stage(0x11), stage(0x11), stage(0x12)},
         {}},
        {"one poll unanswered is not yet missing", {stage(0x11)}, {}},
        {"the second is",
         {stage(0x11)},
         {{EventKind::Missing, kMac12,
           "missing: Glintra 16 MkII \"Stage\" at 10.77.0.18 (" + kMac12 +
               ") left 2 polls unanswered"}}},
        {"still missing: said once", {stage(0x11)}, {}},
        {"running hot",
         {hot},
         {{EventKind::Health, kMac11,
           "Warning: Temperature 70.0°C is above the warning limit of 65.0°C"}}},
        {"a hotter reading of the same finding: nothing new",
         {[&] {
             TGlintraCtrl hotter = hot;
             hotter.Temperature = 720;
             return hotter;
         }()},
         {}},
        {"cooled down, and someone changed its pixels",
         {renamed},
         {{EventKind::SettingsChanged, kMac11, "settings changed: pixels: 0,0,0,0 -> 50,0,0,0"},
          {EventKind::HealthCleared, kMac11, "temperature is OK again"}}},
        {"a new address, and the missing one is back",
         {moved, stage(0x12)},
         {{EventKind::Back, kMac12,
           "back after 0 s: Glintra 16 MkII \"Stage\" at 10.77.0.18 (" + kMac12 + ")"},
          {EventKind::AddressChanged, kMac11, "address 10.77.0.17 -> 10.77.0.40"}}},
    };
    FleetWatch watch;
    for (const auto& poll : polls) {
        // Every poll passes time 0, which is why the returning controller reads back after 0 s.
        EXPECT_EQ(seen(watch.afterPoll(poll.replies, 0)), poll.events) << poll.name;
    }
    const std::vector<ControllerStatus> all = watch.controllers();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].mac, kMac12);  // 10.77.0.18 before 10.77.0.40
    EXPECT_EQ(all[1].record.CurrentIP, (Ipv4{10, 77, 0, 40}));
}

TEST(FleetWatch, DiagnosticsOfErrorsAndWarningsOnly) {
    FleetWatch watch;
    const std::vector<TGlintraCtrl> replies{stage(0x11)};
    watch.afterPoll(replies, 0);
    const MacAddress mac = stage(0x11).MAC;
    const Ipv4 from{10, 77, 0, 17};
    Text padded = u"Output 3 short";
    // The NUL padding out to 40 characters must not reach the event text.
    padded.resize(40, u'\0');
    EXPECT_EQ(seen(watch.diagnostic(mac, from, u"", 0, padded, 5)),
              (std::vector<Seen>{{EventKind::Diagnostic, kMac11, "Error: Output 3 short"}}));
    // The name argument is empty, so the nickname comes from the controller with this MAC seen in
    // the poll.
    EXPECT_EQ(watch.diagnostic(mac, from, u"", 1, u"Fan slow", 5).at(0).nickname, "Stage");
    // Levels 0 and 1 each produce an event, and level 2 produces none.
    EXPECT_TRUE(watch.diagnostic(mac, from, u"", 2, u"Booted", 5).empty());
}

TEST(FleetWatch, AControllerMissingLongEnoughIsForgotten) {
    FleetWatch watch;
    const std::vector<TGlintraCtrl> both{stage(0x11), stage(0x12)};
    const std::vector<TGlintraCtrl> one{stage(0x11)};
    watch.afterPoll(both, 0);
    watch.afterPoll(one, 1000);
    watch.afterPoll(one, 2000);
    // kMac12 last answered at time 0. With 10000 as the second argument, nothing is forgotten at
    // 5000, it is forgotten at 10000, and forget returns its MAC.
    EXPECT_TRUE(watch.forget(5000, 10000).empty());
    EXPECT_EQ(watch.forget(10000, 10000), std::vector<std::string>{kMac12});
    EXPECT_EQ(watch.controllers().size(), 1u);
}

TEST(EventLog, KeepsTheLatestAndAnswersFromASequence) {
    EventLog log(3);
    // The 0 passed as sequence is replaced, because the log numbers events 1 to 5, as lastSequence
    // shows.
    for (int i = 0; i < 5; ++i) log.append({0, i, EventKind::Found, "", "", "", std::to_string(i)});
    EXPECT_EQ(log.lastSequence(), 5u);
    EXPECT_EQ(log.size(), 3u);
    const auto texts = [](const std::vector<WatchEvent>& events) {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.text);
        return out;
    };
    // Only the last three stay, with sequences 3, 4 and 5. since(n) returns those above n, so
    // since(4) gives text "4" (sequence 5), and since(2, 1) stops after one.
    EXPECT_EQ(texts(log.since(0)), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(texts(log.since(4)), std::vector<std::string>{"4"});
    EXPECT_TRUE(log.since(5).empty());
    EXPECT_EQ(texts(log.since(2, 1)), std::vector<std::string>{"2"});
}

TEST(EventJson, OneLineWithEveryTextEscaped) {
    const WatchEvent e{7,
                       1765750502641,
                       EventKind::SettingsChanged,
                       kMac11,
                       "10.77.0.17",
                       "Porch \"A\"",
                       "line\nbreak\\\x01"};
    // Quotes, newline, backslash and byte 0x01 are escaped so the event stays one JSON line, and
    // the millisecond time is written as UTC text with milliseconds.
    EXPECT_EQ(
        eventJson(e),
        "{\"sequence\":7,\"time\":\"2025-12-14T22:15:02.641Z\",\"kind\":\"settings-changed\","
        "\"mac\":\"02:47:4c:00:00:11\",\"ip\":\"10.77.0.17\",\"nickname\":\"Porch \\\"A\\\"\","
        "\"text\":\"line\\nbreak\\\\\\u0001\"}");
}

}  // namespace
}  // namespace glintra::watch

namespace glintra::watch {
namespace {

TEST(UniverseWatch, TheShowsUniversesAreThoseXLightsSendsOnSacnOrArtNet) {
    const auto controller = [](std::string ip, std::string protocol, bool active,
                               std::vector<int64_t> universes) {
        show::XController c;
        c.type = "Ethernet";
        c.ip = std::move(ip);
        c.protocol = std::move(protocol);
        c.active = active;
        for (int64_t u : universes) c.universes.push_back({u, 510});
        return c;
    };
    show::XNetworksFile file;
    file.controllers = {
        controller("10.0.0.5", "E131", true, {1, 2}), controller("MULTICAST", "E131", true, {40}),
        controller("10.0.0.6", "ArtNet", true, {257}), controller("10.0.0.7", "E131", false, {90}),
        controller("10.0.0.8", "DDP", true, {1})};
    EXPECT_EQ(
        showUniverses(file),
        (std::set<live::UniverseKey>{
            {kProtocolSacn, 1}, {kProtocolSacn, 2}, {kProtocolSacn, 40}, {kProtocolArtNet, 257}}));
}

}  // namespace
}  // namespace glintra::watch
