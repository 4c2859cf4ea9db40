/*
 * Decodes controller poll replies into TGlintraCtrl records in two layouts. Current replies are
 * read field by field with a ByteReader: an identity block, then either only the nickname (when
 * isInBootloader accepts the firmware text) or the configuration and live state, with fields
 * present or absent by version thresholds. Legacy replies use fixed offsets, need at least 383
 * bytes and a known zero-padded model text, and gain optional tail fields at 384 and 388 bytes.
 * pollReplyAddress walks only as far as the sender address.
 */
#include "protocol/PollReply.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "model/ControllerRules.h"
#include "model/LayoutVersions.h"
#include "protocol/ByteReader.h"
#include "protocol/Header.h"
#include "protocol/TextBytes.h"

namespace glintra {

namespace {

// Version-5 replies carry a firmware text of fixed length and no length byte.
constexpr std::size_t kVersion5FirmwareLength = 20;
// Bits of the capability byte that readDmxOutputs reads from kVersionWithDmxCapability on.
constexpr uint8_t kDmxArtNetBit = 0x01;
constexpr uint8_t kDmxSacnBit = 0x02;

// The legacy reply's model text follows the header; the address follows the model text.
constexpr std::size_t kLegacyModelTextLength = 20;
constexpr std::size_t kLegacyFirmwareLength = 20;
constexpr std::size_t kLegacyOutputs = 16;

// Sums every legacy field width in read order, with the running offsets noted. For example, the
// first line ends at 138 after the sixteen 2-byte node counts. The static_assert ties the total to
// kLegacyReplyMinLength, so a width change that shifts the layout stops the build.
constexpr std::size_t kLegacyLayout =
    kHeaderLength + kLegacyModelTextLength + 4 + 1 + 1 + kNicknameLength + kLegacyFirmwareLength +
    6 + 2 + 2 * kLegacyOutputs                                  // to 138
    + 3 + 4 + 4 + 2 + 2 + 2 + 1 + 3 + 2 + 2                     // to 163
    + (2 + 2 + 1 + 2 + 1) * kLegacyOutputs + 3 + 4 + 8 + 1 + 1  // to 308
    + (1 + 2 + 1) * kLegacyOutputs + 1 + 1 + 4 + 1 + 3 + 1;     // to 383
static_assert(kLegacyLayout == kLegacyReplyMinLength);
// Stored as bank 3 and 4 voltages when a legacy reply is too short to carry them.
constexpr uint16_t kNoVoltageReading = 0xFFFF;

constexpr LegacyModel kLegacyModels[] = {
    {"Glintra 16", 16, "Glintra 16"},
    {"Glintra 4", 4, "Glintra 4"},
    {"Tavrel 16", 16, "Tavrel 16"},
    {"Glintra 16 LR", 16, "Glintra 16 Long Range"},
    {"Glintra 4 Rugged", 4, "Glintra 4 Rugged"},
    {"Glintra 4 Pro", 4, "Glintra 4 Pro"},
    {"Glintra 16 PP", 16, "Glintra 16 Plug & Play"},
};

Text asciiText(std::string_view ascii) {
    return Text(ascii.begin(), ascii.end());
}

bool isPollReply(const std::optional<Header>& header) {
    return header && header->opcode == Opcode::PollReply;
}

// Reads `count` 8-bit entries of a per-output (or per-DMX-output) group, keeping those the
// record has room for and stepping over the rest, so later fields are read where they are.
template <typename T, std::size_t Capacity>
void readBytes(ByteReader& in, std::array<T, Capacity>& out, std::size_t count) {
    // Every wire entry is consumed even past Capacity, so the reader stays aligned: a count of 20
    // with Capacity 16 stores 16 entries and steps over 4.
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t value = in.u8();
        if (i < Capacity) out[i] = value;
    }
}

// As readBytes, for 16-bit entries.
template <typename T, std::size_t Capacity>
void readWords(ByteReader& in, std::array<T, Capacity>& out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const uint16_t value = in.u16();
        if (i < Capacity) out[i] = value;
    }
}

