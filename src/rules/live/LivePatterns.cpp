/*
 * Builds test-pattern frames as a pure function of rows, settings and elapsed time. patternFrames
 * starts from dark frames for every universe of the rows, then lights the rows the pattern picks
 * through fillRow or setGroup. litOutput and walkPixel turn milliseconds into a step count, so the
 * frames and the sender's status line derive the same output and pixel from the same time. The
 * name and colour parsers turn text settings into Pattern and Colour values.
 */
#include "rules/live/LivePatterns.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <vector>

namespace glintra::live {

namespace {

// Walk with no output set walks output 1; if no row has output 1, litOutput returns nothing and
// the walk lights nothing.
constexpr int kWalkedByDefault = 1;

// The output numbers the rows have, in order.
std::vector<int> outputNumbers(std::span<const fleet::PatchRow> rows) {
    // The set drops duplicates and sorts, so each output number appears once however many rows or
    // controllers share it: outputs 3, 1, 3 give {1, 3}.
    std::set<int> numbers;
    for (const auto& row : rows) numbers.insert(row.output);
    return {numbers.begin(), numbers.end()};
}

// A time before the start counts as the start.
int64_t stepAt(int64_t ms, int64_t stepMs) {
    // Integer division gives the step: 2500 ms at 1000 ms per step is step 2. stepMs must not be
    // zero.
    return std::max<int64_t>(ms, 0) / stepMs;
}

}  // namespace

std::optional<int> litOutput(std::span<const fleet::PatchRow> rows, const PatternSettings& settings,
                             int64_t ms) {
    const auto numbers = outputNumbers(rows);
    if (settings.pattern == Pattern::Walk) {
        const int walked = settings.output.value_or(kWalkedByDefault);
        // Walk tests its output against the rows before the empty check below, so no rows also
        // gives nothing here.
        if (std::find(numbers.begin(), numbers.end(), walked) == numbers.end()) return std::nullopt;
        return walked;
    }
    // Solid and Bars light every output, so there is no single lit output to report.
    if (settings.pattern != Pattern::Outputs || numbers.empty()) return std::nullopt;
    if (settings.output) {
        if (std::find(numbers.begin(), numbers.end(), *settings.output) == numbers.end())
            return std::nullopt;
        return *settings.output;
    }
    // Outputs {1, 2, 4} at 3500 ms: step 3, 3 % 3 = 0, so output 1 is lit.
    const auto step = static_cast<std::size_t>(stepAt(ms, kOutputStepMs));
    return numbers[step % numbers.size()];
}

std::optional<int64_t> walkPixel(const fleet::PatchRow& row, int64_t ms) {
    const int64_t groups = groupsOf(row);
    if (groups <= 0) return std::nullopt;
    // 1250 ms on a row of 10 groups: step 12, 12 % 10 = 2, plus 1 gives pixel 3.
    return stepAt(ms, kWalkStepMs) % groups + 1;
}

Frames patternFrames(std::span<const fleet::PatchRow> rows, const PatternSettings& settings,
                     int64_t ms) {
    Frames frames = darkFrames(rows);
    switch (settings.pattern) {
        case Pattern::Outputs: {
            const auto lit = litOutput(rows, settings, ms);
            for (const auto& row : rows) {
                if (lit && row.output == *lit) fillRow(frames, row, settings.colour);
            }
            break;
        }
        case Pattern::Walk: {
            const auto lit = litOutput(rows, settings, ms);
            for (const auto& row : rows) {
                if (!lit || row.output != *lit) continue;
                if (const auto pixel = walkPixel(row, ms)) {
                    // walkPixel counts from 1 while setGroup counts from 0.
                    setGroup(frames, row, *pixel - 1, settings.colour);
                }
            }
            break;
        }
        case Pattern::Solid:
            for (const auto& row : rows) fillRow(frames, row, settings.colour);
            break;
        case Pattern::Bars:
            for (const auto& row : rows) {
                // Outputs below 1 clamp to index 0; output 9 wraps back to the first colour too.
                const auto index = static_cast<std::size_t>(std::max(row.output - 1, 0));
                fillRow(frames, row, kBarColours[index % kBarColours.size()]);
            }
            break;
    }
    return frames;
}

std::optional<Pattern> patternFromName(std::string_view name) {
    for (Pattern p : {Pattern::Outputs, Pattern::Walk, Pattern::Solid, Pattern::Bars}) {
        // Matching through patternName keeps the two functions inverse; the comparison is exact
        // and case-sensitive.
        if (patternName(p) == name) return p;
    }
    return std::nullopt;
}

std::string_view patternName(Pattern pattern) {
    switch (pattern) {
        case Pattern::Outputs:
            return "outputs";
        case Pattern::Walk:
            return "walk";
        case Pattern::Solid:
            return "solid";
        case Pattern::Bars:
            return "bars";
    }
    // Reached only for a value outside the enumerators.
    return "outputs";
}

std::optional<Colour> colourFromText(std::string_view text) {
    std::array<uint8_t, 4> values{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view part = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        unsigned value = 0;
        // from_chars into an unsigned takes digits only, so a sign, a space or a value too large
        // for unsigned fails here.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Rejects an empty part (as in "1,,2" or a trailing comma), trailing characters, values
        // over 255, and a fifth value before it is written past the array.
        if (part.empty() || error != std::errc{} || end != part.data() + part.size() ||
            value > 255 || count == values.size()) {
            return std::nullopt;
        }
        values[count++] = static_cast<uint8_t>(value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (count < 3) return std::nullopt;
    // Three values leave W at the array's zero.
    return Colour{values[0], values[1], values[2], values[3]};
}

}  // namespace glintra::live
