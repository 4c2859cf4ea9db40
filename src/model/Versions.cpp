#include "model/Versions.h"

#include <algorithm>
#include <optional>

#include "model/BuildConstants.h"

namespace glintra {

namespace {

// Only this many characters of the firmware text carry the version.
constexpr std::size_t kFirmwareVersionChars = 20;

// Numbers longer than this cannot be real versions; saturating keeps the arithmetic defined.
constexpr long long kLargestVersionNumber = 1'000'000'000;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads a run of decimal digits from `pos`; nothing when no digit stands there.
std::optional<long long> readNumber(const std::u16string_view chars, std::size_t& pos) {
    if (pos >= chars.size() || !isDigit(chars[pos])) return std::nullopt;
    long long value = 0;
    while (pos < chars.size() && isDigit(chars[pos])) {
        value = std::min(kLargestVersionNumber, value * 10 + (chars[pos] - u'0'));
        ++pos;
    }
    return value;
}

bool expectDot(const std::u16string_view chars, std::size_t& pos) {
    if (pos >= chars.size() || chars[pos] != u'.') return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<FirmwareVersion> parseFirmwareVersion(const Text& firmware) {
    const std::u16string_view chars =
        std::u16string_view(firmware).substr(0, std::min(firmware.size(), kFirmwareVersionChars));
    const auto v = chars.rfind(u'V');
    if (v == std::u16string_view::npos) return std::nullopt;

    std::size_t pos = v + 1;
    const auto a = readNumber(chars, pos);
    if (!a || !expectDot(chars, pos)) return std::nullopt;
    const auto b = readNumber(chars, pos);
    if (!b || !expectDot(chars, pos)) return std::nullopt;
    // The last number ends at the first character that is not a digit (padding or a suffix).
    const auto m = readNumber(chars, pos);
    if (!m) return std::nullopt;
    return FirmwareVersion{*a, *b, *m};
}

bool PixFirmwareCheck(const Text& firmware, int major, int imp, int minor) {
    const auto version = parseFirmwareVersion(firmware);
    return version && *version >= FirmwareVersion{major, imp, minor};
}

bool programIsNewEnough(const VersionTriple& required, const VersionTriple& program) {
    return required <= program;
}

bool programIsNewEnough(const VersionTriple& required) {
    return programIsNewEnough(required, programVersion());
}

VersionTriple programVersion() {
    return {VersionMajor, VersionMinor, VersionBuild};
}

std::string programVersionText() {
    return std::to_string(VersionMajor) + '.' + std::to_string(VersionMinor) + '.' +
           std::to_string(VersionBuild);
}

std::string versionRequiredMessage(const VersionTriple& required) {
    return "The device requires V" + std::to_string(required[0]) + '.' +
           std::to_string(required[1]) + '.' + std::to_string(required[2]) +
           " or higher version of software to be properly configured. Please check for an "
           "updated version of this application.";
}

}  // namespace glintra
