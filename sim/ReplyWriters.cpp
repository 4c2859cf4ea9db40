/*
 * Builds the datagrams a simulated controller sends: poll replies in the current and legacy
 * layouts, the test-mode announcement and diagnostic messages. Each writer appends fields to a
 * ByteWriter in layout order and returns its bytes. The current layouts add or drop fields by the
 * controller's version byte, the legacy reply by the controller's legacyReplyLength. Texts go out
 * one byte per UTF-16 unit, either cut or zero-padded to a fixed width, or after a length byte.
 */
#include "sim/ReplyWriters.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "protocol/ByteWriter.h"
#include "protocol/Header.h"
#include "protocol/TextBytes.h"

namespace glintra::sim {

namespace {

constexpr std::size_t kLegacyModelTextLength = 20;
constexpr std::size_t kFixedFirmwareLength = 20;
constexpr std::size_t kLegacyOutputs = 16;
constexpr uint8_t kDmxArtNetBit = 0x01;
constexpr uint8_t kDmxSacnBit = 0x02;

// A text in exactly `length` bytes: cut, or padded with zero bytes.
void fixedText(ByteWriter& out, const Text& text, std::size_t length) {
    // Each UTF-16 unit goes out as its low byte.
    for (std::size_t i = 0; i < length; ++i) out.u8(i < text.size() ? lowByte(text[i]) : 0);
}

void fixedText(ByteWriter& out, std::string_view text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        out.u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// A length byte capped at 255, then that many text bytes; a 300-unit text sends 255 and its first
// 255 units.
void countedText(ByteWriter& out, const Text& text) {
    const auto length = std::min<std::size_t>(text.size(), 255);
    out.u8(static_cast<uint8_t>(length));
    fixedText(out, text, length);
}

template <typename Array>
void each8(ByteWriter& out, const Array& values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.u8(static_cast<uint8_t>(values[i]));
}

template <typename Array>
void each16(ByteWriter& out, const Array& values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out.u16(static_cast<uint16_t>(values[i]));
}

void nickname(ByteWriter& out, const TGlintraCtrl& r) {
    for (char16_t unit : r.Nickname) out.u8(lowByte(unit));
}

// Version 6 adds the protocol version byte and sends the firmware after a length byte instead of
// in 20 fixed bytes.
void identity(ByteWriter& out, const TGlintraCtrl& r, uint8_t v) {
    writeHeader(out, Opcode::PollReply, v);
    if (v >= 6) out.u8(r.QuorvaneProtVer);
    out.bytes(r.MAC);
    countedText(out, r.ModelName);
    out.u8(r.HwRev);
    out.bytes(r.MinHelmsaryVer);
    if (v >= 6) {
        countedText(out, r.Firmware);
    } else {
        fixedText(out, r.Firmware, kFixedFirmwareLength);
    }
    out.u8(r.Brand);
    out.bytes(r.CurrentIP);
    out.bytes(r.CurrentSM);
}

void outputs(ByteWriter& out, const TGlintraCtrl& r) {
    // Capped at kMaxOutputs so the fixed arrays are not read past; the count byte tells the
    // receiver how many entries each table holds.
    const std::size_t n = std::min<std::size_t>(r.NumStrings, kMaxOutputs);
    out.u8(static_cast<uint8_t>(n));
    each16(out, r.NumNodes, n);
    each16(out, r.AdvUniv, n);
    each16(out, r.AdvChan, n);
    each8(out, r.AdvNull, n);
    each16(out, r.AdvZig, n);
    each8(out, r.AdvReverse, n);
    each8(out, r.AdvRgbOrder, n);
    each16(out, r.Grouping, n);
    each8(out, r.Brightness, n);
}

void dmxOutputs(ByteWriter& out, const TGlintraCtrl& r, uint8_t v) {
    const std::size_t d = std::min<std::size_t>(r.DMXOutputs, kMaxDmxOutputs);
    out.u8(static_cast<uint8_t>(d));
    // From version 7 a capability byte follows the count: bit 0 for Art-Net, bit 1 for sACN, so a
    // controller capable of both sends 0x03.
    if (v >= 7) {
        out.u8(static_cast<uint8_t>((r.DmxArtNetCapable ? kDmxArtNetBit : 0) |
                                    (r.DmxSacnCapable ? kDmxSacnBit : 0)));
    }
    each8(out, r.DmxOutOn, d);
    each16(out, r.DmxOutUniv, d);
}

void driverTables(ByteWriter& out, const TGlintraCtrl& r) {
    // Every column has NumDrivers entries: a shorter table is padded with zeros, and a missing
    // name goes out as DriverNameLength zero bytes.
    const std::size_t k = r.NumDrivers;
    out.u8(r.NumDrivers);
    out.u8(r.DriverNameLength);
    auto column = [&](const std::vector<uint8_t>& table) {
        for (std::size_t i = 0; i < k; ++i) out.u8(i < table.size() ? table[i] : 0);
    };
    column(r.DriverType);
    column(r.DriverSpeed);
    column(r.DriverExpandable);
    for (std::size_t i = 0; i < k; ++i)
        fixedText(out, i < r.DriverNames.size() ? r.DriverNames[i] : Text{}, r.DriverNameLength);
}

}  // namespace

std::vector<uint8_t> currentPollReply(const SimController& c) {
    const TGlintraCtrl& r = c.rec;
    const uint8_t v = r.QuorvaneProtVer;
    ByteWriter out;
    identity(out, r, v);
    // In the bootloader the reply ends after the identity and the nickname.
    if (isInBootloader(r.Firmware)) {
        nickname(out, r);
        return out.take();
    }
    out.u8(r.DHCP);
    out.bytes(r.StaticIP);
    out.bytes(r.SM);
    out.u8(r.Protocol);
    out.u8(r.HoldLastFrame);
    out.u8(r.SimpleConfig);
    out.u16(r.MaxPixels);
    outputs(out, r);
    dmxOutputs(out, r, v);
    driverTables(out, r);
    out.u8(r.DriverChip);
    out.u8(r.LedType);
    out.u8(r.ProtocolSpeed);
    out.u8(r.CondensedMode);
    // Three gamma values always, the fourth from version 6.
    each8(out, r.Gamma, 3);
    if (v >= 6) out.u8(r.Gamma[3]);
    nickname(out, r);
    out.u16(r.Temperature);
    out.u8(r.FanTemp);
    // The voltage banks are capped at kMaxBanks and preceded by their count.
    const std::size_t banks = std::min<std::size_t>(r.NumBanks, kMaxBanks);
    out.u8(static_cast<uint8_t>(banks));
    each16(out, r.Voltage, banks);
    out.u8(r.TestMode);
    // From version 6 the whole colour array follows the test mode; before that, no colour is sent.
    if (v >= 6) out.bytes(r.TestModeCols);
    if (v >= 8) {
        out.u8(r.TestOutputNum);
        out.u16(r.TestSinglePixelNum);
    }
    return out.take();
}

std::vector<uint8_t> legacyPollReply(const SimController& c) {
    const TGlintraCtrl& r = c.rec;
    ByteWriter out;
    // The legacy reply has fixed widths: 20-byte model and firmware texts and 16 entries in every
    // per-output table, whatever NumStrings is.
    writeHeader(out, Opcode::PollReply, r.QuorvaneProtVer);
    fixedText(out, c.legacyModelText, kLegacyModelTextLength);
    out.bytes(r.CurrentIP);
    out.u8(r.DHCP);
    out.u8(0);
    nickname(out, r);
    fixedText(out, r.Firmware, kFixedFirmwareLength);
    out.bytes(r.MAC);
    out.u16(r.Temperature);
    each16(out, r.NumNodes, kLegacyOutputs);
    out.u8(r.Protocol);
    out.u8(r.DmxMix);
    out.u8(r.MixMode);
    out.bytes(r.StaticIP);
    out.bytes(r.SM);
    out.u16(r.DmxStart);
    out.u16(r.SacnUniv);
    out.u16(r.SacnChan);
    out.u8(r.DriverChip);
    each8(out, r.Gamma, 3);
    out.u16(r.Voltage[0]);
    out.u16(r.Voltage[1]);
    each16(out, r.AdvUniv, kLegacyOutputs);
    each16(out, r.AdvChan, kLegacyOutputs);
    each8(out, r.AdvNull, kLegacyOutputs);
    each16(out, r.AdvZig, kLegacyOutputs);
    each8(out, r.AdvReverse, kLegacyOutputs);
    out.bytes(r.RgbOrder);
    out.bytes(r.DmxOutOn);
    each16(out, r.DmxOutUniv, kMaxDmxOutputs);
    out.u8(r.HwRev);
    out.u8(r.ProtocolSpeed);
    each8(out, r.AdvRgbOrder, kLegacyOutputs);
    each16(out, r.Grouping, kLegacyOutputs);
    each8(out, r.Brightness, kLegacyOutputs);
    out.u8(r.HoldLastFrame);
    out.u8(r.FanTemp);
    out.bytes(r.CurrentSM);
    out.u8(r.CondensedMode);
    out.bytes(r.MinHelmsaryVer);
    out.u8(r.TestMode);
    // The tail follows the length of this controller's legacy replies: the LED type byte from
    // kLegacyReplyWithLedType on, the third and fourth voltages only at the full length.
    if (c.legacyReplyLength >= kLegacyReplyWithLedType) out.u8(r.LedType);
    if (c.legacyReplyLength >= kLegacyReplyFull) {
        out.u16(r.Voltage[2]);
        out.u16(r.Voltage[3]);
    }
    return out.take();
}

std::vector<uint8_t> pollReply(const SimController& c) {
    return c.isLegacy() ? legacyPollReply(c) : currentPollReply(c);
}

std::vector<uint8_t> testAnnounce(const SimController& c) {
    const TGlintraCtrl& r = c.rec;
    const uint8_t v = r.QuorvaneProtVer;
    ByteWriter out;
    writeHeader(out, Opcode::TestAnnounce, v);
    // The MAC from version 5; three colour bytes always and the fourth from version 6, where the
    // poll reply sends no colour before version 6.
    if (v >= 5) out.bytes(r.MAC);
    out.bytes(r.CurrentIP);
    out.u8(r.TestMode);
    each8(out, r.TestModeCols, 3);
    if (v >= 6) out.u8(r.TestModeCols[3]);
    if (v >= 8) {
        out.u8(r.TestOutputNum);
        out.u16(r.TestSinglePixelNum);
    }
    return out.take();
}

std::vector<uint8_t> diagnosticMessage(const SimController& c, uint8_t severity,
                                       std::string_view text) {
    const TGlintraCtrl& r = c.rec;
    ByteWriter out;
    writeHeader(out, Opcode::IdentifyOrDiagnostic, r.QuorvaneProtVer);
    out.bytes(r.MAC);
    out.bytes(r.CurrentIP);
    if (c.isLegacy()) {
        // The length byte gives the name's length up to 255, while at most kDiagnosticNameBytes of
        // the name are written.
        const auto length = std::min(c.legacyModelText.size(), std::size_t{255});
        out.u8(static_cast<uint8_t>(length));
        fixedText(out, c.legacyModelText, std::min(length, kDiagnosticNameBytes));
    } else {
        const auto length = std::min(r.ModelName.size(), std::size_t{255});
        out.u8(static_cast<uint8_t>(length));
        fixedText(out, r.ModelName, std::min(length, kDiagnosticNameBytes));
    }
    nickname(out, r);
    fixedText(out, r.Firmware, kFixedFirmwareLength);
    out.u8(severity);
    // The text length goes in 16 bits, capped at 0xFFFF, and at most kDiagnosticTextBytes of the
    // text follow.
    const auto length = std::min(text.size(), std::size_t{0xFFFF});
    out.u16(static_cast<uint16_t>(length));
    fixedText(out, text, std::min(length, kDiagnosticTextBytes));
    return out.take();
}

}  // namespace glintra::sim