template <std::size_t Capacity>
uint8_t clampedCount(uint8_t count) {
    // Only the count stored in the record is clamped; the callers still pass the raw wire count to
    // the reads.
    return static_cast<uint8_t>(std::min<std::size_t>(count, Capacity));
}

std::vector<uint8_t> byteTable(ByteReader& in, std::size_t count) {
    const auto bytes = in.view(count);
    return {bytes.begin(), bytes.end()};
}

// Identity and address: the part every current reply carries, bootloader or not.
void readIdentity(ByteReader& in, uint8_t version, TGlintraCtrl& c) {
    // Before kVersionWithWhite there is no protocol version byte, so kFirstCurrentVersion is
    // recorded. The same threshold decides whether the firmware text has a length byte or a fixed
    // 20 bytes.
    c.QuorvaneProtVer = version >= kVersionWithWhite ? in.u8() : kFirstCurrentVersion;
    in.bytes(c.MAC);
    const uint8_t modelLength = in.u8();
    // The model text's length comes from the wire, so it shifts every later field.
    c.ModelName = textFromBytes(in.view(modelLength));
    c.HwRev = in.u8();
    in.bytes(c.MinHelmsaryVer);
    const std::size_t firmwareLength =
        version >= kVersionWithWhite ? in.u8() : kVersion5FirmwareLength;
    c.Firmware = textFromBytes(in.view(firmwareLength));
    c.Brand = in.u8();
    in.bytes(c.CurrentIP);
    in.bytes(c.CurrentSM);
}

void readOutputs(ByteReader& in, TGlintraCtrl& c) {
    const uint8_t n = in.u8();
    c.NumStrings = clampedCount<kMaxOutputs>(n);
    readWords(in, c.NumNodes, n);
    readWords(in, c.AdvUniv, n);
    readWords(in, c.AdvChan, n);
    readBytes(in, c.AdvNull, n);
    readWords(in, c.AdvZig, n);
    readBytes(in, c.AdvReverse, n);
    readBytes(in, c.AdvRgbOrder, n);
    readWords(in, c.Grouping, n);
    readBytes(in, c.Brightness, n);
}

void readDmxOutputs(ByteReader& in, uint8_t version, TGlintraCtrl& c) {
    const uint8_t d = in.u8();
    c.DMXOutputs = clampedCount<kMaxDmxOutputs>(d);
    if (version >= kVersionWithDmxCapability) {
        const uint8_t capability = in.u8();
        c.DmxArtNetCapable = (capability & kDmxArtNetBit) != 0;
        c.DmxSacnCapable = (capability & kDmxSacnBit) != 0;
    } else {
        // Older controllers feed their DMX512 outputs from sACN only.
        c.DmxArtNetCapable = false;
        c.DmxSacnCapable = true;
    }
    readBytes(in, c.DmxOutOn, d);
    readWords(in, c.DmxOutUniv, d);
}

// The driver tables are as long as the reply says: they are variable-length in the record.
void readDrivers(ByteReader& in, TGlintraCtrl& c) {
    // Both counts are taken from the wire unclamped. Each table has NumDrivers entries, and each
    // name is DriverNameLength bytes.
    c.NumDrivers = in.u8();
    c.DriverNameLength = in.u8();
    c.DriverType = byteTable(in, c.NumDrivers);
    c.DriverSpeed = byteTable(in, c.NumDrivers);
    c.DriverExpandable = byteTable(in, c.NumDrivers);
    // Cleared so the record holds only this reply's names. The loop stops appending once the
    // reader reports a failure.
    c.DriverNames.clear();
    for (std::size_t k = 0; k < c.NumDrivers && in.ok(); ++k) {
        c.DriverNames.push_back(textFromBytes(in.view(c.DriverNameLength)));
    }
}

void readNickname(ByteReader& in, TGlintraCtrl& c) {
    // Consumes one byte per Nickname element, so the array's size sets how many bytes are read.
    for (auto& unit : c.Nickname) unit = in.u8();
}

