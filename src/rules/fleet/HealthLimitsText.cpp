/*
 * Reads the user's health-limit text line by line into a HealthSettings that starts at its
 * built-in defaults. Each key is looked up in the kLimits table, whose member pointers let one
 * loop set any of the four fields. A rejected value leaves the default in place and adds a problem
 * sentence that quotes the value and names the default, written by numberText.
 */
#include "rules/fleet/HealthLimitsText.h"

#include <charconv>
#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>

namespace glintra::fleet {

namespace {

std::string_view trimmed(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The whole text as a finite number, or nothing ("65x", "", "nan" are not numbers).
std::optional<double> numberIn(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no leading '+', so the caller must trim first, and
    // "+65" is rejected; "nan" and "inf" parse but fail the isfinite test.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string numberText(double value) {
    std::ostringstream out;
    // Six significant digits print the defaults without a trailing fraction: 65.0 as "65" and 10.0
    // as "10".
    out << std::setprecision(6) << value;
    return out.str();
}

struct Limit {
    const char* key;
    double HealthSettings::*field;
    bool percentage;
};

// Keys must match exactly after trimming, letter case included; a line with any other key is
// skipped without a problem.
constexpr Limit kLimits[] = {
    {"temperature-warning", &HealthSettings::temperatureWarningCelsius, false},
    {"temperature-error", &HealthSettings::temperatureErrorCelsius, false},
    {"voltage-warning-percent", &HealthSettings::voltageWarningPercent, true},
    {"voltage-error-percent", &HealthSettings::voltageErrorPercent, true},
};

}  // namespace

HealthLimitsRead readHealthLimits(std::string_view text) {
    HealthLimitsRead read;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, newline));
        // A last line without a newline is taken whole; the CR of a CR LF line is removed by
        // trimmed.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // The line is trimmed before this test, so an indented '#' line is skipped too.
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view valueText = trimmed(line.substr(equals + 1));
        for (const Limit& limit : kLimits) {
            if (key != limit.key) continue;
            const auto value = numberIn(valueText);
            // Only percentages must not be negative, so a temperature of -5 is accepted. When a
            // key appears twice, the later valid line wins. Example: "voltage-warning-percent =
            // -5" keeps 10 and reports it as not a percentage.
            if (value && !(limit.percentage && *value < 0)) {
                read.settings.*limit.field = *value;
            } else {
                read.problems.push_back(
                    std::string(key) + " = \"" + std::string(valueText) + "\" is not " +
                    (limit.percentage ? "a percentage" : "a number") + "; the default " +
                    numberText(HealthSettings{}.*limit.field) + " is used");
            }
        }
    }
    return read;
}

}  // namespace glintra::fleet
