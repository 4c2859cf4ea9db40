#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glintra::config {

// A whole number as the dialogs' edits hold it: an optional sign followed by decimal digits,
// fitting in a signed 32-bit integer. Anything else (empty, letters, spaces, a decimal point,
// too large) does not parse. The flows read the edits back with this same conversion.
std::optional<int32_t> parseWholeNumber(std::string_view text);

// The integer nearest to num / den (den > 0); an exact half goes to the even neighbour.
int64_t roundHalfEven(int64_t num, int64_t den);
// The integer nearest to value; an exact half goes to the even neighbour.
int64_t roundHalfEven(double value);

// The range of a whole-number edit and the value it takes when its text does not parse.
// When a limit that comes from a controller lies below the lower bound (a controller that
// reports no pixels), the lower bound wins, so no edit is left below its lower bound.
struct WholeRange {
    int32_t reset;
    int32_t lower;
    int32_t upper;
};

struct WholeRepair {
    std::string text;
    int32_t value;
};

// Leaving a field of the configuration dialog: text that does not parse becomes the reset
// text and nothing else is checked; a number outside the range becomes the nearer bound; a
// number inside it is left exactly as typed.
WholeRepair repairWhole(std::string_view text, const WholeRange& range);

// Leaving a column of the advanced output table: text that does not parse becomes the
// default, and the range is then checked on that value too.
WholeRepair repairColumn(std::string_view text, const WholeRange& range);

// The whole-number routine of the test colour edits: text that does not parse becomes min
// and counts as 0 before the range is checked.
WholeRepair editToInt(std::string_view text, int32_t min, int32_t max);

enum class Step { Up, Down };

// A ▲/▼ click: text that does not parse becomes the reset text and counts as the reset value;
// the number then moves by one when it stays inside the range, and is otherwise left as it
// is. A number already outside the range can only move toward it.
std::string stepWhole(std::string_view text, const WholeRange& range, Step step);

// One-decimal numbers, held as whole tenths. Text is read with the given decimal separator:
// an optional sign, digits, and optionally the separator and more digits. The value is
// rounded to tenths, an exact half going to the even neighbour.
std::optional<int64_t> parseTenths(std::string_view text, std::string_view separator);

// Tenths written with the pattern "0.0": 23 → "2.3", 30 → "3.0", 5 → "0.5".
std::string formatTenths(int64_t tenths, std::string_view separator);

struct TenthsRepair {
    std::string text;
    int64_t tenths;
};

// The gamma edits' routine: the text is always rewritten with one decimal; text that does not
// parse or lies below the range becomes min, above it max.
TenthsRepair editTo1Decimal(std::string_view text, std::string_view separator, int64_t minTenths,
                            int64_t maxTenths);

}  // namespace glintra::config