// Lines follow the wire order; moving one shifts every field after it.
void readConfiguration(ByteReader& in, uint8_t version, TGlintraCtrl& c) {
    c.DHCP = in.u8();
    in.bytes(c.StaticIP);
    in.bytes(c.SM);
    c.Protocol = in.u8();
    c.HoldLastFrame = in.u8();
    c.SimpleConfig = in.u8();
    c.MaxPixels = in.u16();
    readOutputs(in, c);
    readDmxOutputs(in, version, c);
    readDrivers(in, c);
    c.DriverChip = in.u8();
    c.LedType = in.u8();
    c.ProtocolSpeed = in.u8();
    c.CondensedMode = in.u8();
    for (std::size_t i = 0; i < 3; ++i) c.Gamma[i] = in.u8();
    // There are always three gamma values, and a fourth from kVersionWithWhite on.
    if (version >= kVersionWithWhite) c.Gamma[3] = in.u8();
    readNickname(in, c);
}

void readLiveState(ByteReader& in, uint8_t version, TGlintraCtrl& c) {
    c.Temperature = in.u16();
    c.FanTemp = in.u8();
    const uint8_t banks = in.u8();
    c.NumBanks = clampedCount<kMaxBanks>(banks);
    readWords(in, c.Voltage, banks);
    c.TestMode = in.u8();
    if (version >= kVersionWithWhite) in.bytes(c.TestModeCols);
    // The test target fields exist only from kVersionWithTestTarget on.
    if (version >= kVersionWithTestTarget) {
        c.TestOutputNum = in.u8();
        c.TestSinglePixelNum = in.u16();
    }
}

std::optional<TGlintraCtrl> legacyModelRecord(std::span<const uint8_t> modelText) {
    for (const auto& model : kLegacyModels) {
        const std::string_view name(model.replyText);
        // A name longer than the text cannot match, and skipping it keeps the padding range below
        // valid.
        if (name.size() > modelText.size()) continue;
        const bool nameMatches = std::equal(name.begin(), name.end(), modelText.begin());
        const bool zeroPadded = std::all_of(modelText.begin() + name.size(), modelText.end(),
                                            [](uint8_t b) { return b == 0; });
        // Text "Glintra 16 LR" followed by zeros fails the "Glintra 16" entry, because " LR" is
        // not zero padding, and matches the fourth entry.
        if (nameMatches && zeroPadded) {
            TGlintraCtrl c;
            c.NumStrings = model.outputs;
            c.Model = asciiText(model.shownName);
            return c;
        }
    }
    return std::nullopt;
}

}  // namespace

std::span<const LegacyModel> legacyModels() {
    return kLegacyModels;
}

std::optional<TGlintraCtrl> decodePollReply(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    // Legacy versions are rejected here; they belong to decodePollReplyLegacy.
    if (!isPollReply(header) || header->version < kFirstCurrentVersion) return std::nullopt;
    const uint8_t version = header->version;

    ByteReader in(datagram, kHeaderLength);
    TGlintraCtrl c;
    readIdentity(in, version, c);
    // A bootloader reply carries only the nickname after its identity, so configuration and live
    // state keep their defaults.
    if (isInBootloader(c.Firmware)) {
        // A controller in its bootloader knows nothing of its configuration.
        readNickname(in, c);
    } else {
        readConfiguration(in, version, c);
        readLiveState(in, version, c);
    }
    // One ok() check after all reads covers whichever branch ran, so a reply that ends early
    // yields nothing.
    if (!in.ok()) return std::nullopt;
    return c;
}

