#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "sim/SimController.h"

namespace glintra::sim {

// Whether a controller took a message, and if not, why (for the log and the state file).
struct Applied {
    bool ok = false;
    std::string why;

    static Applied yes() { return {true, {}}; }
    static Applied no(std::string reason) { return {false, std::move(reason)}; }
};

// Each applier reads one message addressed to the controller (already known to carry the
// right opcode) and changes the controller only when the whole message is as its layout
// requires: right length, right version byte, and the controller's own MAC address where the
// layout carries one.

// Configuration, current layout: N per-output and D DMX512 entries as the controller reports.
Applied applyCurrentConfig(SimController& c, std::span<const uint8_t> datagram);
// Configuration, fixed 338-byte legacy layout, whose model text must be the one for the
// controller's output count ("Glintra 16" or "Glintra 4").
Applied applyLegacyConfig(SimController& c, std::span<const uint8_t> datagram);
// Network settings (27 bytes, broadcast, addressed by MAC). A static address is taken as the
// controller's current address at once; with DHCP the controller keeps its address.
Applied applyNetworkSettings(SimController& c, std::span<const uint8_t> datagram);
// Test mode: the layout depends on the message's version byte and on the test mode.
Applied applyTestSet(SimController& c, std::span<const uint8_t> datagram);
// Identify (19 bytes, broadcast): the controller's MAC starts it, six zero bytes stop it.
// Only controllers of version 8 know the message.
Applied applyIdentify(SimController& c, std::span<const uint8_t> datagram);
// Bootloader request: 18 bytes with the MAC for a current controller, the bare 12-byte header
// with version 2 for a legacy one.
Applied applyBootloaderRequest(SimController& c, std::span<const uint8_t> datagram);

// The controller restarts into its bootloader, remembering the firmware it ran.
void enterBootloader(SimController& c);
// The controller restarts from a new firmware: the one it ran before, one version later.
void leaveBootloaderUpdated(SimController& c);

// "V1.4.11" -> "V1.4.12": the last run of digits raised by one ("V9" -> "V10"); a text without
// digits gets ".1" appended.
Text nextFirmwareVersion(const Text& firmware);

}  // namespace glintra::sim
