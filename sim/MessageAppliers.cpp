/*
 * Checks and applies the configuration, network-settings, test, identify and bootloader messages a
 * simulated controller receives, and moves the controller into and out of its bootloader. Each
 * applier reads the fields after the header with a ByteReader into a copy of the controller's
 * record, and writes the copy back only after checkMac and checkEnd pass, so a refused message
 * leaves the controller as it was. Fields are read without checking each one: a read past the end
 * leaves the reader not ok, which checkEnd reports as too short, and bytes left over are reported
 * as too long. The current and legacy configuration and the network settings end by letting a
 * static address take effect through takeAddressSettings.
 */
#include "sim/MessageAppliers.h"

#include <algorithm>
#include <array>

#include "model/ControllerRules.h"
#include "protocol/ByteReader.h"
#include "protocol/Header.h"

namespace glintra::sim {

namespace {

constexpr std::size_t kLegacyConfigLength = 338;
constexpr std::size_t kNetworkSettingsLength = 27;
constexpr std::size_t kIdentifyLength = 19;
constexpr std::size_t kBootloaderLength = 18;
constexpr std::size_t kLegacyOutputs = 16;
constexpr std::size_t kLegacyModelTextLength = 20;
constexpr uint8_t kDhcpOn = 1;
constexpr uint8_t kSinglePixelTest = 8;
constexpr char16_t kBootloaderFirmware[] = u"Bootloader";

// A datagram whose header does not parse reads as version 0, and the version comparisons below
// judge that 0 like any other byte.
uint8_t versionOf(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    return header ? header->version : 0;
}

// Fills only the first count entries of a fixed array; the entries past count keep what the copied
// record already held.
template <typename Array>
void each8(ByteReader& in, Array& values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = in.u8();
}

template <typename Array>
void each16(ByteReader& in, Array& values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = in.u16();
}

// Each nickname unit takes one byte, so a nickname set by a message holds only 8-bit units.
void nickname(ByteReader& in, TGlintraCtrl& r) {
    for (auto& unit : r.Nickname) unit = in.u8();
}

// A controller with a static address uses it as soon as it has it; one set to DHCP keeps the
// address it has, since nobody on the simulated network hands out addresses.
void takeAddressSettings(TGlintraCtrl& r) {
    if (r.DHCP != kDhcpOn) {
        r.CurrentIP = r.StaticIP;
        r.CurrentSM = r.SM;
    }
}

// Each byte becomes two lowercase hex digits, with colons between bytes, so 0x0A, 0xFF gives
// "0a:ff".
std::string hexMac(const MacAddress& mac) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i) text += ':';
        text += digits[mac[i] >> 4];
        text += digits[mac[i] & 0xF];
    }
    return text;
}

// Reads the MAC field and tells whether it names this controller.
Applied checkMac(ByteReader& in, const SimController& c) {
    MacAddress mac{};
    in.bytes(mac);
    if (!in.ok()) return Applied::no("too short for its MAC address");
    if (mac != c.rec.MAC) return Applied::no("MAC " + hexMac(mac) + " is not this controller's");
    return Applied::yes();
}

// Too short wins over too long, since a reader that ran past the end is not ok whatever remains;
// the expected size reported is the reader's position, where the layout ended.
Applied checkEnd(const ByteReader& in, std::span<const uint8_t> datagram) {
    if (!in.ok()) return Applied::no("too short: " + std::to_string(datagram.size()) + " bytes");
    if (in.remaining() != 0) {
        return Applied::no("too long: " + std::to_string(datagram.size()) + " bytes, expected " +
                           std::to_string(in.position()));
    }
    return Applied::yes();
}

// A legacy configuration names the model by its output count only: "Glintra 16" for every
// 16-output model, "Glintra 4" for the others, padded with zero bytes.
std::array<uint8_t, kLegacyModelTextLength> legacyConfigModelText(const SimController& c) {
    const std::string name = c.rec.NumStrings == kLegacyOutputs ? "Glintra 16" : "Glintra 4";
    std::array<uint8_t, kLegacyModelTextLength> text{};
    // Both names are shorter than 20 bytes, so the copy fits and the rest of the array stays zero.
    std::copy(name.begin(), name.end(), text.begin());
    return text;
}