std::optional<TGlintraCtrl> decodePollReplyLegacy(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    if (!isPollReply(header) || header->version > kLastLegacyVersion) return std::nullopt;
    // At the 383-byte minimum every unconditional read below is in range; the optional tail fields
    // have their own size checks.
    if (datagram.size() < kLegacyReplyMinLength) return std::nullopt;

    // Everything sits at a fixed offset; the per-output groups always hold 16 entries,
    // whatever the model drives.
    ByteReader in(datagram, kHeaderLength);
    // The model text sets NumStrings and the shown model name, and an unknown text rejects the
    // reply.
    auto record = legacyModelRecord(in.view(kLegacyModelTextLength));
    if (!record) return std::nullopt;
    TGlintraCtrl& c = *record;
    // Legacy replies carry no protocol version byte, and their DMX capability is fixed as sACN
    // only.
    c.QuorvaneProtVer = 0;
    c.DmxSacnCapable = true;
    c.DmxArtNetCapable = false;

    in.bytes(c.CurrentIP);
    c.DHCP = in.u8();
    // The byte between DHCP and the nickname is not kept.
    in.skip(1);
    readNickname(in, c);
    c.Firmware = textFromBytes(in.view(kLegacyFirmwareLength));
    in.bytes(c.MAC);
    c.Temperature = in.u16();
    readWords(in, c.NumNodes, kLegacyOutputs);
    c.Protocol = in.u8();
    c.DmxMix = in.u8();
    c.MixMode = in.u8();
    in.bytes(c.StaticIP);
    in.bytes(c.SM);
    c.DmxStart = in.u16();
    c.SacnUniv = in.u16();
    c.SacnChan = in.u16();
    c.DriverChip = in.u8();
    for (std::size_t i = 0; i < 3; ++i) c.Gamma[i] = in.u8();
    c.Voltage[0] = in.u16();
    c.Voltage[1] = in.u16();
    readWords(in, c.AdvUniv, kLegacyOutputs);
    readWords(in, c.AdvChan, kLegacyOutputs);
    readBytes(in, c.AdvNull, kLegacyOutputs);
    readWords(in, c.AdvZig, kLegacyOutputs);
    readBytes(in, c.AdvReverse, kLegacyOutputs);
    in.bytes(c.RgbOrder);
    in.bytes(c.DmxOutOn);
    // This group always has kMaxDmxOutputs universe words, unlike the 16-entry output groups.
    readWords(in, c.DmxOutUniv, kMaxDmxOutputs);
    c.HwRev = in.u8();
    c.ProtocolSpeed = in.u8();
    readBytes(in, c.AdvRgbOrder, kLegacyOutputs);
    readWords(in, c.Grouping, kLegacyOutputs);
    readBytes(in, c.Brightness, kLegacyOutputs);
    c.HoldLastFrame = in.u8();
    c.FanTemp = in.u8();
    in.bytes(c.CurrentSM);
    c.CondensedMode = in.u8();
    in.bytes(c.MinHelmsaryVer);
    c.TestMode = in.u8();

    // Later firmware appended the LED type, then the voltages of banks 3 and 4.
    if (datagram.size() >= kLegacyReplyWithLedType) c.LedType = in.u8();
    if (datagram.size() >= kLegacyReplyWithFourBanks) {
        c.Voltage[2] = in.u16();
        c.Voltage[3] = in.u16();
    } else {
        c.Voltage[2] = kNoVoltageReading;
        c.Voltage[3] = kNoVoltageReading;
    }
    if (!in.ok()) return std::nullopt;
    // Returns the optional itself, since c is a reference into it.
    return record;
}

std::optional<Ipv4> pollReplyAddress(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    if (!header) return std::nullopt;
    return pollReplyAddress(datagram, *header);
}

std::optional<Ipv4> pollReplyAddress(std::span<const uint8_t> datagram, const Header& header) {
    // Only the opcode is checked; the version just decides which prefix to skip.
    if (header.opcode != Opcode::PollReply) return std::nullopt;
    const uint8_t version = header.version;

    ByteReader in(datagram, kHeaderLength);
    // In a legacy reply the address follows the 20-byte model text directly, at offset 32.
    if (version <= kLastLegacyVersion) {
        in.skip(kLegacyModelTextLength);
    } else {
        // This mirrors readIdentity up to CurrentIP. With the version byte, a 10-byte model text
        // and an 8-byte firmware text, the address starts at 12+1+6+1+10+4+1+8+1 = 44.
        if (version >= kVersionWithWhite) in.skip(1);
        in.skip(6);
        in.skip(in.u8());
        in.skip(4);
        in.skip(version >= kVersionWithWhite ? in.u8() : kVersion5FirmwareLength);
        in.skip(1);
    }
    Ipv4 address{};
    in.bytes(address);
    // A reply that ends before the four address bytes yields nothing, which the sender checks
    // treat as a mismatch.
    if (!in.ok()) return std::nullopt;
    return address;
}

}  // namespace glintra
