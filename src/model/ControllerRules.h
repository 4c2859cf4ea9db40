#pragma once

#include <optional>
#include <string>

#include "model/GlintraCtrl.h"

namespace glintra {

// Protocol versions that split the two generations of controller.
inline constexpr uint8_t kLastLegacyVersion = 4;
inline constexpr uint8_t kHighestKnownVersion = 8;

inline bool isLegacy(const TGlintraCtrl& c) {
    return c.QuorvaneProtVer <= kLastLegacyVersion;
}

// A controller runs its bootloader when its firmware text starts with exactly "Bootloader".
bool isInBootloader(const Text& firmware);
inline bool isInBootloader(const TGlintraCtrl& c) {
    return isInBootloader(c.Firmware);
}

inline constexpr uint16_t kNoTemperature = 0xFFFF;

// Degrees Celsius of a raw temperature word, or nothing when the controller has no reading.
std::optional<double> temperatureCelsius(uint16_t raw);

// The device list's temperature cell: "N/A", or "23.5°C / 74.3°F" with the given decimal
// separator. UTF-8.
std::string temperatureText(uint16_t raw, char decimalSeparator = '.');

// "192.168.0.50": four decimal numbers without leading zeros.
std::string addressText(const Ipv4& ip);

// "0a-1b-2c-3d-4e-5f": two lower-case hexadecimal digits per byte.
std::string macText(const MacAddress& mac);
// "0a:1b:2c:3d:4e:5f": the same with colons, as messages, the watch's page and its API write it.
std::string macColonText(const MacAddress& mac);

// UTF-8 text whose characters all lie below U+0100 (addresses, temperatures) as code units.
Text textFromUtf8(const std::string& utf8);

// Text of a fixed-length field with its padding zero units removed.
Text trimmedText(const Text& text);

}  // namespace glintra