// The text up to its first zero byte, other bytes outside printable ASCII as "?".
std::string printable(std::span<const uint8_t> text) {
    std::string out;
    for (uint8_t b : text) {
        if (b == 0) break;
        out += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?';
    }
    return out;
}

}  // namespace

Applied applyCurrentConfig(SimController& c, std::span<const uint8_t> datagram) {
    // Legacy controllers are refused before the version byte is looked at.
    if (c.isLegacy()) return Applied::no("a legacy controller takes only the legacy layout");
    const uint8_t v = versionOf(datagram);
    // Only the controller's own version is taken, and the layout below depends on that version
    // (the gamma count).
    if (v != c.rec.QuorvaneProtVer) {
        return Applied::no("version byte " + std::to_string(v) + " is not the controller's " +
                           std::to_string(c.rec.QuorvaneProtVer));
    }
    ByteReader in(datagram, kHeaderLength);
    if (auto mac = checkMac(in, c); !mac.ok) return mac;

    // Work on a copy: c.rec changes only at the end, after checkEnd has passed.
    TGlintraCtrl r = c.rec;
    r.DHCP = in.u8();
    in.bytes(r.StaticIP);
    in.bytes(r.SM);
    r.Protocol = in.u8();
    r.HoldLastFrame = in.u8();
    r.SimpleConfig = in.u8();
    // The per-output count comes from the controller's NumStrings, not from the message, capped at
    // kMaxOutputs so the arrays are never overrun; a 4-output controller reads 4 entries per
    // table. The tables come in the order the poll reply's outputs() writes them, without its
    // count byte.
    const std::size_t n = std::min<std::size_t>(r.NumStrings, kMaxOutputs);
    each16(in, r.NumNodes, n);
    each16(in, r.AdvUniv, n);
    each16(in, r.AdvChan, n);
    each8(in, r.AdvNull, n);
    each16(in, r.AdvZig, n);
    each8(in, r.AdvReverse, n);
    each8(in, r.AdvRgbOrder, n);
    each16(in, r.Grouping, n);
    each8(in, r.Brightness, n);
    // DMX512 entries likewise follow the controller's DMXOutputs, capped at kMaxDmxOutputs.
    const std::size_t d = std::min<std::size_t>(r.DMXOutputs, kMaxDmxOutputs);
    each8(in, r.DmxOutOn, d);
    each16(in, r.DmxOutUniv, d);
    r.DriverChip = in.u8();
    r.LedType = in.u8();
    r.ProtocolSpeed = in.u8();
    r.CondensedMode = in.u8();
    // Version 6 and later carry four gamma values, older versions three.
    each8(in, r.Gamma, v >= 6 ? 4 : 3);
    nickname(in, r);
    r.FanTemp = in.u8();
    // The length is judged only now, after every field; a message one byte short or long fails
    // here and nothing is applied.
    if (auto end = checkEnd(in, datagram); !end.ok) return end;

    takeAddressSettings(r);
    c.rec = std::move(r);
    return Applied::yes();
}

