#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra {

// The 12-byte poll request, broadcast to find controllers.
std::vector<uint8_t> encodePollRequest();

// Network settings (opcode 0x0007, 27 bytes), broadcast; the controller whose MAC it carries
// takes the address settings. Nothing for a version above 8.
std::optional<std::vector<uint8_t>> encodeNetworkSettings(const TGlintraCtrl& controller);

// Test mode (opcode 0x0008, 16 to 26 bytes) with the record's test colour, output and pixel.
// `testMode` is the index in the test mode list (8 = single pixel). Nothing above version 8.
std::optional<std::vector<uint8_t>> encodeTestSet(const TGlintraCtrl& controller, int testMode);

// Identify (opcode 0x000A, 19 bytes), broadcast; only version-8 controllers understand it.
std::optional<std::vector<uint8_t>> encodeIdentify(const TGlintraCtrl& controller,
                                                   bool identifyEnable, uint8_t duration);

// Bootloader request of the current layout (opcode 0x0006, 18 bytes). Nothing above version 8.
std::optional<std::vector<uint8_t>> encodeBootloader(const TGlintraCtrl& controller);

// Bootloader request of the legacy layout: the header alone, version byte 2.
std::vector<uint8_t> encodeBootloaderLegacy();

inline constexpr int kTestModeSinglePixel = 8;
inline constexpr std::size_t kNetworkSettingsLength = 27;
inline constexpr std::size_t kIdentifyLength = 19;
inline constexpr std::size_t kBootloaderLength = 18;

}  // namespace glintra
