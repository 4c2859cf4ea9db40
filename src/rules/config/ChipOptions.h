#pragma once

#include <cstdint>
#include <optional>

#include "model/GlintraCtrl.h"

namespace glintra::config {

// The LED types a chip drives. Unlisted: the controller does not list the chip, or gives a
// code this program does not know; the LED type is then left as it is.
enum class ChipLedTypes { RgbOnly, RgbwOnly, RgbOrRgbw, Unlisted };

// How a chip's data speed is set. Unlisted as for the LED types: the speed rows stay as they are.
enum class ChipSpeed { None, FixedSlow, FixedFast, SlowOrFast, AdjustableClock, Unlisted };

// The output mode a chip has besides the standard one: expanded (half the outputs, each taking
// two), condensed, or none (standard only; also for a chip or code nobody knows).
enum class ChipAlternativeMode { None, Expanded, Condensed };

// A current controller's driver table entries for one chip (DriverType, DriverSpeed,
// DriverExpandable); nothing where the controller does not list the chip.
ChipLedTypes chipLedTypes(std::optional<uint8_t> driverType);
ChipSpeed chipSpeed(std::optional<uint8_t> driverSpeed);
ChipAlternativeMode chipAlternativeMode(std::optional<uint8_t> driverExpandable);

// A legacy chip (its index in the firmware's chip list): only the RGBW chip drives RGBW pixels,
// and older firmware drives only RGBW pixels with it; from the firmware with the free LED type
// on, that chip drives either.
ChipLedTypes legacyChipLedTypes(int chip, const Text& firmware);
// The legacy chips with an alternative mode have the condensed one.
ChipAlternativeMode legacyChipAlternativeMode(int chip);

}  // namespace glintra::config
