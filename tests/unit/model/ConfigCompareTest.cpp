/*
 * Checks differingFields, which compares the settings sent to a controller with those it reports
 * back and lists each differing field by name, with both values formatted as text. Each case
 * copies the sent record and applies a Change to make the report. The cases show that only
 * settings the controller's generation sends are compared, that live state is ignored, that values
 * are compared as the message carries them, and that a CompareScope can leave out the LED type or
 * limit the comparison to chosen field names.
 */
#include "model/config/ConfigCompare.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "../protocol/GoldenRecords.h"
#include "model/config/ConfigFields.h"

namespace glintra::config {

// gtest finds PrintTo by argument-dependent lookup in this namespace, so a failure prints each
// difference as field, sent value and reported value.
void PrintTo(const FieldDifference& d, std::ostream* os) {
    *os << d.field << ": sent " << d.sent << ", reported " << d.reported;
}
// EXPECT_EQ on vectors of differences needs this equality.
bool operator==(const FieldDifference& a, const FieldDifference& b) {
    return a.field == b.field && a.sent == b.sent && a.reported == b.reported;
}

namespace {

using golden::goldenRecords;
using Change = std::function<void(TGlintraCtrl&)>;

TEST(ConfigCompare, AControllerThatTookEverythingShowsNoDifference) {
    // A record compared with itself must give no difference for any golden generation.
    for (const auto& [name, record] : goldenRecords()) {
        EXPECT_EQ(differingFields(record, record), std::vector<FieldDifference>{}) << name;
    }
}

// What the controller reports back differs from what was sent in one place.
TEST(ConfigCompare, EachDifferenceIsNamedWithBothValues) {
    // The records are held by value here, so the references taken below and stored in the cases
    // stay valid for the whole test.
    const auto records = goldenRecords();
    const TGlintraCtrl& current = records[3].record;  // version 8
    const TGlintraCtrl& legacy = records[6].record;
    const struct {
        const char* name;
        const TGlintraCtrl& sent;
        Change reported;
        std::vector<FieldDifference> expected;
    } cases[] = {
        {"pixel count",
         current,
         [](TGlintraCtrl& r) { r.NumNodes[2] = 100; },
         {{"pixels", "256,266,276,286,296,306,316,326,336,346,356,366,376,386,396,406",
           "256,266,100,286,296,306,316,326,336,346,356,366,376,386,396,406"}}},
        {"address mode and nickname",
         current,
         [](TGlintraCtrl& r) {
             r.DHCP = 1;
             r.Nickname[0] = u'Z';
         },
         {{"dhcp", "false", "true"}, {"nickname", "Stage left", "Ztage left"}}},
        {"white gamma",
         current,
         [](TGlintraCtrl& r) { r.Gamma[3] = 10; },
         {{"gammaWhite", "25", "10"}}},
        {"legacy colour order",
         legacy,
         [](TGlintraCtrl& r) {
             r.RgbOrder = {255, 255, 255};
         },
         {{"rgbOrder", "2,0,1", "255,255,255"}}},
        {"legacy output beyond the model's own",
         legacy,
         [](TGlintraCtrl& r) { r.Brightness[15] = 7; },
         {{"brightness", "100,99,98,97,96,95,94,93,92,91,90,89,88,87,86,85",
           "100,99,98,97,96,95,94,93,92,91,90,89,88,87,86,7"}}},
        // Live state and fields the messages do not carry are not settings.
        {"live state",
         current,
         [](TGlintraCtrl& r) {
             r.Temperature = 300;
             r.TestMode = 1;
             r.Voltage[0] = 5;
             r.SacnUniv = 9;
             // None of these changes is reported: temperature, test mode, voltage and universe are
             // live state, and rgbOrder is not a setting of this version 8 record.
             r.RgbOrder = {1, 1, 1};
         },
         {}},
        {"white gamma of a controller without it",
         records[0].record,
         [](TGlintraCtrl& r) { r.Gamma[3] = 10; },
         {}},
    };
    for (const auto& c : cases) {
        TGlintraCtrl reported = c.sent;
        c.reported(reported);
        EXPECT_EQ(differingFields(c.sent, reported), c.expected) << c.name;
    }
}

// Pixel counts travel as 16 bits and nickname characters as single bytes: a controller that
// reports them as they travelled has taken them.
TEST(ConfigCompare, ValuesAreComparedAsTheMessageCarriedThem) {
    TGlintraCtrl sent = goldenRecords()[3].record;
    // 70000 mod 65536 is 4464 and U+0141 keeps the low byte 0x41, so the report equals what was
    // sent once both are cut to their message sizes.
    sent.NumNodes[0] = 70000;
    sent.Nickname[0] = u'\u0141';
    TGlintraCtrl reported = sent;
    reported.NumNodes[0] = 4464;
    reported.Nickname[0] = 0x41;
    EXPECT_EQ(differingFields(sent, reported), std::vector<FieldDifference>{});
}

TEST(ConfigCompare, ScopeLimitsTheFieldsCompared) {
    const TGlintraCtrl legacy = goldenRecords()[6].record;
    TGlintraCtrl sent = legacy;
    sent.LedType = 1;
    TGlintraCtrl reported = legacy;
    reported.LedType = 0;  // a 383-byte reply has no LED type and reads as RGB
    CompareScope shortReply;
    // With this scope, ledType is left out of the comparison, so the 1 sent and the 0 reported no
    // longer differ.
    shortReply.legacyReplyHasLedType = false;
    EXPECT_EQ(differingFields(sent, reported, shortReply), std::vector<FieldDifference>{});
    EXPECT_EQ(differingFields(sent, reported),
              (std::vector<FieldDifference>{{"ledType", "1", "0"}}));

    reported = sent;
    reported.StaticIP = {10, 0, 0, 99};
    reported.NumNodes[0] = 1;
    // A scope naming only the Network fields reports the static address but not the changed pixel
    // count.
    EXPECT_EQ(
        differingFields(sent, reported, CompareScope{true, fieldNamesIn(FieldGroup::Network)}),
        (std::vector<FieldDifference>{{"staticIp", "10.0.0.8", "10.0.0.99"}}));
}

}  // namespace
}  // namespace glintra::config
