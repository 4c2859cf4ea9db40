/*
 * Builders shared by the simulator tests: controllers of either generation with fixed addresses
 * and MACs, raw message headers, and byte-string conversions. Tests change the returned
 * SimController's rec and then compare it, or the replies built from it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/ByteWriter.h"
#include "protocol/Header.h"
#include "sim/SimController.h"

namespace glintra::sim::testing {

// Copies each char of s into one element of a Text.
inline Text text(const std::string& s) {
    return Text(s.begin(), s.end());
}

// A current controller with the given counts: model name of L characters, firmware text of F,
// N outputs, D DMX512 outputs, K drivers with names of M characters, B voltage banks.
inline SimController currentController(uint8_t version, int L = 10, int F = 7, int N = 16,
                                       int D = 2, int K = 3, int M = 12, int B = 2) {
    SimController c;
    TGlintraCtrl& r = c.rec;
    r.QuorvaneProtVer = version;
    r.CurrentIP = {10, 77, 0, 11};
    r.CurrentSM = {255, 255, 255, 0};
    r.StaticIP = r.CurrentIP;
    r.SM = r.CurrentSM;
    r.MAC = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    r.ModelName = text(std::string(static_cast<std::size_t>(L), 'M'));
    // The firmware is "V" plus F - 1 ones, so its length is exactly F; F = 0 gives an empty text.
    r.Firmware = F > 0 ? text("V" + std::string(static_cast<std::size_t>(F - 1), '1')) : Text{};
    // appFirmware keeps the application text so that bootloader tests can see it restored after
    // Firmware changes.
    c.appFirmware = r.Firmware;
    r.NumStrings = static_cast<uint8_t>(N);
    r.DMXOutputs = static_cast<uint8_t>(D);
    r.NumDrivers = static_cast<uint8_t>(K);
    // DriverNameLength is set to M independently of the "ChipK" names pushed below, so replies use
    // M for each name's length.
    r.DriverNameLength = static_cast<uint8_t>(M);
    for (int k = 0; k < K; ++k) {
        r.DriverNames.push_back(text("Chip" + std::to_string(k)));
        r.DriverType.push_back(0);
        r.DriverSpeed.push_back(static_cast<uint8_t>(k));
        r.DriverExpandable.push_back(0);
    }
    r.NumBanks = static_cast<uint8_t>(B);
    return c;
}

// A legacy controller carries its own model text and reply length; 388 is the full layout, and the
// tests also use 383 and 384.
inline SimController legacyController(uint8_t version = 4, int replyLength = 388) {
    SimController c;
    c.rec.QuorvaneProtVer = version;
    c.rec.CurrentIP = {10, 77, 0, 21};
    c.rec.CurrentSM = {255, 255, 255, 0};
    c.rec.StaticIP = c.rec.CurrentIP;
    c.rec.SM = c.rec.CurrentSM;
    c.rec.MAC = {0x02, 0x47, 0x4c, 0x00, 0x00, 0x21};
    c.rec.Firmware = text("V1.4.11");
    c.appFirmware = c.rec.Firmware;
    c.rec.NumStrings = 16;
    c.legacyModelText = "Glintra 16 LR";
    c.legacyReplyLength = replyLength;
    return c;
}

// Returns only the header bytes, which tests use for header-only and legacy bootloader messages.
inline std::vector<uint8_t> header(uint16_t opcode, uint8_t version) {
    ByteWriter out;
    writeHeader(out, opcode, version);
    return out.take();
}

inline std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace glintra::sim::testing
