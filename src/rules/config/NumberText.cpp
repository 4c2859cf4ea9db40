/*
 * Parses and repairs numbers typed into dialog edits: whole numbers as int32_t, and one-decimal
 * numbers as whole tenths with ties rounded to even. Each repair parses, replaces text that does
 * not parse with a reset value or the minimum, and clamps to a range. It returns both the text to
 * show and the value. Text that parses inside the range is kept as typed; anything else is
 * rewritten. parseWholeNumber underlies every whole-number repair, and parseTenths with
 * formatTenths underlies editTo1Decimal.
 */
#include "rules/config/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glintra::config {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits beyond this many make any number far outside every range the dialogs use.
constexpr std::size_t kSignificantDigits = 15;
// Returned, with the sign, for a whole part longer than kSignificantDigits.
constexpr int64_t kHuge = 1'000'000'000'000'000;

int32_t clampTo(int64_t value, const WholeRange& range) {
    // A range whose upper bound lies below its lower collapses to the lower bound, which keeps
    // std::clamp's precondition.
    const int64_t upper = std::max(range.lower, range.upper);
    return static_cast<int32_t>(std::clamp<int64_t>(value, range.lower, upper));
}

WholeRepair clamped(std::string_view text, int32_t value, const WholeRange& range) {
    const int32_t bounded = clampTo(value, range);
    // A value in range keeps its typed text, so "+007" stays "+007"; only a clamped value is
    // rewritten.
    if (bounded == value) return {std::string(text), value};
    return {std::to_string(bounded), bounded};
}

}  // namespace

std::optional<int32_t> parseWholeNumber(std::string_view text) {
    bool negative = false;
    // At most one leading sign is taken; a lone sign, an empty text and any whitespace all give
    // nothing.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked at each digit, so a long digit string stops before int64_t overflows. One above
        // INT32_MAX passes, so "-2147483648" parses; its positive form is refused below.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

int64_t roundHalfEven(int64_t num, int64_t den) {
    int64_t quotient = num / den;
    int64_t remainder = num % den;
    // C++ division truncates toward zero; this turns it into floor division, which keeps the
    // remainder within [0, den) for a positive den. For -7 / 2: -3 rem -1 becomes -4 rem 1; twice
    // equals den and -4 is even, so -3.5 rounds to -4.
    if (remainder < 0) {  // floor division
        remainder += den;
        quotient -= 1;
    }
    const int64_t twice = 2 * remainder;
    if (twice > den || (twice == den && quotient % 2 != 0)) quotient += 1;
    return quotient;
}

int64_t roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    auto result = static_cast<int64_t>(floor);
    // 2.5 gives 2 and 3.5 gives 4; -2.5 floors to -3 with fraction 0.5 and -3 is odd, so it gives
    // -2.
    if (fraction > 0.5 || (fraction == 0.5 && result % 2 != 0)) result += 1;
    return result;
}

WholeRepair repairWhole(std::string_view text, const WholeRange& range) {
    const auto value = parseWholeNumber(text);
    // Unlike repairColumn, the reset value here is not clamped to the range.
    if (!value) return {std::to_string(range.reset), range.reset};
    return clamped(text, *value, range);
}

WholeRepair repairColumn(std::string_view text, const WholeRange& range) {
    const auto value = parseWholeNumber(text);
    if (!value) return clamped(std::to_string(range.reset), range.reset, range);
    return clamped(text, *value, range);
}

WholeRepair editToInt(std::string_view text, int32_t min, int32_t max) {
    const auto value = parseWholeNumber(text);
    WholeRepair result{std::string(text), value.value_or(0)};
    // Text that does not parse counts as 0. With min 1 and max 512, "abc" is clamped up to 1 and
    // shown as "1".
    if (!value) result.text = std::to_string(min);
    if (result.value < min) {
        result.value = min;
        result.text = std::to_string(min);
    }
    if (result.value > max) {
        result.value = max;
        result.text = std::to_string(max);
    }
    return result;
}

std::string stepWhole(std::string_view text, const WholeRange& range, Step step) {
    const auto parsed = parseWholeNumber(text);
    const int32_t value = parsed.value_or(range.reset);
    std::string result = parsed ? std::string(text) : std::to_string(range.reset);
    // A value at a bound stays as it is. With range 1 to 10 and reset 1, "10" Up stays "10", and
    // "abc" Up gives "2".
    if (step == Step::Up && value < range.upper) result = std::to_string(value + 1);
    if (step == Step::Down && value > range.lower) result = std::to_string(value - 1);
    return result;
}

std::optional<int64_t> parseTenths(std::string_view text, std::string_view separator) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text;
    std::string_view fraction;
    // An empty separator splits off no fraction, so any separator character in the text makes the
    // digit check fail.
    if (const auto at = text.find(separator); !separator.empty() && at != std::string_view::npos) {
        whole = text.substr(0, at);
        fraction = text.substr(at + separator.size());
    }
    // A lone separator is refused, while ".5" and "3." parse as 5 and 30 tenths.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!std::all_of(whole.begin(), whole.end(), isDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), isDigit)) {
        return std::nullopt;
    }

    const auto firstSignificant = whole.find_first_not_of('0');
    // Leading zeros do not count toward the limit.
    if (firstSignificant != std::string_view::npos &&
        whole.size() - firstSignificant > kSignificantDigits) {
        return negative ? -kHuge : kHuge;
    }
    int64_t tenths = 0;
    for (const char c : whole) tenths = tenths * 10 + (c - '0');
    // Only the first decimal digit becomes the tenth; the digits after it decide the rounding
    // below.
    tenths = tenths * 10 + (fraction.empty() ? 0 : fraction[0] - '0');

    // The digits after the first decimal decide the rounding: above half, exactly half or below.
    const std::string_view rest = fraction.size() > 1 ? fraction.substr(1) : std::string_view{};
    // "2.25" gives tenths 22 with rest "5", exactly half, and 22 is even, so it stays 2.2. "2.35"
    // gives 23, odd, so 2.4. "2.251" is above half and gives 2.3.
    const bool half =
        !rest.empty() && rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos;
    const bool aboveHalf = !rest.empty() && (rest[0] > '5' || (rest[0] == '5' && !half));
    if (aboveHalf || (half && tenths % 2 != 0)) tenths += 1;
    return negative ? -tenths : tenths;
}

std::string formatTenths(int64_t tenths, std::string_view separator) {
    const bool negative = tenths < 0;
    const int64_t magnitude = negative ? -tenths : tenths;
    // The sign is written separately from the magnitude, so -5 becomes "-0.5" and keeps its minus.
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += separator;
    text += std::to_string(magnitude % 10);
    return text;
}

TenthsRepair editTo1Decimal(std::string_view text, std::string_view separator, int64_t minTenths,
                            int64_t maxTenths) {
    // Text that does not parse counts as 0 before the range is checked. The bounds lie on
    // whole tenths, so rounding to tenths first and then comparing gives the same text as
    // comparing the unrounded number.
    const int64_t tenths = std::clamp(parseTenths(text, separator).value_or(0), minTenths,
                                      std::max(minTenths, maxTenths));
    return {formatTenths(tenths, separator), tenths};
}

}  // namespace glintra::config
