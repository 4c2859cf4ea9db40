/*
 * Checks the small text-to-value parsers the command line relies on: MAC addresses, test modes,
 * colours and millisecond durations. It also checks matchTarget, which picks controllers out of
 * discovery replies by IP address, MAC or nickname. Each parser must return std::nullopt for
 * malformed text rather than a partial value. The target test builds replies with controllerAt, so
 * each reply's address and MAC follow from one byte.
 */
#include <gtest/gtest.h>

#include "cli/Values.h"

namespace glintra::cli {
namespace {

TEST(Values, MacAddresses) {
    // Either ":" or "-" may separate the six hex bytes, in upper or lower case.
    const MacAddress expected{0x02, 0x47, 0x4c, 0x00, 0xab, 0x11};
    EXPECT_EQ(parseMac("02:47:4c:00:ab:11"), expected);
    EXPECT_EQ(parseMac("02-47-4C-00-AB-11"), expected);
    // Refused: too few or too many groups, a trailing separator, mixed separators, a non-hex
    // digit, other groupings and a sign.
    for (const char* bad : {"", "02:47:4c:00:ab", "02:47:4c:00:ab:11:", "02:47-4c:00:ab:11",
                            "02:47:4c:00:ag:11", "0247.4c00.ab11", "+2:47:4c:00:ab:11"}) {
        EXPECT_EQ(parseMac(bad), std::nullopt) << bad;
    }
}

TEST(Values, TestModesByNameOrNumber) {
    // Names match regardless of case, spaces, "_" and "-", and either spelling of colour; digits 0
    // to 8 work too, while 9, -1 and empty text do not.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"none", 0},
        {"0", 0},
        {"RGBW Cycle", 1},
        {"rgbw_cycle", 1},
        {"red", 2},
        {"White", 5},
        {"set-colour", 6},
        {"Set Color", 6},
        {"colour-fade", 7},
        {"colorfade", 7},
        {"single-pixel", 8},
        {"8", 8},
        {"9", std::nullopt},
        {"-1", std::nullopt},
        {"purple", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, mode] : cases) EXPECT_EQ(parseTestMode(text), mode) << text;
    // Round trip: each name testModeName gives for 0 to 8 must parse back to the same number.
    for (int mode = 0; mode <= 8; ++mode) EXPECT_EQ(parseTestMode(testModeName(mode)), mode);
}

TEST(Values, Colours) {
    using Colour = std::array<uint8_t, 4>;
    // Three values leave the fourth at 0, and four values set it.
    EXPECT_EQ(parseColour("255,0,7"), (Colour{255, 0, 7, 0}));
    EXPECT_EQ(parseColour("1,2,3,4"), (Colour{1, 2, 3, 4}));
    // Each field must be a plain number from 0 to 255, with no empty field, no trailing comma and
    // no space.
    for (const char* bad :
         {"", "1,2", "1,2,3,4,5", "256,0,0", "-1,0,0", "1,,3", "1,2,3,", "a,b,c", "1, 2,3"}) {
        EXPECT_EQ(parseColour(bad), std::nullopt) << bad;
    }
}

TEST(Values, Milliseconds) {
    EXPECT_EQ(parseMilliseconds("1"), 1);
    EXPECT_EQ(parseMilliseconds("600000"), 600000);
    // Only whole numbers from 1 to 600000 pass. Zero, 600001, a fraction, empty text and a number
    // too large are refused.
    for (const char* bad : {"0", "600001", "1.5", "", "99999999999"}) {
        EXPECT_EQ(parseMilliseconds(bad), std::nullopt) << bad;
    }
}

// A reply at 10.0.0.`last` with MAC 02-00-00-00-00-`last`. The nickname's characters are copied
// into the start of the fixed Nickname array, so the nickname must fit in it.
TGlintraCtrl controllerAt(uint8_t last, const std::u16string& nickname) {
    TGlintraCtrl r;
    r.CurrentIP = {10, 0, 0, last};
    r.MAC = {2, 0, 0, 0, 0, last};
    std::copy(nickname.begin(), nickname.end(), r.Nickname.begin());
    return r;
}

TEST(Values, TargetsByAddressMacOrNickname) {
    // Records 1 and 2 share the nickname "Twin", and record 3's nickname is record 0's address
    // text.
    std::vector<TGlintraCtrl> replies = {controllerAt(1, u"Stage"), controllerAt(2, u"Twin"),
                                         controllerAt(3, u"Twin"), controllerAt(4, u"10.0.0.1")};
    // A second controller answering from the first one's address.
    replies.push_back(controllerAt(5, u"Clash"));
    replies.back().CurrentIP = {10, 0, 0, 3};

    const std::tuple<std::u16string, TargetMatch::Kind, std::vector<std::size_t>> cases[] = {
        {u"10.0.0.1", TargetMatch::Address, {0}},
        {u"10.0.0.3", TargetMatch::Address, {2, 4}},
        {u"10.0.0.9", TargetMatch::Address, {}},
        {u"02:00:00:00:00:02", TargetMatch::Mac, {1}},
        {u"02-00-00-00-00-05", TargetMatch::Mac, {4}},
        {u"Stage", TargetMatch::Nickname, {0}},
        {u"stage", TargetMatch::Nickname, {}},
        {u"Twin", TargetMatch::Nickname, {1, 2}},
        {u"Stag", TargetMatch::Nickname, {}},
        {u"Clash\u00e9", TargetMatch::Nickname, {}},
    };
    for (const auto& [target, kind, matches] : cases) {
        const TargetMatch match = matchTarget(target, replies);
        EXPECT_EQ(match.kind, kind);
        EXPECT_EQ(match.matches, matches);
    }
}

}  // namespace
}  // namespace glintra::cli
