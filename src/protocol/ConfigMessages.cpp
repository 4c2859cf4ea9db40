/*
 * Turns a controller record into its configuration message, in one of two layouts. The current
 * layout writes the network settings and then two tables: a field-major output table sized by the
 * record's output count and a DMX512 table sized by its DMX output count, so the message length
 * follows those counts. The legacy layout always writes 16-entry tables and four DMX entries,
 * which kLegacyConfigLayout sums to 338 bytes. Multi-byte values go high byte first through
 * ByteWriter.
 */
#include "protocol/ConfigMessages.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "model/ControllerRules.h"
#include "model/LayoutVersions.h"
#include "protocol/ByteWriter.h"
#include "protocol/Header.h"
#include "protocol/TextBytes.h"

namespace glintra {

namespace {

// Legacy controllers take a fixed table of 16 outputs whatever they drive.
constexpr std::size_t kLegacyOutputs = 16;
constexpr std::size_t kLegacyModelTextLength = 20;
constexpr std::size_t kLegacyDmxOutputs = 4;

// Each group adds up the bytes encodeConfigLegacy writes in order, and the assert stops the build
// if this sum and the published length drift apart.
constexpr std::size_t kLegacyConfigLayout =
    kHeaderLength + kLegacyModelTextLength + 1 + kNicknameLength + 2 * kLegacyOutputs  // to 105
    + 3 + 4 + 4 + 2 + 2 + 2 + 1 + 3                                                    // to 126
    + (2 + 2 + 1 + 2 + 1) * kLegacyOutputs + 3 + kLegacyDmxOutputs * 3 + 1             // to 270
    + (1 + 2 + 1) * kLegacyOutputs + 4;                                                // to 338
static_assert(kLegacyConfigLayout == kLegacyConfigLength);

// Pixel counts are 32-bit in the record but travel as 16 bits: only the low half is sent.
uint16_t low16(uint32_t value) {
    // A count of 70000 goes as 4464, the remainder after 65536.
    return static_cast<uint16_t>(value & 0xFFFF);
}

// The first `count` entries of a record array; the callers' counts are already checked
// against the capacities, and no entry beyond an array is ever sent.
template <typename T, std::size_t Capacity>
void writeBytes(ByteWriter& out, const std::array<T, Capacity>& values, std::size_t count) {
    // Clamping to Capacity stops a count larger than the array from reading past its end.
    for (std::size_t i = 0; i < std::min(count, Capacity); ++i) {
        out.u8(static_cast<uint8_t>(values[i]));
    }
}

template <typename T, std::size_t Capacity>
void writeWords(ByteWriter& out, const std::array<T, Capacity>& values, std::size_t count) {
    for (std::size_t i = 0; i < std::min(count, Capacity); ++i) out.u16(low16(values[i]));
}

void writeNickname(ByteWriter& out, const TGlintraCtrl& c) {
    // One byte is sent per 16-bit unit, so the field is as long as the nickname's unit count.
    for (char16_t unit : c.Nickname) out.u8(lowByte(unit));
}

// The per-output table, one field for every output before the next field.
void writeOutputs(ByteWriter& out, const TGlintraCtrl& c, std::size_t n) {
    // Field-major order: all NumNodes first, then all AdvUniv, and so on. Each output adds
    // 2+2+2+1+2+1+1+2+1 = 14 bytes, the 14N in the message length.
    writeWords(out, c.NumNodes, n);
    writeWords(out, c.AdvUniv, n);
    writeWords(out, c.AdvChan, n);
    writeBytes(out, c.AdvNull, n);
    writeWords(out, c.AdvZig, n);
    writeBytes(out, c.AdvReverse, n);
    writeBytes(out, c.AdvRgbOrder, n);
    writeWords(out, c.Grouping, n);
    writeBytes(out, c.Brightness, n);
}

void writeLegacyModelText(ByteWriter& out, const TGlintraCtrl& c) {
    // Legacy controllers are told only whether they have 16 outputs or not.
    constexpr std::string_view kSixteen = "Glintra 16";
    constexpr std::string_view kFour = "Glintra 4";
    // Any count other than 16 gets the shorter text. The 16-output text is 10 characters plus 10
    // zero pad bytes, and the other is 9 characters plus 11.
    const std::string_view text = c.NumStrings == 16 ? kSixteen : kFour;
    for (char ch : text) out.u8(static_cast<uint8_t>(ch));
    out.zeros(kLegacyModelTextLength - text.size());
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeConfig(const TGlintraCtrl& c) {
    const uint8_t version = c.QuorvaneProtVer;
    if (version > kHighestKnownVersion) return std::nullopt;
    // These counts are checked before writing because n and d decide how many table entries
    // follow.
    if (c.NumStrings > kMaxOutputs || c.DMXOutputs > kMaxDmxOutputs) return std::nullopt;
    const std::size_t n = c.NumStrings;
    const std::size_t d = c.DMXOutputs;

    ByteWriter out;
    writeHeader(out, Opcode::Config, version);
    out.bytes(c.MAC);
    out.u8(c.DHCP);
    out.bytes(c.StaticIP);
    out.bytes(c.SM);
    out.u8(c.Protocol);
    out.u8(c.HoldLastFrame);
    out.u8(c.SimpleConfig);
    writeOutputs(out, c, n);
    writeBytes(out, c.DmxOutOn, d);
    // Each DMX512 output adds one on/off byte and one 16-bit universe, the 3D in the message
    // length.
    writeWords(out, c.DmxOutUniv, d);
    out.u8(c.DriverChip);
    out.u8(c.LedType);
    out.u8(c.ProtocolSpeed);
    out.u8(c.CondensedMode);
    for (std::size_t i = 0; i < 3; ++i) out.u8(c.Gamma[i]);
    // This byte makes the layout one byte longer for versions that carry white.
    if (version >= kVersionWithWhite) out.u8(c.Gamma[3]);
    writeNickname(out, c);
    out.u8(c.FanTemp);
    return out.take();
}

std::vector<uint8_t> encodeConfigLegacy(const TGlintraCtrl& c) {
    ByteWriter out;
    writeHeader(out, Opcode::Config, kLegacyMessageVersion);
    // The legacy message carries no MAC: after the header it starts with the model text and the
    // DHCP flag.
    writeLegacyModelText(out, c);
    out.u8(c.DHCP);
    writeNickname(out, c);
    writeWords(out, c.NumNodes, kLegacyOutputs);
    out.u8(c.Protocol);
    out.u8(c.DmxMix);
    out.u8(c.MixMode);
    out.bytes(c.StaticIP);
    out.bytes(c.SM);
    out.u16(c.DmxStart);
    out.u16(c.SacnUniv);
    out.u16(c.SacnChan);
    out.u8(c.DriverChip);
    for (std::size_t i = 0; i < 3; ++i) out.u8(c.Gamma[i]);
    writeWords(out, c.AdvUniv, kLegacyOutputs);
    writeWords(out, c.AdvChan, kLegacyOutputs);
    writeBytes(out, c.AdvNull, kLegacyOutputs);
    writeWords(out, c.AdvZig, kLegacyOutputs);
    writeBytes(out, c.AdvReverse, kLegacyOutputs);
    // RgbOrder is sent whole, so its length comes from the record's field rather than from
    // kLegacyOutputs.
    out.bytes(c.RgbOrder);
    writeBytes(out, c.DmxOutOn, kLegacyDmxOutputs);
    writeWords(out, c.DmxOutUniv, kLegacyDmxOutputs);
    out.u8(c.ProtocolSpeed);
    writeBytes(out, c.AdvRgbOrder, kLegacyOutputs);
    writeWords(out, c.Grouping, kLegacyOutputs);
    writeBytes(out, c.Brightness, kLegacyOutputs);
    out.u8(c.HoldLastFrame);
    out.u8(c.FanTemp);
    out.u8(c.CondensedMode);
    out.u8(c.LedType);
    return out.take();
}

}  // namespace glintra
