/*
 * Turns captured Glintra datagrams into lists of named fields, in the form tshark prints them, by
 * replaying each message against simulated controllers. ProgramReader::read parses the header,
 * then dispatches on the opcode. Poll replies store the decoded record by MAC and map the sender's
 * IP to it. Later configuration, bootloader, test, network and identify messages are applied to a
 * controller built from those records, and their fields are read from the result. Because of this
 * shared state, datagrams must be read in capture order; a message nobody takes yields a reading
 * with only its frame number and taken left false.
 */
#include "ProgramReading.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "model/ControllerRules.h"
#include "model/LayoutVersions.h"
#include "model/config/ConfigFields.h"
#include "protocol/Announcements.h"
#include "protocol/CommandMessages.h"
#include "protocol/Header.h"
#include "protocol/Inbound.h"
#include "protocol/PollReply.h"
#include "sim/MessageAppliers.h"

namespace glintra::capture {

namespace {

// Legacy layouts always carry sixteen outputs. kAnnounceMacStart is the payload offset of the
// sender's MAC in a current test announce.
constexpr std::size_t kLegacyOutputs = 16;
constexpr std::size_t kAnnounceMacStart = 12;

// Adds fields as tshark prints them: numbers in decimal (the few shown in hexadecimal with
// their digits), addresses dotted, MACs with colons, texts in UTF-8 up to their first zero.
class Fields {
  public:
    // Fields holds a reference to reading.fields, so it must not outlive that Reading. Each add
    // appends, which keeps call order and allows repeated names.
    explicit Fields(Reading& reading) : out_(reading.fields) {}

    void add(const char* name, std::string value) { out_.emplace_back(name, std::move(value)); }
    void number(const char* name, unsigned value) { add(name, std::to_string(value)); }
    // The value is zero-padded to the given number of hex digits: 0x2a with 4 digits prints as
    // 0x002a. The 16-byte buffer fits 0x, eight digits and the terminator.
    void hex(const char* name, unsigned value, int digits) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%0*x", digits, value);
        add(name, text);
    }
    void flag(const char* name, bool value) { add(name, value ? "1" : "0"); }
    void text(const char* name, const Text& value) {
        add(name, config::utf8FromText(trimmedText(value)));
    }
    void address(const char* name, const Ipv4& ip) { add(name, addressText(ip)); }
    // Any hyphen in macText's output becomes a colon, so 02-00-00-00-00-01 prints as
    // 02:00:00:00:00:01.
    void mac(const char* name, const MacAddress& mac) {
        std::string text = macText(mac);
        for (char& ch : text) ch = ch == '-' ? ':' : ch;
        add(name, text);
    }
    // Adds one field per element under the same name for the first count elements. count must not
    // exceed the size of values.
    template <typename Values>
    void each(const char* name, const Values& values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) number(name, values[i]);
    }

  private:
    std::vector<std::pair<std::string, std::string>>& out_;
};

// Copies the nickname into a Text so it goes through the same trimming and UTF-8 conversion as the
// other texts.
Text nicknameOf(const TGlintraCtrl& c) {
    return Text(c.Nickname.begin(), c.Nickname.end());
}

