/*
 * Checks the text and state rules for one controller record. It covers how a raw temperature word
 * becomes Celsius and Fahrenheit text, when firmware text means the bootloader runs, how an
 * address is printed and how zero padding is cut off. Each test feeds fixed inputs and compares
 * exact strings.
 */
#include "model/ControllerRules.h"

#include <gtest/gtest.h>

namespace glintra {
namespace {

// One raw temperature word and the exact text expected for it.
struct TemperatureCase {
    uint16_t raw;
    const char* text;
};

TEST(ControllerRules, TemperatureText) {
    // 0xFFFF gives "N/A". For the other words Fahrenheit is C×9/5+32, so 23.5 °C gives 74.3 °F and
    // 0.0 °C gives 32.0 °F.
    const TemperatureCase cases[] = {
        {0xFFFF, "N/A"},
        {235, "23.5\u00B0C / 74.3\u00B0F"},
        {0xFFFE, "-0.1\u00B0C / 31.8\u00B0F"},
        {0, "0.0\u00B0C / 32.0\u00B0F"},
        {40950, "4095.0\u00B0C / 7403.0\u00B0F"},    // the highest positive word
        {40951, "-2458.4\u00B0C / -4393.1\u00B0F"},  // the first negative one
        {0xFFF5, "-1.0\u00B0C / 30.2\u00B0F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(temperatureText(c.raw), c.text) << "raw " << c.raw;
    }
}

TEST(ControllerRules, TemperatureTextUsesGivenDecimalSeparator) {
    // The given separator replaces the point in both the Celsius and the Fahrenheit number.
    EXPECT_EQ(temperatureText(235, ','), "23,5\u00B0C / 74,3\u00B0F");
}

TEST(ControllerRules, BootloaderState) {
    // Only text that starts with exactly "Bootloader" counts. Case matters, and a shorter prefix,
    // a leading space or an empty text all give false.
    const struct {
        const char16_t* firmware;
        bool inBootloader;
    } cases[] = {
        {u"Bootloader", true},   {u"Bootloader V1.0", true}, {u"bootloader V1.0", false},
        {u"Bootload", false},    {u"V1.4.11", false},        {u"", false},
        {u" Bootloader", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isInBootloader(Text(c.firmware)), c.inBootloader);
    }
}

TEST(ControllerRules, AddressTextHasNoLeadingZeros) {
    EXPECT_EQ(addressText({10, 0, 0, 7}), "10.0.0.7");
    EXPECT_EQ(addressText({192, 168, 0, 50}), "192.168.0.50");
    EXPECT_EQ(addressText({255, 255, 255, 255}), "255.255.255.255");
}

TEST(ControllerRules, TrimmedTextStopsAtFirstZero) {
    // The explicit length 13 keeps the trailing zeros inside the Text so the cut has something to
    // remove. A text without zeros comes back whole.
    EXPECT_EQ(trimmedText(Text(u"Stage left\0\0\0", 13)), u"Stage left");
    EXPECT_EQ(trimmedText(u"full"), u"full");
}

}  // namespace
}  // namespace glintra
