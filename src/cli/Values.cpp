/*
 * Turns command-line text into values: MAC addresses, test modes, colours and bounded whole
 * numbers, each parser returning nothing for text it cannot take in full. matchTarget classifies a
 * TARGET as an IPv4 address, a MAC or a nickname and collects the indexes of the replies that
 * answer to it.
 */
#include "cli/Values.h"

#include <charconv>

#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra::cli {

namespace {

// A name's index is its mode number; parseTestMode and testModeName both rely on exactly these
// nine entries.
constexpr std::string_view kTestModeNames[] = {"none",       "rgbw-cycle",  "red",
                                               "green",      "blue",        "white",
                                               "set-colour", "colour-fade", "single-pixel"};

// Lower case without spaces, hyphens and underscores, "color" read as "colour".
std::string folded(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // "Set_Color" folds to "setcolour"; the search resumes after the inserted word so it is not
    // matched again.
    for (std::size_t at = out.find("color"); at != std::string::npos;
         at = out.find("color", at + 6)) {
        out.replace(at, 5, "colour");
    }
    return out;
}

template <typename Number>
std::optional<Number> wholeNumber(std::string_view text, Number low, Number high) {
    Number value{};
    // There are no spaces and no "+" sign, and the end check rejects trailing text, so " 5", "+5"
    // and "12ms" all fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<std::string> asciiOf(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        // Any non-ASCII character rules out an address or a MAC, leaving the text a nickname.
        if (c >= 128) return std::nullopt;
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

std::optional<MacAddress> parseMac(std::string_view text) {
    // 17 is six hex pairs and five separators; every separator must equal the one at position 2,
    // so "00-1A-2B-3C-4D-5E" is taken but mixed ':' and '-' is not.
    if (text.size() != 17) return std::nullopt;
    const char separator = text[2];
    if (separator != ':' && separator != '-') return std::nullopt;
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const std::string_view pair = text.substr(i * 3, 2);
        if (i > 0 && text[i * 3 - 1] != separator) return std::nullopt;
        unsigned value = 0;
        const auto [end, error] = std::from_chars(pair.data(), pair.data() + 2, value, 16);
        if (error != std::errc() || end != pair.data() + 2) return std::nullopt;
        mac[i] = static_cast<uint8_t>(value);
    }
    return mac;
}

std::optional<int> parseTestMode(std::string_view text) {
    // Digits 0 to 8 are tried first, then names are folded, so "Colour Fade" and "colorfade" both
    // give 7.
    if (const auto number = wholeNumber<int>(text, 0, 8)) return number;
    const std::string wanted = folded(text);
    for (int mode = 0; mode < 9; ++mode) {
        if (folded(kTestModeNames[mode]) == wanted) return mode;
    }
    return std::nullopt;
}

std::string_view testModeName(int mode) {
    return mode >= 0 && mode < 9 ? kTestModeNames[mode] : "unknown";
}

std::optional<std::array<uint8_t, 4>> parseColour(std::string_view text) {
    std::array<uint8_t, 4> colour{};
    std::size_t count = 0;
    // "255,128,0" gives {255,128,0,0}, a fifth value is rejected, and an empty piece such as the
    // middle one in "1,,3" fails wholeNumber.
    while (true) {
        const auto comma = text.find(',');
        if (count == colour.size()) return std::nullopt;
        const auto value = wholeNumber<int>(text.substr(0, comma), 0, 255);
        if (!value) return std::nullopt;
        colour[count++] = static_cast<uint8_t>(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (count < 3) return std::nullopt;
    return colour;
}

std::optional<int> parseWholeNumber(std::string_view text, int low, int high) {
    return wholeNumber<int>(text, low, high);
}

std::optional<int> parseParallel(std::string_view text, int most) {
    return wholeNumber<int>(text, 1, most);
}

std::optional<int> parseMilliseconds(std::string_view text) {
    return wholeNumber<int>(text, 1, 600000);
}

TargetMatch matchTarget(const std::u16string& target, const std::vector<TGlintraCtrl>& replies) {
    TargetMatch match;
    const auto ascii = asciiOf(target);
    // An address is tried first, and a MAC only when the text is not an address.
    const auto address = ascii ? parseIpv4(*ascii) : std::nullopt;
    const auto mac = ascii && !address ? parseMac(*ascii) : std::nullopt;
    match.kind = address ? TargetMatch::Address : mac ? TargetMatch::Mac : TargetMatch::Nickname;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const TGlintraCtrl& r = replies[i];
        // A nickname must equal the target exactly and by case; only the reply's nickname is
        // trimmed.
        const bool hit = address ? r.CurrentIP == *address
                         : mac   ? r.MAC == *mac
                               : trimmedText(Text(r.Nickname.begin(), r.Nickname.end())) == target;
        if (hit) match.matches.push_back(i);
    }
    return match;
}

}  // namespace glintra::cli
