/*
 * Checks readHealthLimits, which reads key = value lines into four limits and lists one problem
 * text for each known key whose value is refused. A refused or missing value keeps its default of
 * 65 or 80 degrees or 10 or 20 per cent.
 */
#include "rules/fleet/HealthLimitsText.h"

#include <gtest/gtest.h>

namespace glintra::fleet {
namespace {

// Spaces, CR LF and # lines are allowed; an empty value, a unit after the number, a negative
// percentage and nan are problems, but a negative temperature is taken.
TEST(HealthLimitsText, MissingKeysAndBadValuesKeepTheDefaults) {
    struct Case {
        const char* text;
        double temperatureWarning, temperatureError, voltageWarning, voltageError;
        std::size_t problems;
    } cases[] = {
        // No file at all reads as no text.
        {"", 65, 80, 10, 20, 0},
        {"temperature-warning = 55\n", 55, 80, 10, 20, 0},
        {"# limits\r\n temperature-warning=50.5 \r\ntemperature-error = 70\r\n"
         "voltage-warning-percent = 5\nvoltage-error-percent = 12.5",
         50.5, 70, 5, 12.5, 0},
        {"temperature-error = hot\nvoltage-error-percent = 15\n", 65, 80, 10, 15, 1},
        {"temperature-warning = 60C\ntemperature-error =\n", 65, 80, 10, 20, 2},
        {"voltage-warning-percent = -5\nvoltage-error-percent = nan\n", 65, 80, 10, 20, 2},
        // Unknown keys and lines without '=' are not limits and are left alone.
        {"fan = 3\nnonsense\ntemperature-warning = -10\n", -10, 80, 10, 20, 0},
    };
    for (const Case& c : cases) {
        const HealthLimitsRead read = readHealthLimits(c.text);
        EXPECT_EQ(read.settings.temperatureWarningCelsius, c.temperatureWarning) << c.text;
        EXPECT_EQ(read.settings.temperatureErrorCelsius, c.temperatureError) << c.text;
        EXPECT_EQ(read.settings.voltageWarningPercent, c.voltageWarning) << c.text;
        EXPECT_EQ(read.settings.voltageErrorPercent, c.voltageError) << c.text;
        EXPECT_EQ(read.problems.size(), c.problems) << c.text;
    }
    // The problem names the key and the text given and says which default is used.
    EXPECT_EQ(readHealthLimits("temperature-error = hot").problems.at(0),
              "temperature-error = \"hot\" is not a number; the default 80 is used");
}

}  // namespace
}  // namespace glintra::fleet
