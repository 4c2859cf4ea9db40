// The watch page's rules without a network: who may ask what, the bounds of a request as its
// bytes arrive, and the metrics' text.
#include <gtest/gtest.h>

#include <string>

#include "watch/http/AccessRules.h"
#include "watch/http/MetricsText.h"
#include "watch/http/RequestBounds.h"

namespace glintra::watch {
namespace {

AccessPolicy tokenPolicy() {
    return {false, "a1b2c3", "5e55", {}};
}

AccessPolicy loopbackPolicy() {
    return {true, "", "", {"127.0.0.1:8149", "localhost:8149"}};
}

// One table row. The request is given by position as Host, Authorization, Cookie, whether an
// Origin header is present, its value, and whether the request is an action; fields left out take
// their defaults.
struct AccessCase {
    const char* name;
    AccessPolicy policy;
    AccessRequest request;
    Access expected;
};

TEST(WatchAccess, DecidesByHostTokenSessionAndOrigin) {
    // The session cookie sits between other cookies, so it has to be found by its name, not by its
    // position.
    const std::string cookie = "theme=dark; glintra_session=5e55; x=1";
    const AccessCase cases[] = {
        {"loopback, own host", loopbackPolicy(), {"127.0.0.1:8149"}, Access::Allowed},
        {"loopback, localhost in capitals", loopbackPolicy(), {"LOCALHOST:8149"}, Access::Allowed},
        // A name of an attacker's that points at this machine reaches a loopback page only
        // through the browser, which names the attacker's host.
        {"loopback, foreign host name", loopbackPolicy(), {"evil.example:8149"}, Access::WrongHost},
        {"loopback, other port", loopbackPolicy(), {"127.0.0.1:80"}, Access::WrongHost},
        {"loopback, no Host", loopbackPolicy(), {""}, Access::WrongHost},
        {"loopback action, own origin",
         loopbackPolicy(),
         {"127.0.0.1:8149", "", "", true, "http://127.0.0.1:8149", true},
         Access::Allowed},
        {"loopback action, foreign origin",
         loopbackPolicy(),
         {"127.0.0.1:8149", "", "", true, "http://evil.example", true},
         Access::ForeignOrigin},
        {"loopback action, no origin",
         loopbackPolicy(),
         {"127.0.0.1:8149", "", "", false, "", true},
         Access::Allowed},
        {"no token", tokenPolicy(), {"10.0.0.5:8149"}, Access::NeedsToken},
        {"bearer token", tokenPolicy(), {"10.0.0.5:8149", "Bearer a1b2c3"}, Access::Allowed},
        {"bearer scheme in any case",
         tokenPolicy(),
         {"10.0.0.5:8149", "bEaReR  a1b2c3 "},
         Access::Allowed},
        {"wrong token", tokenPolicy(), {"10.0.0.5:8149", "Bearer a1b2c4"}, Access::NeedsToken},
        {"token prefix", tokenPolicy(), {"10.0.0.5:8149", "Bearer a1b2c"}, Access::NeedsToken},
        {"basic scheme", tokenPolicy(), {"10.0.0.5:8149", "Basic a1b2c3"}, Access::NeedsToken},
        {"session cookie", tokenPolicy(), {"10.0.0.5:8149", "", cookie}, Access::Allowed},
        {"the token itself as cookie",
         tokenPolicy(),
         {"10.0.0.5:8149", "", "glintra_session=a1b2c3"},
         Access::NeedsToken},
        {"action with cookie from the page",
         tokenPolicy(),
         {"10.0.0.5:8149", "", cookie, true, "http://10.0.0.5:8149", true},
         Access::Allowed},
        {"action with cookie from elsewhere",
         tokenPolicy(),
         {"10.0.0.5:8149", "", cookie, true, "http://evil.example", true},
         Access::ForeignOrigin},
        {"action with cookie, https origin",
         tokenPolicy(),
         {"10.0.0.5:8149", "", cookie, true, "https://10.0.0.5:8149", true},
         Access::ForeignOrigin},
        {"action with cookie and no origin",
         tokenPolicy(),
         {"10.0.0.5:8149", "", cookie, false, "", true},
         Access::ForeignOrigin},
        {"action with bearer and no origin",
         tokenPolicy(),
         {"10.0.0.5:8149", "Bearer a1b2c3", "", false, "", true},
         Access::Allowed},
        {"action with bearer from elsewhere",
         tokenPolicy(),
         {"10.0.0.5:8149", "Bearer a1b2c3", "", true, "http://evil.example", true},
         Access::ForeignOrigin},
    };
    for (const AccessCase& c : cases) {
        // The row's name is streamed with each failure because one test covers every row.
        EXPECT_EQ(decideAccess(c.policy, c.request), c.expected) << c.name;
    }
}

TEST(WatchAccess, ReadsBearerTokensAndCookies) {
    // bearerToken needs the scheme followed by a space and returns what follows, which is empty
    // when nothing does. cookieValue matches the whole name (xglintra_session is another cookie)
    // and gives empty for a name without '=' or for an empty header. sameSecret needs equal length
    // as well as equal bytes.
    EXPECT_EQ(bearerToken("Bearer abc"), "abc");
    EXPECT_EQ(bearerToken("Bearer "), "");
    EXPECT_EQ(bearerToken("Bearerabc"), "");
    EXPECT_EQ(cookieValue("a=1;glintra_session=xyz", "glintra_session"), "xyz");
    EXPECT_EQ(cookieValue("xglintra_session=xyz", "glintra_session"), "");
    EXPECT_EQ(cookieValue("glintra_session", "glintra_session"), "");
    EXPECT_EQ(cookieValue("", "glintra_session"), "");
    EXPECT_TRUE(sameSecret("same", "same"));
    EXPECT_FALSE(sameSecret("same", "sane"));
    EXPECT_FALSE(sameSecret("same", "same "));
}

struct BoundsCase {
    const char* name;
    // Fed to one RequestBounds in order, each string as a separate read.
    std::vector<std::string> arrivals;
    RequestBounds::Verdict expected;
};

// The case names give the limits: kBodyBytes is 64 KiB and kHeaderBytes is 16 KiB. In "body over
// in pieces" neither 40000-byte read is too large alone, but together they make 80000 > 65536, so
// the count must carry across reads.
TEST(WatchRequestBounds, CountsHeaderAndBodyAsTheyArrive) {
    const std::string head = "POST /x HTTP/1.1\r\nHost: h\r\n\r\n";
    // Longer than the header limit on its own, and with no blank line after it the header never
    // ends.
    const std::string bigField = "X-Big: " + std::string(RequestBounds::kHeaderBytes, 'a');
    using V = RequestBounds::Verdict;
    const BoundsCase cases[] = {
        {"small request", {head + "{}"}, V::Within},
        {"body of 64 KiB", {head, std::string(RequestBounds::kBodyBytes, 'b')}, V::Within},
        {"body one byte over",
         {head + std::string(RequestBounds::kBodyBytes + 1, 'b')},
         V::BodyTooLarge},
        {"body over in pieces",
         {head, std::string(40000, 'b'), std::string(40000, 'b')},
         V::BodyTooLarge},
        {"header over 16 KiB", {"GET / HTTP/1.1\r\n" + bigField}, V::HeaderTooLarge},
        // A line end split between two reads still ends the header.
        {"header end across reads",
         {"GET / HTTP/1.1\r\nHost: h\r", "\n\r", "\n", std::string(1000, 'b')},
         V::Within},
        {"line ends without CR",
         {"GET / HTTP/1.1\nHost: h\n\n" + std::string(1000, 'b')},
         V::Within},
        // A header that never ends is counted as header, however it is cut.
        {"slow header", std::vector<std::string>(RequestBounds::kHeaderBytes + 1, "a"),
         V::HeaderTooLarge},
    };
    // Each case starts with a fresh RequestBounds. Feeding stops at the first verdict other than
    // Within, so that first failure is what the case expects.
    for (const BoundsCase& c : cases) {
        RequestBounds bounds;
        V verdict = V::Within;
        for (const std::string& bytes : c.arrivals) {
            verdict = bounds.take(bytes);
            if (verdict != V::Within) break;
        }
        EXPECT_EQ(verdict, c.expected) << c.name;
    }
}

TEST(WatchRequestBounds, EachAnsweredRequestStartsAfresh) {
    RequestBounds bounds;
    // 60000 body bytes fit the 64 KiB limit once, but two requests together (120000) would not.
    // The second take passes only because answered() cleared the body count and returned the
    // bounds to reading a header.
    const std::string request = "POST /x HTTP/1.1\r\n\r\n" + std::string(60000, 'b');
    EXPECT_EQ(bounds.take(request), RequestBounds::Verdict::Within);
    bounds.answered();
    EXPECT_FALSE(bounds.inBody());
    EXPECT_EQ(bounds.take(request), RequestBounds::Verdict::Within);
}

// Temperature is in tenths (415 gives 41.5) and so is Voltage per bank: the second bank's 50 gives
// the 5.0 expected below. lastSeenMs 1700000000123 becomes 1700000000.123 seconds.
ControllerStatus controller(const char* mac, const char16_t* nickname, bool missing) {
    ControllerStatus c;
    c.mac = mac;
    c.missing = missing;
    c.lastSeenMs = 1700000000123;
    c.record.QuorvaneProtVer = 8;
    c.record.Firmware = u"V3.2.1";
    c.record.ModelName = u"Glintra 16 MkII";
    c.record.Temperature = 415;  // 41.5 °C
    c.record.NumBanks = 2;
    c.record.Voltage = {121, 50, 0, 0};
    // The view ends at the literal's terminating zero, so only the nickname's characters are
    // copied into the record's fixed array.
    std::u16string_view name(nickname);
    std::copy(name.begin(), name.end(), c.record.Nickname.begin());
    return c;
}

// There are two Missing events and one Found. universe-conflict is never counted yet is still
// expected with 0, so every kind is printed. The first nickname holds quotes, which must come out
// escaped in every label.
TEST(WatchMetrics, GivesEachControllerAndTheCounts) {
    WatchCounts counts;
    counts.count(EventKind::Missing);
    counts.count(EventKind::Missing);
    counts.count(EventKind::Found);
    counts.polls = 42;
    counts.intervalSeconds = 5;
    const std::string text = metricsText({controller("02:47:4c:00:00:11", u"Stage \"left\"", false),
                                          controller("02:47:4c:00:00:12", u"Gone", true)},
                                         counts);
    const char* expected[] = {
        "# TYPE glintra_controller_up gauge\n",
        "glintra_controller_up{mac=\"02:47:4c:00:00:11\",nickname=\"Stage \\\"left\\\"\"} 1\n",
        "glintra_controller_up{mac=\"02:47:4c:00:00:12\",nickname=\"Gone\"} 0\n",
        "glintra_controller_temperature_celsius{mac=\"02:47:4c:00:00:11\",nickname=\"Stage "
        "\\\"left\\\"\"} 41.5\n",
        "glintra_controller_supply_volts{mac=\"02:47:4c:00:00:11\",nickname=\"Stage "
        "\\\"left\\\"\",bank=\"2\"} 5.0\n",
        "glintra_controller_last_seen_seconds{mac=\"02:47:4c:00:00:12\",nickname=\"Gone\"} "
        "1700000000.123\n",
        "glintra_watch_events_total{kind=\"missing\"} 2\n",
        "glintra_watch_events_total{kind=\"found\"} 1\n",
        "glintra_watch_events_total{kind=\"universe-conflict\"} 0\n",
        "glintra_watch_polls_total 42\n",
        "glintra_watch_poll_interval_seconds 5\n",
    };
    // Each line is looked up as a substring, so neither the order of the lines nor any extra lines
    // are checked.
    for (const char* line : expected) EXPECT_NE(text.find(line), std::string::npos) << line;
    // A missing controller's last readings are out of date: they are not given as current.
    EXPECT_EQ(text.find("glintra_controller_temperature_celsius{mac=\"02:47:4c:00:00:12\""),
              std::string::npos);
    EXPECT_EQ(text.find("glintra_controller_supply_volts{mac=\"02:47:4c:00:00:12\""),
              std::string::npos);
}

TEST(WatchMetrics, EscapesLabelValues) {
    // Backslash becomes two backslashes, a double quote gets a backslash before it, and a newline
    // becomes backslash-n; the other characters stay as they are.
    EXPECT_EQ(labelValue("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
}

}  // namespace
}  // namespace glintra::watch