Applied applyLegacyConfig(SimController& c, std::span<const uint8_t> datagram) {
    if (!c.isLegacy()) return Applied::no("a current controller takes only the current layout");
    // The legacy layout has a fixed size, so the length is checked before anything is read.
    if (datagram.size() != kLegacyConfigLength) {
        return Applied::no("legacy configuration of " + std::to_string(datagram.size()) +
                           " bytes, expected 338");
    }
    if (versionOf(datagram) != kLegacyMessageVersion)
        return Applied::no("legacy configuration without version byte 2");

    ByteReader in(datagram, kHeaderLength);
    std::array<uint8_t, kLegacyModelTextLength> model{};
    in.bytes(model);
    // The model text must be the one legacyConfigModelText derives from NumStrings, so a message
    // meant for a 16-output model is refused by a 4-output controller and the other way round.
    if (model != legacyConfigModelText(c)) {
        return Applied::no("legacy configuration for model \"" + printable(model) +
                           "\", expected \"" + printable(legacyConfigModelText(c)) + "\"");
    }
    TGlintraCtrl r = c.rec;
    r.DHCP = in.u8();
    nickname(in, r);
    // Legacy tables always hold 16 entries, whatever the controller's output count.
    each16(in, r.NumNodes, kLegacyOutputs);
    r.Protocol = in.u8();
    r.DmxMix = in.u8();
    r.MixMode = in.u8();
    in.bytes(r.StaticIP);
    in.bytes(r.SM);
    r.DmxStart = in.u16();
    r.SacnUniv = in.u16();
    r.SacnChan = in.u16();
    r.DriverChip = in.u8();
    // The legacy layout carries three gamma values.
    each8(in, r.Gamma, 3);
    each16(in, r.AdvUniv, kLegacyOutputs);
    each16(in, r.AdvChan, kLegacyOutputs);
    each8(in, r.AdvNull, kLegacyOutputs);
    each16(in, r.AdvZig, kLegacyOutputs);
    each8(in, r.AdvReverse, kLegacyOutputs);
    in.bytes(r.RgbOrder);
    in.bytes(r.DmxOutOn);
    each16(in, r.DmxOutUniv, kMaxDmxOutputs);
    r.ProtocolSpeed = in.u8();
    each8(in, r.AdvRgbOrder, kLegacyOutputs);
    each16(in, r.Grouping, kLegacyOutputs);
    each8(in, r.Brightness, kLegacyOutputs);
    r.HoldLastFrame = in.u8();
    r.FanTemp = in.u8();
    r.CondensedMode = in.u8();
    r.LedType = in.u8();
    // With the length already fixed at 338, this confirms that the fields above add up to exactly
    // that size.
    if (auto end = checkEnd(in, datagram); !end.ok) return end;

    takeAddressSettings(r);
    c.rec = std::move(r);
    return Applied::yes();
}

Applied applyNetworkSettings(SimController& c, std::span<const uint8_t> datagram) {
    // No version byte and no legacy check: any controller whose MAC matches takes this layout, the
    // 12-byte header, six MAC bytes, the DHCP flag and the four-byte address and mask (12 + 6 + 1
    // + 4 + 4 = 27).
    if (datagram.size() != kNetworkSettingsLength) {
        return Applied::no("network settings of " + std::to_string(datagram.size()) +
                           " bytes, expected 27");
    }
    ByteReader in(datagram, kHeaderLength);
    if (auto mac = checkMac(in, c); !mac.ok) return mac;
    TGlintraCtrl r = c.rec;
    r.DHCP = in.u8();
    in.bytes(r.StaticIP);
    in.bytes(r.SM);
    if (auto end = checkEnd(in, datagram); !end.ok) return end;
    takeAddressSettings(r);
    c.rec = std::move(r);
    return Applied::yes();
}

Applied applyTestSet(SimController& c, std::span<const uint8_t> datagram) {
    const uint8_t v = versionOf(datagram);
    // The program holds 0 as the version of every legacy controller, so a legacy controller
    // takes any legacy version byte; a current one only its own.
    if (c.isLegacy() ? v > kLastLegacyVersion : v != c.rec.QuorvaneProtVer) {
        return Applied::no("test mode with version byte " + std::to_string(v) +
                           " for a controller of version " + std::to_string(c.rec.QuorvaneProtVer));
    }
    ByteReader in(datagram, kHeaderLength);
    // From version 5 on the message carries the MAC; before that, any controller of a fitting
    // version takes it.
    if (v >= 5) {
        if (auto mac = checkMac(in, c); !mac.ok) return mac;
    }
    TGlintraCtrl r = c.rec;
    r.TestMode = in.u8();
    if (r.TestMode == kSinglePixelTest) {
        in.skip(4);  // the colour field is four 0xFF bytes: the single pixel is lit white
    } else {
        // Other modes carry the colour: four bytes from version 6, three before.
        each8(in, r.TestModeCols, v >= 6 ? 4 : 3);
    }
    // Version 8 adds the output number and a 16-bit pixel field.
    if (v >= 8) {
        r.TestOutputNum = in.u8();
        const uint16_t pixel = in.u16();
        // Other modes carry only the high byte of the stored pixel number.
        if (r.TestMode == kSinglePixelTest) r.TestSinglePixelNum = pixel;
    }
    if (auto end = checkEnd(in, datagram); !end.ok) return end;
    c.rec = std::move(r);
    return Applied::yes();
}

