#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::sim {

// The longest and shortest legacy poll replies: 383 bytes end with the test mode, 384 add
// the LED type, 388 add the voltages of banks 3 and 4.
inline constexpr int kLegacyReplyShort = 383;
inline constexpr int kLegacyReplyWithLedType = 384;
inline constexpr int kLegacyReplyFull = 388;

// What one firmware transfer over TCP delivered.
struct TransferReport {
    uint64_t fileBytes = 0;  // bytes after the announcement line
    bool complete = false;   // a valid Intel HEX file arrived and was kept
    std::string error;       // why it was not kept; empty when complete
    // From the file's first byte to the end of the stream, as this controller took it: with a
    // flash rate, the time its flash was busy.
    double fileSeconds = 0;
};

// One simulated controller: the record it reports, plus what a controller knows about itself
// that the record does not hold, plus what it has received (for the state file).
//
// rec.QuorvaneProtVer is the version byte the controller puts on the wire: 0 to 4 for a
// legacy controller, 5 to 8 for a current one.
struct SimController {
    TGlintraCtrl rec;

    // Legacy controllers name their model in a 20-byte text of their own.
    std::string legacyModelText;
    int legacyReplyLength = kLegacyReplyFull;

    // The firmware the controller runs when it is not in its bootloader. An update leaves the
    // bootloader with this text's last number raised by one.
    Text appFirmware;

    // A controller without power answers nothing and takes no firmware.
    bool switchedOff = false;

    // Reads configuration and network messages but keeps none of them, as a controller whose
    // settings do not stick (glintra-sim --ignore-config).
    bool ignoresSettings = false;

    // Reads the bootloader request but keeps running its firmware, as a controller whose
    // bootloader does not start (glintra-sim --ignore-bootloader).
    bool ignoresBootloader = false;

    bool identifyOn = false;
    uint8_t identifyDuration = 0;

    // Last datagram of each kind that was addressed to this controller ("config", "network",
    // "test", "identify", "bootloader").
    std::map<std::string, std::vector<uint8_t>> received;
    // Why the last message addressed to this controller was not taken.
    std::string lastRejected;

    // The last firmware file kept, and how the last transfer went.
    uint64_t firmwareSize = 0;
    std::string firmwareSha256;
    int firmwareUpdates = 0;
    bool hasTransfer = false;
    TransferReport lastTransfer;

    bool isLegacy() const { return rec.QuorvaneProtVer <= 4; }
};

}  // namespace glintra::sim
