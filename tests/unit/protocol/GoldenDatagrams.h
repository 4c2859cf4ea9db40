/*
 * Builds, with the Bytes writer, the poll replies, test announces and diagnostics that controllers
 * send, marking where each field starts so tests can look up offsets by name. currentReply and
 * bootloaderReply share writeIdentity for the opening fields. The version byte decides which
 * optional fields appear: from 6 the controller version, a length-prefixed firmware text, the
 * white gamma and the test colour; from 7 the DMX capability; from 8 the test output and pixel.
 * The legacy layout has its own record and writer, with 16 fixed output entries taken from
 * sampleOutput. Counts are written from vector sizes, so resizing a vector changes both the count
 * and the bytes after it.
 */
#pragma once

// Datagrams that controllers send, written field by field from the documented layouts with
// sample values. Tests decode them and compare against the values put in; the fuzz seed
// generator writes them out as starting points.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "GoldenBytes.h"

namespace glintra::golden {

using Quad = std::array<uint8_t, 4>;
using Six = std::array<uint8_t, 6>;

// currentReply writes each of these fields for every output before moving to the next field, 14
// bytes per output in all.
struct OutputFields {
    uint16_t nodes, universe, channel;
    uint8_t nulls;
    uint16_t zigZag;
    uint8_t reverse, rgbOrder;
    uint16_t grouping;
    uint8_t brightness;
};

struct DmxFields {
    uint8_t on;
    uint16_t universe;
};

struct DriverFields {
    uint8_t type, speed, expandable;
    std::string name;  // written as exactly driverNameLength bytes
};

// A current controller's poll reply. The defaults are the worked example: model name of 10
// characters, firmware text of 7, 16 outputs, 2 DMX512 outputs, 3 drivers with 12-character
// names, 2 voltage banks. Neighbouring fields hold different values, whether or not a
// controller would send them, so a swapped or skipped field shows.
struct CurrentReply {
    // Written only from version 6 on; version 5 replies leave it out.
    uint8_t controllerVersion = 8;
    Six mac{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    // Goes out after a length byte, exactly as long as the string.
    std::string modelName = "Glintra 16";
    uint8_t hwRev = 5;
    std::array<uint8_t, 3> minProgramVersion{2, 3, 22};
    // From version 6 this goes after a length byte at its own length. Below 6 it fills a fixed 20
    // bytes, zero-padded or cut.
    std::string firmware = "V2.4.17";
    uint8_t brand = 1;
    Quad currentIp{192, 168, 0, 50};
    Quad currentMask{255, 255, 255, 0};
    uint8_t dhcp = 0;
    Quad staticIp{192, 168, 0, 51};
    Quad staticMask{255, 255, 0, 0};
    uint8_t protocol = 2;
    uint8_t holdLastFrame = 1;
    uint8_t simpleConfig = 3;
    uint16_t maxPixels = 1020;
    std::vector<OutputFields> outputs;
    uint8_t dmxCapability = 0x01;  // Art-Net only: tells the two bits apart
    // Each entry gives one on byte and one 16-bit universe, written as two separate columns after
    // the count.
    std::vector<DmxFields> dmx{{1, 0x0105}, {0, 0x0206}};
    // Every driver name is written at this width, so an 11-character name gets one zero byte and a
    // longer name would be cut.
    uint8_t driverNameLength = 12;
    std::vector<DriverFields> drivers{
        {0, 1, 0, "WS2811"}, {1, 3, 1, "SK6812 RGBW"}, {2, 4, 2, "APA102 clock"}};
    uint8_t driverChip = 5, ledType = 1, protocolSpeed = 3, condensedMode = 2;
    // Only the first three go out below version 6; the fourth is the white gamma.
    std::array<uint8_t, 4> gamma{22, 23, 24, 25};
    std::string nickname = "Stage left";
    uint16_t temperature = 235;
    uint8_t fanTemp = 45;
    std::vector<uint16_t> voltages{240, 0x0131};
    uint8_t testMode = 6;
    std::array<uint8_t, 4> testColour{10, 20, 30, 40};
    uint8_t testOutput = 3;
    uint16_t testPixel = 300;
};

// Per-output values whose two bytes differ, so a swapped or shifted field shows.
inline OutputFields sampleOutput(std::size_t i) {
    // For i = 1 this gives nodes 0x010a, universe 0x0202, channel 0x0114, nulls 1, zig-zag 0x0301,
    // reverse 1, colour order 1, grouping 0x0401 and brightness 99.
    const auto n = static_cast<uint16_t>(i);
    return {static_cast<uint16_t>(0x0100 + 10 * n),
            static_cast<uint16_t>(0x0201 + n),
            static_cast<uint16_t>(0x0103 + 17 * n),
            static_cast<uint8_t>(i),
            static_cast<uint16_t>(0x0300 + n),
            static_cast<uint8_t>(i % 2),
            static_cast<uint8_t>(i % 6),
            static_cast<uint16_t>(0x0400 + n),
            static_cast<uint8_t>(100 - i)};
}

// The defaults written at version 8 come to 409 bytes. Identity takes 51, the fields up to and
// including the output count take 15 more, and 16 outputs take 224. DMX, drivers, gamma, nickname,
// banks and test fields make up the rest.
inline CurrentReply sampleCurrentReply(std::size_t outputs = 16) {
    CurrentReply r;
    for (std::size_t i = 0; i < outputs; ++i) r.outputs.push_back(sampleOutput(i));
    return r;
}

// A reply counting more outputs, DMX512 outputs and banks than the record holds.
inline CurrentReply overCapacityReply() {
    // Makes 40 outputs, 6 DMX512 outputs and 6 banks; each count still fits its one byte.
    CurrentReply r = sampleCurrentReply(40);
    r.dmx.resize(6, {1, 0x0102});
    r.voltages.resize(6, 0x0203);
    return r;
}

// A reply whose every counted group is empty.
inline CurrentReply emptyGroupsReply() {
    // Every count byte is written as zero and no column values follow it.
    CurrentReply r = sampleCurrentReply(0);
    r.dmx.clear();
    r.drivers.clear();
    r.voltages.clear();
    return r;
}

// Items 1 to 12: header, identity and address, common to every current reply.
inline void writeIdentity(Bytes& b, const CurrentReply& r, uint8_t version) {
    // Opcode 2 and the version byte make the first 12 bytes, and the version then picks the
    // optional fields below.
    b.header(0x0002, version);
    if (version >= 6) b.mark("controller version").u8(r.controllerVersion);
    b.mark("MAC").raw(r.mac);
    b.mark("model name length").u8(static_cast<uint8_t>(r.modelName.size()));
    b.mark("model name").text(r.modelName, r.modelName.size());
    b.mark("hardware revision").u8(r.hwRev);
    b.mark("program version").raw(r.minProgramVersion);
    if (version >= 6) {
        b.mark("firmware length").u8(static_cast<uint8_t>(r.firmware.size()));
        b.mark("firmware").text(r.firmware, r.firmware.size());
    } else {
        // Below version 6 there is no length byte, and the firmware fills a fixed 20 bytes.
        b.mark("firmware").text(r.firmware, 20);
    }
    b.mark("brand").u8(r.brand);
    b.mark("current IP").raw(r.currentIp);
    b.mark("current mask").raw(r.currentMask);
}

// The order of these writes is the wire order. Moving a line moves that field for every test that
// reads by mark.
inline Bytes currentReply(const CurrentReply& r, uint8_t version) {
    Bytes b;
    writeIdentity(b, r, version);
    b.mark("DHCP").u8(r.dhcp);
    b.mark("static IP").raw(r.staticIp);
    b.mark("static mask").raw(r.staticMask);
    b.mark("protocol").u8(r.protocol);
    b.mark("hold last frame").u8(r.holdLastFrame);
    b.mark("simple config").u8(r.simpleConfig);
    b.mark("max pixels").u16(r.maxPixels);
    b.mark("outputs").u8(static_cast<uint8_t>(r.outputs.size()));
    // A column's mark holds the offset of its first value and writes no byte itself.
    b.mark("pixels per output");
    for (const auto& o : r.outputs) b.u16(o.nodes);
    b.mark("start universe");
    for (const auto& o : r.outputs) b.u16(o.universe);
    b.mark("start channel");
    for (const auto& o : r.outputs) b.u16(o.channel);
    b.mark("null pixels");
    for (const auto& o : r.outputs) b.u8(o.nulls);
    b.mark("zig-zag");
    for (const auto& o : r.outputs) b.u16(o.zigZag);
    b.mark("reverse");
    for (const auto& o : r.outputs) b.u8(o.reverse);
    b.mark("colour order");
    for (const auto& o : r.outputs) b.u8(o.rgbOrder);
    b.mark("grouping");
    for (const auto& o : r.outputs) b.u16(o.grouping);
    b.mark("brightness");
    for (const auto& o : r.outputs) b.u8(o.brightness);
    b.mark("DMX outputs").u8(static_cast<uint8_t>(r.dmx.size()));
    // When present, the capability byte sits between the DMX count and the DMX columns.
    if (version >= 7) b.mark("DMX capability").u8(r.dmxCapability);
    b.mark("DMX on");
    for (const auto& d : r.dmx) b.u8(d.on);
    b.mark("DMX universe");
    for (const auto& d : r.dmx) b.u16(d.universe);
    b.mark("drivers").u8(static_cast<uint8_t>(r.drivers.size()));
    b.mark("driver name length").u8(r.driverNameLength);
    b.mark("driver types");
    for (const auto& d : r.drivers) b.u8(d.type);
    b.mark("driver speeds");
    for (const auto& d : r.drivers) b.u8(d.speed);
    b.mark("driver output modes");
    for (const auto& d : r.drivers) b.u8(d.expandable);
    b.mark("driver names");
    // Each name is padded or cut to the announced width, whatever its own length.
    for (const auto& d : r.drivers) b.text(d.name, r.driverNameLength);
    b.mark("driver chip").u8(r.driverChip);
    b.mark("LED type").u8(r.ledType);
    b.mark("protocol speed").u8(r.protocolSpeed);
    b.mark("condensed mode").u8(r.condensedMode);
    // The three colour gammas are always written; the white one follows only from version 6.
    b.mark("gamma").u8(r.gamma[0]).u8(r.gamma[1]).u8(r.gamma[2]);
    if (version >= 6) b.mark("gamma white").u8(r.gamma[3]);
    b.mark("nickname").text(r.nickname, 40);
    b.mark("temperature").u16(r.temperature);
    b.mark("fan temperature").u8(r.fanTemp);
    b.mark("banks").u8(static_cast<uint8_t>(r.voltages.size()));
    b.mark("voltages");
    for (uint16_t v : r.voltages) b.u16(v);
    b.mark("test mode").u8(r.testMode);
    if (version >= 6) b.mark("test colour").raw(r.testColour);
    // Only version 8 and above end with the test output and the 16-bit test pixel.
    if (version >= 8) {
        b.mark("test output").u8(r.testOutput);
        b.mark("test pixel").u16(r.testPixel);
    }
    return b;
}

// A controller in its bootloader: identity, then the nickname alone.
inline Bytes bootloaderReply(CurrentReply r, uint8_t version) {
    // r is taken by value, so the firmware change stays local. From version 6 this 14-character
    // text goes out with a length byte of 14.
    r.firmware = "Bootloader 1.3";
    Bytes b;
    writeIdentity(b, r, version);
    // Nothing follows the nickname in a bootloader reply.
    b.mark("nickname").text(r.nickname, 40);
    return b;
}

// A legacy controller's poll reply: one fixed layout, 16 entries per output group.
struct LegacyReply {
    uint8_t version = 4;
    std::string modelText = "Glintra 16";  // written into 20 bytes, zero-padded
    Quad currentIp{10, 0, 0, 7};
    uint8_t dhcp = 1;
    std::string nickname = "Back truss";
    std::string firmware = "V1.9.3";
    Six mac{0x00, 0x1e, 0xc0, 0x11, 0x22, 0x33};
    uint16_t temperature = 0xFFFE;
    uint8_t protocol = 2, dmxMix = 7, mixMode = 9;
    Quad staticIp{10, 0, 0, 8};
    Quad staticMask{255, 0, 0, 0};
    uint16_t dmxStart = 0x0A0B, startUniverse = 0x0102, startChannel = 0x0203;
    uint8_t driverChip = 4;
    std::array<uint8_t, 3> gamma{10, 22, 30};
    uint16_t voltage1 = 0x00F0, voltage2 = 0x0078;
    std::array<uint8_t, 3> rgbOrder{2, 0, 1};
    std::array<uint8_t, 4> dmxOn{1, 0, 1, 0};
    std::array<uint16_t, 4> dmxUniverse{0x0101, 0x0202, 0x0303, 0x0404};
    uint8_t hwRev = 3, protocolSpeed = 1;
    uint8_t holdLastFrame = 1, fanTemp = 0xFF;
    Quad currentMask{255, 255, 0, 0};
    uint8_t condensedMode = 2;
    std::array<uint8_t, 3> minProgramVersion{2, 1, 0};
    uint8_t testMode = 3;
    uint8_t ledType = 1;                            // from 384 bytes on
    uint16_t voltage3 = 0x0102, voltage4 = 0x0000;  // from 388 bytes on
};

// `length` 383 stops after the test mode, 384 adds the LED type, 388 the last two banks.
inline Bytes legacyReply(const LegacyReply& r, std::size_t length = 383) {
    // The fields end at exactly 383 bytes with the test mode, 384 with the LED type and 388 with
    // the two extra banks. For these lengths the final fill therefore adds nothing.
    Bytes b;
    b.header(0x0002, r.version);
    b.mark("model text").text(r.modelText, 20);
    b.mark("current IP").raw(r.currentIp);
    b.mark("DHCP").u8(r.dhcp);
    b.mark("unused").u8(0xEE);
    b.mark("nickname").text(r.nickname, 40);
    b.mark("firmware").text(r.firmware, 20);
    b.mark("MAC").raw(r.mac);
    b.mark("temperature").u16(r.temperature);
    b.mark("pixels per output");
    // The per-output columns come from sampleOutput rather than the record, so they always match
    // the first 16 outputs of sampleCurrentReply.
    for (std::size_t i = 0; i < 16; ++i) b.u16(sampleOutput(i).nodes);
    b.mark("protocol").u8(r.protocol);
    b.mark("DMX mix").u8(r.dmxMix);
    b.mark("mix mode").u8(r.mixMode);
    b.mark("static IP").raw(r.staticIp);
    b.mark("static mask").raw(r.staticMask);
    b.mark("DMX start").u16(r.dmxStart);
    b.mark("start universe").u16(r.startUniverse);
    b.mark("start channel").u16(r.startChannel);
    b.mark("pixel IC").u8(r.driverChip);
    b.mark("gamma").raw(r.gamma);
    b.mark("voltage 1").u16(r.voltage1);
    b.mark("voltage 2").u16(r.voltage2);
    b.mark("universe per output");
    for (std::size_t i = 0; i < 16; ++i) b.u16(sampleOutput(i).universe);
    b.mark("channel per output");
    for (std::size_t i = 0; i < 16; ++i) b.u16(sampleOutput(i).channel);
    b.mark("null pixels");
    for (std::size_t i = 0; i < 16; ++i) b.u8(sampleOutput(i).nulls);
    b.mark("zig-zag");
    for (std::size_t i = 0; i < 16; ++i) b.u16(sampleOutput(i).zigZag);
    b.mark("reverse");
    for (std::size_t i = 0; i < 16; ++i) b.u8(sampleOutput(i).reverse);
    // These three colour-order bytes come from the record; the per-output colour order comes later
    // from sampleOutput.
    b.mark("colour order").raw(r.rgbOrder);
    b.mark("DMX on").raw(r.dmxOn);
    b.mark("DMX universe");
    for (uint16_t u : r.dmxUniverse) b.u16(u);
    b.mark("hardware revision").u8(r.hwRev);
    b.mark("protocol speed").u8(r.protocolSpeed);
    b.mark("colour order per output");
    for (std::size_t i = 0; i < 16; ++i) b.u8(sampleOutput(i).rgbOrder);
    b.mark("grouping");
    for (std::size_t i = 0; i < 16; ++i) b.u16(sampleOutput(i).grouping);
    b.mark("brightness");
    for (std::size_t i = 0; i < 16; ++i) b.u8(sampleOutput(i).brightness);
    b.mark("hold last frame").u8(r.holdLastFrame);
    b.mark("fan temperature").u8(r.fanTemp);
    b.mark("current mask").raw(r.currentMask);
    b.mark("condensed mode").u8(r.condensedMode);
    b.mark("program version").raw(r.minProgramVersion);
    b.mark("test mode").u8(r.testMode);
    if (length >= 384) b.mark("LED type").u8(r.ledType);
    if (length >= 388) {
        b.mark("voltage 3").u16(r.voltage3);
        b.mark("voltage 4").u16(r.voltage4);
    }
    // Pads with zeros up to length. If more bytes were already written, min makes the count zero
    // and nothing is cut.
    b.fill(length - std::min(length, b.size()), 0);
    return b;
}

// A test announce: the sender's address and the test it runs. Versions 5 and up put six
// bytes (the sender's MAC) before the fields.
struct TestAnnounceFields {
    Quad sender{192, 168, 0, 50};
    uint8_t mode = 7;
    std::array<uint8_t, 4> colour{0x11, 0x22, 0x33, 0x44};
    uint8_t output = 5;
    uint16_t pixel = 0x0203;
};

// Version 4 gives 20 bytes: header, sender, mode and three colours. Version 8 adds the MAC, white,
// output and pixel for 30.
inline Bytes testAnnounce(const TestAnnounceFields& f, uint8_t version) {
    Bytes b;
    b.header(0x0009, version);
    // The MAC bytes are fixed here and do not come from the fields.
    if (version >= 5) b.mark("MAC").raw({0xde, 0xad, 0xbe, 0xef, 0x00, 0x01});
    b.mark("sender").raw(f.sender);
    b.mark("mode").u8(f.mode);
    b.mark("colour").u8(f.colour[0]).u8(f.colour[1]).u8(f.colour[2]);
    if (version >= 6) b.mark("white").u8(f.colour[3]);
    if (version >= 8) b.mark("output").u8(f.output).mark("pixel").u16(f.pixel);
    return b;
}

// A diagnostic message. `nameLength` and `textLength` are what the message announces; the
// name and text written are as long as given.
struct DiagnosticFields {
    Six mac{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    Quad sender{192, 168, 0, 50};
    std::string modelName = "Glintra 16";
    // This is the announced length only. The model name written keeps its own length.
    std::size_t nameLength = 10;
    std::string nickname = "Stage left";
    std::string firmware = "V2.4.17";
    uint8_t severity = 1;
    std::string text = "Output 3 over current";
    std::size_t textLength = 21;
};

// A diagnostic whose announced lengths run past the longest model name and text.
inline DiagnosticFields overlongDiagnostic() {
    DiagnosticFields f;
    // 200 fits the one-byte name length and 0xFFFF fills the 16-bit text length. The strings
    // actually written are 31 and 368 bytes.
    f.nameLength = 200;
    f.modelName = std::string(31, 'M');
    f.textLength = 0xFFFF;
    f.text = std::string(368, 'x');
    return f;
}

inline Bytes diagnostic(const DiagnosticFields& f) {
    Bytes b;
    // Diagnostics are always built with version 8.
    b.header(0x000A, 8);
    b.mark("MAC").raw(f.mac);
    b.mark("sender").raw(f.sender);
    // Only the low byte of nameLength and the low 16 bits of textLength are sent.
    b.mark("name length").u8(static_cast<uint8_t>(f.nameLength));
    // Written at the string's own length, not the announced one, so a test can make the two
    // disagree.
    b.mark("model name").text(f.modelName, f.modelName.size());
    b.mark("nickname").text(f.nickname, 40);
    b.mark("firmware").text(f.firmware, 20);
    b.mark("severity").u8(f.severity);
    b.mark("text length").u16(static_cast<uint16_t>(f.textLength));
    // Like the model name, the text goes out at its own length whatever textLength says.
    b.mark("text").text(f.text, f.text.size());
    return b;
}

}  // namespace glintra::golden
