/*
 * Checks of the text-and-number helpers behind numeric edit fields. They cover strict whole-number
 * parsing, half-even rounding, repairing typed text against a WholeRange when a field is left,
 * stepping by one, and parsing and formatting values held as tenths with a locale decimal
 * separator. The repair helpers return both the text to show and the value that text stands for. A
 * WholeRange is read here as {reset value, lower bound, upper bound}.
 */
#include <gtest/gtest.h>

#include "rules/config/NumberText.h"

namespace glintra::config {
namespace {

// Accepts only an optional sign followed by digits: no spaces, no trailing text, no decimal point.
// Leading zeros are allowed. Values outside int32_t give nullopt rather than wrapping. The minimum
// is written as −2147483647 − 1 because the literal 2147483648 does not fit in int.
TEST(ParseWholeNumber, AcceptsSignedDecimalThatFitsIn32Bits) {
    const struct {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0},
        {"007", 7},
        {"-4", -4},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"abc", std::nullopt},
        {"1.5", std::nullopt},
        {" 5", std::nullopt},
        {"5x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWholeNumber(c.text), c.value);
    }
}

// Exact halves go to the even neighbour: 5/2 gives 2, 7/2 gives 4, 6/4 = 1.5 gives 2, and 10/4 =
// 2.5 gives 2. Negative values mirror this, and other fractions go to the nearest integer (5/3
// gives 2). The double overload follows the same rule, so −0.5 gives 0.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        int64_t num, den, rounded;
    } cases[] = {
        {5, 2, 2}, {7, 2, 4},   {-5, 2, -2}, {-7, 2, -4}, {4, 3, 1},
        {5, 3, 2}, {-4, 3, -1}, {-5, 3, -2}, {6, 4, 2},   {10, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
        EXPECT_EQ(roundHalfEven(c.num, c.den), c.rounded);
    }
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(10.4999), 10);
    EXPECT_EQ(roundHalfEven(-0.5), 0);
}