// Prints a version triple as dotted decimal, so {1, 2, 3} becomes 1.2.3.
std::string versionText(const VersionTriple& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

// The magic text and a zero terminator are printed as constants, not read from the bytes. The
// opcode shows as four hex digits, and kind is a label chosen by the caller.
void header(Fields& out, const Header& h, const char* kind) {
    out.add("glintra.magic", "Vornetix");
    out.number("glintra.terminator", 0);
    out.hex("glintra.opcode", h.opcode, 4);
    out.number("glintra.version", h.version);
    out.add("glintra.kind", kind);
}

void addressSettings(Fields& out, const TGlintraCtrl& c) {
    out.number("glintra.dhcp", c.DHCP);
    out.address("glintra.static_ip", c.StaticIP);
    out.address("glintra.static_mask", c.SM);
}

// Each per-output array is printed as its own run. All n pixel counts come first, then all n
// universes, and so on, instead of grouping by output.
void outputs(Fields& out, const TGlintraCtrl& c, std::size_t n) {
    out.each("glintra.output.pixels", c.NumNodes, n);
    out.each("glintra.output.universe", c.AdvUniv, n);
    out.each("glintra.output.channel", c.AdvChan, n);
    out.each("glintra.output.null_pixels", c.AdvNull, n);
    out.each("glintra.output.zigzag", c.AdvZig, n);
    out.each("glintra.output.reverse", c.AdvReverse, n);
    out.each("glintra.output.colour_order", c.AdvRgbOrder, n);
    out.each("glintra.output.grouping", c.Grouping, n);
    out.each("glintra.output.brightness", c.Brightness, n);
}

void dmxOutputs(Fields& out, const TGlintraCtrl& c, std::size_t d) {
    out.each("glintra.dmx.enabled", c.DmxOutOn, d);
    out.each("glintra.dmx.universe", c.DmxOutUniv, d);
}

void leds(Fields& out, const TGlintraCtrl& c, bool white) {
    out.number("glintra.driver_chip", c.DriverChip);
    out.number("glintra.led_type", c.LedType);
    out.number("glintra.protocol_speed", c.ProtocolSpeed);
    out.number("glintra.condensed", c.CondensedMode);
    out.number("glintra.gamma_red", c.Gamma[0]);
    out.number("glintra.gamma_green", c.Gamma[1]);
    out.number("glintra.gamma_blue", c.Gamma[2]);
    if (white) out.number("glintra.gamma_white", c.Gamma[3]);
}

void testColour(Fields& out, const std::array<uint8_t, 4>& colour, bool white) {
    out.number("glintra.test_red", colour[0]);
    out.number("glintra.test_green", colour[1]);
    out.number("glintra.test_blue", colour[2]);
    if (white) out.number("glintra.test_white", colour[3]);
}

// The field set depends on the protocol version v. Controller version, firmware length, white
// gamma and test colours appear only from kVersionWithWhite. DMX capability flags appear from
// kVersionWithDmxCapability, and the test target from kVersionWithTestTarget. A record in the
// bootloader stops after the nickname.
void currentReply(Fields& out, const TGlintraCtrl& c, uint8_t v) {
    if (v >= kVersionWithWhite) out.number("glintra.ctrl_version", c.QuorvaneProtVer);
    out.mac("glintra.mac", c.MAC);
    out.text("glintra.model", c.ModelName);
    out.number("glintra.hw_rev", c.HwRev);
    out.add("glintra.min_version", versionText(c.MinHelmsaryVer));
    if (v >= kVersionWithWhite) out.number("glintra.firmware_len", c.Firmware.size());
    out.text("glintra.firmware", c.Firmware);
    out.number("glintra.brand", c.Brand);
    out.address("glintra.ip", c.CurrentIP);
    out.address("glintra.mask", c.CurrentSM);
    out.text("glintra.nickname", nicknameOf(c));
    if (isInBootloader(c)) return;

    addressSettings(out, c);
    out.number("glintra.protocol", c.Protocol);
    out.number("glintra.hold_last_frame", c.HoldLastFrame);
    out.hex("glintra.simple_config", c.SimpleConfig, 2);
    out.number("glintra.max_pixels", c.MaxPixels);
    out.number("glintra.outputs", c.NumStrings);
    outputs(out, c, c.NumStrings);
    out.number("glintra.dmx_outputs", c.DMXOutputs);
    if (v >= kVersionWithDmxCapability) {
        out.flag("glintra.dmx_capability.artnet", c.DmxArtNetCapable);
        out.flag("glintra.dmx_capability.sacn", c.DmxSacnCapable);
    }
    dmxOutputs(out, c, c.DMXOutputs);
    out.number("glintra.drivers", c.NumDrivers);
    out.number("glintra.driver_name_len", c.DriverNameLength);
    // Driver arrays are printed at their full size, unlike the outputs, which follow NumStrings.
    out.each("glintra.driver.type", c.DriverType, c.DriverType.size());
    out.each("glintra.driver.speed", c.DriverSpeed, c.DriverSpeed.size());
    out.each("glintra.driver.output_mode", c.DriverExpandable, c.DriverExpandable.size());
    for (const Text& name : c.DriverNames) out.text("glintra.driver.name", name);
    leds(out, c, v >= kVersionWithWhite);
    out.number("glintra.temperature", c.Temperature);
    out.number("glintra.fan_temp", c.FanTemp);
    out.number("glintra.banks", c.NumBanks);
    out.each("glintra.voltage", c.Voltage, c.NumBanks);
    out.number("glintra.test_mode", c.TestMode);
    if (v >= kVersionWithWhite) testColour(out, c.TestModeCols, true);
    if (v >= kVersionWithTestTarget) {
        out.number("glintra.test_output", c.TestOutputNum);
        out.number("glintra.test_pixel", c.TestSinglePixelNum);
    }
}

// The record holds the name the utility lists; the reply carried the model text that names it.
std::string legacyModelText(const TGlintraCtrl& c) {
    for (const LegacyModel& model : legacyModels()) {
        if (config::utf8FromText(c.Model) == model.shownName) return model.replyText;
    }
    return {};
}

// Fields both legacy layouts carry, in the legacy records' own terms.
void legacySettings(Fields& out, const TGlintraCtrl& c) {
    out.number("glintra.dhcp", c.DHCP);
    out.text("glintra.nickname", nicknameOf(c));
    out.number("glintra.protocol", c.Protocol);
    out.number("glintra.dmx_mix", c.DmxMix);
    out.number("glintra.mix_mode", c.MixMode);
    out.address("glintra.static_ip", c.StaticIP);
    out.address("glintra.static_mask", c.SM);
    out.number("glintra.dmx_start", c.DmxStart);
    out.number("glintra.start_universe", c.SacnUniv);
    out.number("glintra.start_channel", c.SacnChan);
    // Legacy layouts always print sixteen outputs and every DMX output, whatever NumStrings says.
    outputs(out, c, kLegacyOutputs);
    out.each("glintra.rgb_order", c.RgbOrder, c.RgbOrder.size());
    dmxOutputs(out, c, kMaxDmxOutputs);
    out.number("glintra.protocol_speed", c.ProtocolSpeed);
    out.number("glintra.hold_last_frame", c.HoldLastFrame);
    out.number("glintra.fan_temp", c.FanTemp);
    out.number("glintra.condensed", c.CondensedMode);
    out.number("glintra.driver_chip", c.DriverChip);
    out.number("glintra.gamma_red", c.Gamma[0]);
    out.number("glintra.gamma_green", c.Gamma[1]);
    out.number("glintra.gamma_blue", c.Gamma[2]);
}

void legacyReply(Fields& out, const TGlintraCtrl& c, std::size_t length) {
    out.add("glintra.model", legacyModelText(c));
    out.text("glintra.model_name", c.Model);
    out.number("glintra.outputs", c.NumStrings);
    out.address("glintra.ip", c.CurrentIP);
    legacySettings(out, c);
    out.text("glintra.firmware", c.Firmware);
    out.mac("glintra.mac", c.MAC);
    out.number("glintra.temperature", c.Temperature);
    out.number("glintra.hw_rev", c.HwRev);
    out.address("glintra.mask", c.CurrentSM);
    out.add("glintra.min_version", versionText(c.MinHelmsaryVer));
    out.number("glintra.test_mode", c.TestMode);
    // Banks 3 and 4 and the LED type only when the reply is long enough to carry them.
    const std::size_t banks = length >= kLegacyReplyWithFourBanks ? 4 : 2;
    out.each("glintra.voltage", c.Voltage, banks);
    if (length >= kLegacyReplyWithLedType) out.number("glintra.led_type", c.LedType);
}

void legacyConfig(Fields& out, const TGlintraCtrl& c) {
    // The simulated controller takes only the model text of its own output count.
    const bool sixteen = c.NumStrings == kLegacyOutputs;
    out.add("glintra.model", sixteen ? "Glintra 16" : "Glintra 4");
    out.number("glintra.outputs", sixteen ? 16 : 4);
    legacySettings(out, c);
    out.number("glintra.led_type", c.LedType);
}

void currentConfig(Fields& out, const TGlintraCtrl& c, uint8_t v) {
    out.mac("glintra.mac", c.MAC);
    addressSettings(out, c);
    out.number("glintra.protocol", c.Protocol);
    out.number("glintra.hold_last_frame", c.HoldLastFrame);
    out.hex("glintra.simple_config", c.SimpleConfig, 2);
    // Counts from the record are capped at the array sizes so each never indexes past the output
    // or DMX arrays. A record claiming more than kMaxOutputs outputs prints kMaxOutputs of them,
    // and the printed counts match the lists.
    const std::size_t n = std::min<std::size_t>(c.NumStrings, kMaxOutputs);
    const std::size_t d = std::min<std::size_t>(c.DMXOutputs, kMaxDmxOutputs);
    out.number("glintra.outputs", n);
    out.number("glintra.dmx_outputs", d);
    outputs(out, c, n);
    dmxOutputs(out, c, d);
    leds(out, c, v >= kVersionWithWhite);
    out.text("glintra.nickname", nicknameOf(c));
    out.number("glintra.fan_temp", c.FanTemp);
}

void testSet(Fields& out, const TGlintraCtrl& c, uint8_t v) {
    if (v >= kFirstCurrentVersion) out.mac("glintra.mac", c.MAC);
    out.number("glintra.test_mode", c.TestMode);
    // In single-pixel mode the colour field is four 0xFF bytes that the controller skips.
    const bool singlePixel = c.TestMode == 8;
    // Outside single-pixel mode the colour is printed, with white only from kVersionWithWhite. The
    // pixel number appears only in single-pixel mode, and only for versions that carry a test
    // target.
    if (!singlePixel) testColour(out, c.TestModeCols, v >= kVersionWithWhite);
    if (v >= kVersionWithTestTarget) {
        out.number("glintra.test_output", c.TestOutputNum);
        if (singlePixel) out.number("glintra.test_pixel", c.TestSinglePixelNum);
    }
}

}  // namespace