Applied applyIdentify(SimController& c, std::span<const uint8_t> datagram) {
    // Exactly version 8 is accepted, and the message's own version byte is not checked.
    if (c.rec.QuorvaneProtVer != 8) return Applied::no("identify is known from version 8 on");
    // 19 bytes are the 12-byte header, six MAC bytes and one duration byte, so the fixed length
    // stands in for an end check.
    if (datagram.size() != kIdentifyLength) {
        return Applied::no("identify of " + std::to_string(datagram.size()) +
                           " bytes, expected 19");
    }
    ByteReader in(datagram, kHeaderLength);
    MacAddress mac{};
    in.bytes(mac);
    const uint8_t duration = in.u8();
    // An all-zero MAC stops identify on any version-8 controller, without a MAC match, and the
    // duration is still stored.
    if (mac == MacAddress{}) {
        c.identifyOn = false;
        c.identifyDuration = duration;
        return Applied::yes();
    }
    if (mac != c.rec.MAC) return Applied::no("identify for MAC " + hexMac(mac));
    c.identifyOn = true;
    c.identifyDuration = duration;
    return Applied::yes();
}

Applied applyBootloaderRequest(SimController& c, std::span<const uint8_t> datagram) {
    const uint8_t v = versionOf(datagram);
    if (c.isLegacy()) {
        // A legacy request is the bare header, so its length and version 2 are all there is to
        // check.
        if (datagram.size() != kHeaderLength || v != kLegacyMessageVersion)
            return Applied::no("legacy bootloader request must be the 12-byte header, version 2");
    } else {
        // A current request is the header and the MAC: 12 + 6 = 18 bytes.
        if (datagram.size() != kBootloaderLength) {
            return Applied::no("bootloader request of " + std::to_string(datagram.size()) +
                               " bytes, expected 18");
        }
        if (v != c.rec.QuorvaneProtVer)
            return Applied::no("bootloader request with version byte " + std::to_string(v));
        ByteReader in(datagram, kHeaderLength);
        if (auto mac = checkMac(in, c); !mac.ok) return mac;
    }
    enterBootloader(c);
    return Applied::yes();
}

void enterBootloader(SimController& c) {
    // A second entry keeps the firmware remembered by the first, instead of saving the bootloader
    // text as the application firmware.
    if (isInBootloader(c.rec.Firmware)) return;
    c.appFirmware = c.rec.Firmware;
    c.rec.Firmware = kBootloaderFirmware;
}

void leaveBootloaderUpdated(SimController& c) {
    // Raises the remembered application firmware, not the bootloader text, so an update of V1.4.11
    // comes back as V1.4.12.
    c.appFirmware = nextFirmwareVersion(c.appFirmware);
    c.rec.Firmware = c.appFirmware;
}

Text nextFirmwareVersion(const Text& firmware) {
    const Text text = trimmedText(firmware);
    auto isDigit = [](char16_t u) { return u >= u'0' && u <= u'9'; };
    const auto last = std::find_if(text.rbegin(), text.rend(), isDigit);
    // No digit at all, so "Beta" becomes "Beta.1".
    if (last == text.rend()) return text + u".1";
    // base() of the reverse iterator points just past the last digit; begin then walks back to the
    // first digit of that run.
    const auto end = last.base();
    auto begin = end;
    while (begin != text.begin() && isDigit(*(begin - 1))) --begin;
    uint64_t number = 0;
    // Accumulation stops once the number reaches 1,000,000,000, keeping it far from uint64
    // overflow; the whole run is still replaced below.
    for (auto it = begin; it != end && number < 1'000'000'000; ++it)
        number = number * 10 + (*it - u'0');
    Text digits;
    for (char ch : std::to_string(number + 1)) digits.push_back(static_cast<char16_t>(ch));
    // Text before the run, the raised number, then the text after it: "V1.4.11" has the run "11"
    // and gives "V1.4." + "12". Leading zeros are dropped, so "V1.09" gives "V1.10".
    return Text(text.begin(), begin) + digits + Text(end, text.end());
}

}  // namespace glintra::sim
