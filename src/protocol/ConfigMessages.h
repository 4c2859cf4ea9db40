#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra {

// The configuration message (opcode 0x0005) of a current controller, built from its record:
// 78 + 14N + 3D bytes for version 5, 79 + 14N + 3D for versions 6 to 8. Nothing for a
// version above 8, or for a record whose output or DMX512 counts exceed its capacities (a
// message with a layout the controller does not expect would misconfigure it).
std::optional<std::vector<uint8_t>> encodeConfig(const TGlintraCtrl& controller);

// The fixed 338-byte configuration message of a legacy controller.
std::vector<uint8_t> encodeConfigLegacy(const TGlintraCtrl& controller);

inline constexpr std::size_t kLegacyConfigLength = 338;

}  // namespace glintra
