#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::config {

// What a legacy controller (protocol version 4 or lower) offers depends on its firmware: each
// option below comes with one firmware version and stays from then on.
enum class LegacyFeature {
    Mbi6020Chip,            // the chip "MBI6020"
    ColourOrderChoice,      // the single colour order can be chosen (older: fixed at RGB)
    TmAndMyChips,           // "TM1803", "TM1804", "TM1809", "MY9231", and "WS2811 Slow"
    DmxOutputs,             // the DMX512 outputs
    SpeedChoice,            // the slow/fast speed choice; "WS2811 Slow" is gone from here on
    PerOutputColourOrders,  // one colour order per output; the single order stored as an index
    ProtocolChoice,         // sACN or Art-Net
    HoldFrameAndGrouping,   // "APA102", "Hold Last Frame", the group and intensity columns
    NetworkQuestion,        // the question about incompatible IP settings
    BnmAndMy9221,           // "MY9221", and the BNM protocol on the "Tavrel 16"
    TestModes,              // "SK6812", "UCS1903", and the Test tab
    FreeLedType,            // "P9813", and RGB or RGBW pixels on "SK6812"
};

struct FirmwareVersion {
    int major;
    int minor;
    int build;
    bool operator==(const FirmwareVersion&) const = default;
};

// The first firmware that offers `feature`.
FirmwareVersion firstFirmwareWith(LegacyFeature feature);

// Whether the firmware text ("V1.4.11") is at least the first firmware that offers `feature`.
bool offers(const Text& firmware, LegacyFeature feature);

// The legacy pixel IC list this firmware offers. A chip's index in it is the number the
// controller stores and receives, so the list depends on the firmware.
std::vector<std::string> legacyChipList(const Text& firmware);

// Legacy chips by their index in the chip list, as the chip rules name them.
inline constexpr int kLegacyRgbwChip = 12;  // the one chip that drives RGBW pixels
// "WS2811/12" and "TM1804" take the slow/fast speed choice.
bool legacyChipHasSpeedChoice(int chip);
// The chips with a condensed output mode besides the standard one.
bool legacyChipHasAlternativeMode(int chip);

// What sets a legacy model apart from the others, by the model name its poll reply gives.
struct LegacyModelTraits {
    bool bnmProtocol = false;      // offers the BNM protocol (with firmware that has it)
    bool outputModeChoice = true;  // standard or condensed outputs
    bool voltageGroup = true;      // shows its supply voltages
    bool dmxOutputs = true;        // has DMX512 outputs (with firmware that has them)
    bool fanControls = true;       // has a fan (on hardware that has one)
};
LegacyModelTraits legacyModelTraits(std::u16string_view model);

// Firmware older than the per-output colour orders stores the single colour order as three
// channel numbers. Six colour-order items (RGB, RBG, GRB, GBR, BRG, BGR) map to the six
// permutations of 0, 1, 2; any other item gives the last one.
std::array<uint8_t, 3> threeByteColourOrder(int item);
// The item of a stored three-byte order, told by its first two numbers.
int colourOrderItemOf(const std::array<uint8_t, 3>& order);

}  // namespace glintra::config