// Each call returns a fresh Reading stamped with the datagram's frame number. Fields are appended
// only when the message is taken, and a header that fails to parse returns here with none.
Reading ProgramReader::read(const UdpFrame& datagram) {
    Reading reading;
    reading.frame = datagram.number;
    Fields out(reading);
    const std::span<const uint8_t> bytes(datagram.payload);
    const auto h = parseHeader(bytes);
    if (!h) return reading;
    // Versions up to kLastLegacyVersion use the legacy poll-reply layout and omit the MAC in
    // bootloader requests and test announces.
    const bool legacy = h->version <= kLastLegacyVersion;

    // A message to a controller is read by the controller it is addressed to; one broadcast
    // with a MAC by whichever controller takes it.
    const auto addressed = [&]() -> std::optional<sim::SimController> {
        const auto found = addressToMac_.find(datagram.destination);
        if (found == addressToMac_.end()) return std::nullopt;
        sim::SimController controller;
        controller.rec = controllers_.at(found->second);
        return controller;
    };
    using Applier = sim::Applied (*)(sim::SimController&, std::span<const uint8_t>);
    // Applies the message to a controller built from each stored record in turn and returns the
    // first that accepts it. If several would accept, only the first in the map's order is
    // reported.
    const auto takenByOne = [&](Applier apply) -> std::optional<sim::SimController> {
        for (const auto& [mac, record] : controllers_) {
            sim::SimController controller;
            controller.rec = record;
            if (apply(controller, bytes).ok) return controller;
        }
        return std::nullopt;
    };
    // Like addressed, but the addressed controller must also accept the message.
    const auto takenByAddressee = [&](Applier apply) -> std::optional<sim::SimController> {
        auto controller = addressed();
        if (!controller || !apply(*controller, bytes).ok) return std::nullopt;
        return controller;
    };

    switch (h->opcode) {
        case Opcode::PollRequest:
            // The sender is remembered as a poller, which later decides whether a shared-opcode
            // message from it is an identify.
            pollerAddresses_.insert(datagram.source);
            header(out, *h, "Poll request");
            reading.taken = true;
            return reading;
        case Opcode::PollReply: {
            // A reply is used only when its bytes name the IP it came from, so an address is bound
            // only to a reply sent from that address.
            if (!namesItsOwnSender(bytes, datagram.source)) return reading;
            const auto record = legacy ? decodePollReplyLegacy(bytes) : decodePollReply(bytes);
            if (!record) return reading;
            // A later reply for the same MAC replaces its record, and a new reply from an IP
            // remaps that IP. controllers_ is written only here, so settings applied by later
            // messages are not kept for the next datagram.
            controllers_[record->MAC] = *record;
            addressToMac_[datagram.source] = record->MAC;
            controllerAddresses_.insert(datagram.source);
            if (legacy) {
                header(out, *h, "Poll reply (legacy)");
                legacyReply(out, *record, bytes.size());
            } else {
                header(out, *h, isInBootloader(*record) ? "Poll reply (bootloader)" : "Poll reply");
                currentReply(out, *record, h->version);
            }
            reading.taken = true;
            return reading;
        }
        case Opcode::Config: {
            auto controller = addressed();
            if (!controller) return reading;
            // The layout is chosen by the addressed controller's stored record, not by the
            // message's version.
            const bool legacyController = controller->isLegacy();
            const auto applied = legacyController ? sim::applyLegacyConfig(*controller, bytes)
                                                  : sim::applyCurrentConfig(*controller, bytes);
            if (!applied.ok) return reading;
            if (legacyController) {
                header(out, *h, "Configuration (legacy)");
                legacyConfig(out, controller->rec);
            } else {
                header(out, *h, "Configuration");
                currentConfig(out, controller->rec, h->version);
            }
            reading.taken = true;
            return reading;
        }
        case Opcode::Bootloader: {
            const auto controller = takenByAddressee(&sim::applyBootloaderRequest);
            if (!controller) return reading;
            header(out, *h, legacy ? "Bootloader request (legacy)" : "Bootloader request");
            if (!legacy) out.mac("glintra.mac", controller->rec.MAC);
            reading.taken = true;
            return reading;
        }
        case Opcode::NetworkConfig: {
            // Network settings go to whichever known controller accepts them, whatever the
            // destination IP.
            const auto controller = takenByOne(&sim::applyNetworkSettings);
            if (!controller) return reading;
            header(out, *h, "Network settings");
            out.mac("glintra.mac", controller->rec.MAC);
            addressSettings(out, controller->rec);
            reading.taken = true;
            return reading;
        }
        case Opcode::TestSet: {
            const auto controller = takenByAddressee(&sim::applyTestSet);
            if (!controller) return reading;
            header(out, *h, "Test set");
            testSet(out, controller->rec, h->version);
            reading.taken = true;
            return reading;
        }
        case Opcode::TestAnnounce: {
            // Announces come from controllers, so the sender is recorded as one; later
            // shared-opcode messages from it are then read as diagnostics.
            if (!namesItsOwnSender(bytes, datagram.source)) return reading;
            const auto announce = decodeTestAnnounce(bytes);
            if (!announce) return reading;
            controllerAddresses_.insert(datagram.source);
            header(out, *h, "Test announce");
            if (!legacy) {
                // The utility skips the sender's MAC here; it is shown all the same.
                MacAddress mac{};
                // The MAC is copied straight from the payload, as the MacAddress-sized run that
                // starts at byte 12.
                std::copy_n(bytes.begin() + kAnnounceMacStart, mac.size(), mac.begin());
                out.mac("glintra.mac", mac);
            }
            out.address("glintra.ip", announce->sender);
            out.number("glintra.test_mode", announce->testMode);
            // A missing white value is padded with 0, and passing has_value as the white flag
            // keeps it from being printed.
            std::array<uint8_t, 4> colour{announce->rgb[0], announce->rgb[1], announce->rgb[2],
                                          announce->white.value_or(0)};
            testColour(out, colour, announce->white.has_value());
            if (announce->outputNum) out.number("glintra.test_output", *announce->outputNum);
            if (announce->singlePixelNum)
                out.number("glintra.test_pixel", *announce->singlePixelNum);
            reading.taken = true;
            return reading;
        }
        case Opcode::IdentifyOrDiagnostic: {
            // Identify and diagnostic share an opcode. A message counts as identify when its
            // sender is not a known controller and has either sent a poll request or sent a
            // payload of exactly kIdentifyLength bytes; anything else is decoded as a diagnostic.
            const bool identify =
                !controllerAddresses_.count(datagram.source) &&
                (pollerAddresses_.count(datagram.source) || bytes.size() == kIdentifyLength);
            if (!identify) {
                const auto message = decodeDiagnosticMessage(bytes);
                if (!message) return reading;
                header(out, *h, "Diagnostic message");
                out.mac("glintra.mac", message->mac);
                out.address("glintra.ip", message->sender);
                out.text("glintra.model", message->modelName);
                out.text("glintra.nickname", message->nickname);
                out.text("glintra.firmware", message->firmware);
                out.number("glintra.severity", message->severity);
                out.text("glintra.text", message->message);
                reading.taken = true;
                return reading;
            }
            const auto controller = takenByOne(&sim::applyIdentify);
            if (!controller) return reading;
            header(out, *h, "Identify");
            // While identify is off, a zero-filled MacAddress is printed instead of the
            // controller's MAC.
            out.mac("glintra.mac", controller->identifyOn ? controller->rec.MAC : MacAddress{});
            out.flag("glintra.identify_on", controller->identifyOn);
            out.number("glintra.duration", controller->identifyDuration);
            reading.taken = true;
            return reading;
        }
        // Unknown opcodes return untaken with no fields.
        default:
            return reading;
    }
}

}  // namespace glintra::capture