// Unparsable or empty text falls back to the reset value. Parsed text is clamped to the bounds,
// and the lower bound wins when the upper bound lies below it ({1, 1, 0} turns "5" into "1"). Text
// already in range keeps its typed form, so "007" stays "007" with value 7.
TEST(RepairWhole, LeavingAFieldRepairsItsText) {
    const WholeRange universe{1, 1, 63999};
    const WholeRange octet{0, 0, 255};
    const WholeRange fan{10, 10, 60};
    const struct {
        const char* field;
        WholeRange range;
        const char* typed;
        const char* shown;
        int32_t value;
    } cases[] = {
        {"universe", universe, "abc", "1", 1},
        {"universe", universe, "0", "1", 1},
        {"universe", universe, "64000", "63999", 63999},
        {"universe", universe, "63999", "63999", 63999},
        {"universe", universe, "007", "007", 7},
        {"universe", universe, "", "1", 1},
        {"octet", octet, "300", "255", 255},
        {"octet", octet, "-4", "0", 0},
        {"octet", octet, "x", "0", 0},
        {"fan", fan, "abc", "10", 10},
        {"fan", fan, "100", "60", 60},
        // A controller that reports no pixels: the lower bound wins over a limit below it.
        {"pixels, limit 0", {1, 1, 0}, "5", "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        const WholeRepair repaired = repairWhole(c.typed, c.range);
        EXPECT_EQ(repaired.text, c.shown);
        EXPECT_EQ(repaired.value, c.value);
    }
}

// repairColumn clamps the reset value to the bounds as well: with {100, 1, 50}, "abc" shows "50".
// For the same range, repairWhole shows the unclamped "100".
TEST(RepairColumn, TheDefaultIsCheckedAgainstTheRangeToo) {
    // An advanced-table column whose limit lies below its default: the default is clamped,
    // where a dialog field would stop at its reset text.
    EXPECT_EQ(repairColumn("abc", {100, 1, 50}).text, "50");
    EXPECT_EQ(repairWhole("abc", {100, 1, 50}).text, "100");
    EXPECT_EQ(repairColumn("250", {100, 1, 100}).text, "100");
    EXPECT_EQ(repairColumn("0", {100, 1, 100}).text, "1");
    EXPECT_EQ(repairColumn("abc", {100, 1, 100}).text, "100");
}

TEST(EditToInt, UnparsedTextCountsAsZeroBeforeTheRange) {
    const struct {
        const char* typed;
        int32_t min, max;
        const char* shown;
        int32_t value;
    } cases[] = {
        {"abc", 0, 255, "0", 0},    {"", 0, 255, "0", 0},       {"300", 0, 255, "255", 255},
        {"-1", 0, 255, "0", 0},     {"017", 0, 255, "017", 17}, {"abc", 5, 255, "5", 5},
        {"abc", -10, -5, "-5", -5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const WholeRepair result = editToInt(c.typed, c.min, c.max);
        EXPECT_EQ(result.text, c.shown);
        EXPECT_EQ(result.value, c.value);
    }
}

// Unparsable text starts from the reset value, so "abc" up gives "2" in the universe range. A step
// never leaves the range or moves further away from it. With the fan range 10..60, "100" down
// gives "99" but "100" up stays "100", and "3" up gives "4" but "3" down stays "3".
TEST(StepWhole, MovesByOneInsideTheRangeOnly) {
    const WholeRange universe{1, 1, 63999};
    const WholeRange fan{10, 10, 60};
    const struct {
        WholeRange range;
        const char* text;
        Step step;
        const char* result;
    } cases[] = {
        {universe, "1", Step::Up, "2"},
        {universe, "1", Step::Down, "1"},
        {universe, "63999", Step::Up, "63999"},
        {universe, "abc", Step::Up, "2"},
        {universe, "abc", Step::Down, "1"},
        {fan, "60", Step::Up, "60"},
        {fan, "100", Step::Down, "99"},  // outside the range it only moves toward it
        {fan, "100", Step::Up, "100"},
        {fan, "3", Step::Up, "4"},
        {fan, "3", Step::Down, "3"},
        {fan, "x", Step::Down, "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.step == Step::Up ? " up" : " down"));
        EXPECT_EQ(stepWhole(c.text, c.range, c.step), c.result);
    }
}

// Only the given separator is accepted, and digits may be missing on one side (".5", "5.").
// Exponents are rejected. Rounding to tenths is half-even on the decimal text: "2.25" gives 22,
// "2.35" gives 24 and "2.2501" gives 23. A very long number is capped at 10^18 tenths.
TEST(Tenths, ParsedWithTheLocaleSeparatorAndRoundedHalfEven) {
    const struct {
        const char* text;
        const char* separator;
        std::optional<int64_t> tenths;
    } cases[] = {
        {"2.3", ".", 23},
        {"2,3", ",", 23},
        {"2,3", ".", std::nullopt},
        {"2.3", ",", std::nullopt},
        {"3", ".", 30},
        {"2.34", ".", 23},
        {"2.36", ".", 24},
        {"2.25", ".", 22},
        {"2.35", ".", 24},
        {"2.2501", ".", 23},
        {"-0.5", ".", -5},
        {".5", ".", 5},
        {"5.", ".", 50},
        {"0.96", ".", 10},
        {"", ".", std::nullopt},
        {".", ".", std::nullopt},
        {"abc", ".", std::nullopt},
        {"1e3", ".", std::nullopt},
        {"99999999999999999999", ".", 1'000'000'000'000'000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + c.separator);
        EXPECT_EQ(parseTenths(c.text, c.separator), c.tenths);
    }
}

// Always one decimal with the given separator. A value under one tenth in size keeps its sign and
// leading zero ("−0.5").
TEST(Tenths, FormattedWithOneDecimal) {
    EXPECT_EQ(formatTenths(23, "."), "2.3");
    EXPECT_EQ(formatTenths(30, ","), "3,0");
    EXPECT_EQ(formatTenths(5, "."), "0.5");
    EXPECT_EQ(formatTenths(-5, "."), "-0.5");
}

// The range here is 10..30 tenths (1.0 to 3.0), and the result is always rewritten with one
// decimal. Out-of-range values are clamped ("5" gives "3.0"). Unparsable text, including text with
// the wrong separator, shows the lower limit "1.0". "0.95" is 9.5 tenths, which rounds half-even
// to 10.
TEST(EditTo1Decimal, GammaTextIsAlwaysRewrittenInsideItsRange) {
    const struct {
        const char* typed;
        const char* separator;
        const char* shown;
        int64_t tenths;
    } cases[] = {
        {"2.34", ".", "2.3", 23}, {"5", ".", "3.0", 30},    {"0.5", ".", "1.0", 10},
        {"abc", ".", "1.0", 10},  {"2", ".", "2.0", 20},    {"2,25", ",", "2,2", 22},
        {"2.5", ",", "1,0", 10},  {"3.04", ".", "3.0", 30}, {"0.95", ".", "1.0", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const TenthsRepair result = editTo1Decimal(c.typed, c.separator, 10, 30);
        EXPECT_EQ(result.text, c.shown);
        EXPECT_EQ(result.tenths, c.tenths);
    }
}

}  // namespace
}  // namespace glintra::config
