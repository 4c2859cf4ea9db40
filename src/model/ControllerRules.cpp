/*
 * Turns raw controller record fields into the texts the device list shows: temperatures in Celsius
 * and Fahrenheit, dotted addresses, MAC addresses with dashes or colons, and fixed fields cut at
 * their padding. The functions share no state; textFromUtf8 carries the formatted UTF-8 strings
 * into 16-bit Text cells.
 */
#include "model/ControllerRules.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace glintra {

namespace {

constexpr std::u16string_view kBootloaderMark = u"Bootloader";

// Words above this many tenths hold a negative temperature as its ones' complement.
constexpr uint16_t kHighestPositiveTenths = 40950;

// Formats with exactly one fractional digit, then swaps the point for the caller's separator, so
// 23.5 with ',' gives "23,5".
std::string oneDecimal(double value, char decimalSeparator) {
    char buffer[64];
    // to_chars ignores the C locale, so the separator is always '.' until replaced below.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == '.') c = decimalSeparator;
    }
    return text;
}

}  // namespace

bool isInBootloader(const Text& firmware) {
    return firmware.size() >= kBootloaderMark.size() &&
           std::u16string_view(firmware).substr(0, kBootloaderMark.size()) == kBootloaderMark;
}

std::optional<double> temperatureCelsius(uint16_t raw) {
    if (raw == kNoTemperature) return std::nullopt;
    // Example: 0xFFFA gives -(0xFFFF - 0xFFFA) / 10 = -0.5; every word from 40951 up to 0xFFFE
    // reads as negative.
    if (raw > kHighestPositiveTenths) return -static_cast<double>(0xFFFF - raw) / 10.0;
    return raw / 10.0;
}

std::string temperatureText(uint16_t raw, char decimalSeparator) {
    const auto celsius = temperatureCelsius(raw);
    if (!celsius) return "N/A";
    // Raw 235 gives 23.5 °C and 23.5 × 1.8 + 32 = 74.3 °F.
    const double fahrenheit = *celsius * 1.8 + 32.0;
    return oneDecimal(*celsius, decimalSeparator) + "\u00B0C / " +
           oneDecimal(fahrenheit, decimalSeparator) + "\u00B0F";
}

std::string addressText(const Ipv4& ip) {
    return std::to_string(ip[0]) + '.' + std::to_string(ip[1]) + '.' + std::to_string(ip[2]) + '.' +
           std::to_string(ip[3]);
}

std::string macText(const MacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%.2x-%.2x-%.2x-%.2x-%.2x-%.2x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

std::string macColonText(const MacAddress& mac) {
    std::string text = macText(mac);
    std::replace(text.begin(), text.end(), '-', ':');
    return text;
}

Text textFromUtf8(const std::string& utf8) {
    Text text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // 0xC2 and 0xC3 lead the two-byte UTF-8 sequences below U+0100; their low two bits and the
        // next byte's low six bits form the unit, so C3 A9 gives 0xE9. Any other byte, and a lead
        // byte with nothing after it, becomes one unit of its own value.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[++i]);
            text.push_back(static_cast<char16_t>(((c & 0x03) << 6) | (next & 0x3F)));
        } else {
            text.push_back(c);
        }
    }
    return text;
}

Text trimmedText(const Text& text) {
    const auto end = text.find(u'\0');
    return end == Text::npos ? text : text.substr(0, end);
}

}  // namespace glintra
