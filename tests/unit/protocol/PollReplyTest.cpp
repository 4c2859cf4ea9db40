/*
 * Checks decodePollReply and pollReplyAddress against current-format poll replies that
 * golden::currentReply and golden::bootloaderReply build from a CurrentReply description.
 * fullRecord turns a description into the record a complete reply should decode to; tests adjust
 * that record for what a given header version or reply lacks, then compare with
 * golden::expectSameRecord. A complete version 8 reply has 113 + L + F + 14N + 3D + 3K + KM + 2B
 * bytes, and each group sits directly after the one before it.
 */
#include "protocol/PollReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenDatagrams.h"
#include "RecordExpect.h"

namespace glintra {
namespace {

using golden::CurrentReply;
using golden::units;

// The record a complete reply of version 8 or more makes of `r`. Every group of `r` must fit
// the record (`at` throws otherwise).
TGlintraCtrl fullRecord(const CurrentReply& r) {
    // Fields not set below keep their defaults, and the tests expect the decoder to leave them
    // that way.
    TGlintraCtrl c;
    // Taken from the controller version byte. A version 5 reply has no such byte, and the test
    // puts 5 here instead.
    c.QuorvaneProtVer = r.controllerVersion;
    c.MAC = r.mac;
    c.ModelName = units(r.modelName);
    c.HwRev = r.hwRev;
    c.MinHelmsaryVer = r.minProgramVersion;
    c.Firmware = units(r.firmware);
    c.Brand = r.brand;
    c.CurrentIP = r.currentIp;
    c.CurrentSM = r.currentMask;
    c.DHCP = r.dhcp;
    c.StaticIP = r.staticIp;
    c.SM = r.staticMask;
    c.Protocol = r.protocol;
    c.HoldLastFrame = r.holdLastFrame;
    c.SimpleConfig = r.simpleConfig;
    c.MaxPixels = r.maxPixels;
    c.NumStrings = static_cast<uint8_t>(r.outputs.size());
    // at() makes a group longer than the record's arrays throw rather than write past them;
    // CountsAboveCapacityKeepWhatFits trims the description first.
    for (std::size_t i = 0; i < r.outputs.size(); ++i) {
        const auto& o = r.outputs[i];
        c.NumNodes.at(i) = o.nodes;
        c.AdvUniv.at(i) = o.universe;
        c.AdvChan.at(i) = o.channel;
        c.AdvNull.at(i) = o.nulls;
        c.AdvZig.at(i) = o.zigZag;
        c.AdvReverse.at(i) = o.reverse;
        c.AdvRgbOrder.at(i) = o.rgbOrder;
        c.Grouping.at(i) = o.grouping;
        c.Brightness.at(i) = o.brightness;
    }
    c.DMXOutputs = static_cast<uint8_t>(r.dmx.size());
    // Bit 0 means Art-Net and bit 1 means sACN; all other bits are ignored, so 0xFC gives neither.
    c.DmxArtNetCapable = (r.dmxCapability & 0x01) != 0;
    c.DmxSacnCapable = (r.dmxCapability & 0x02) != 0;
    for (std::size_t j = 0; j < r.dmx.size(); ++j) {
        c.DmxOutOn.at(j) = r.dmx[j].on;
        c.DmxOutUniv.at(j) = r.dmx[j].universe;
    }
    c.NumDrivers = static_cast<uint8_t>(r.drivers.size());
    // Names are cut or zero-padded to driverNameLength, as the reply stores them: "WS2811" at
    // length 12 gives 6 letters and 6 zero units.
    c.DriverNameLength = r.driverNameLength;
    for (const auto& d : r.drivers) {
        c.DriverType.push_back(d.type);
        c.DriverSpeed.push_back(d.speed);
        c.DriverExpandable.push_back(d.expandable);
        std::string name = d.name;
        name.resize(r.driverNameLength, '\0');
        c.DriverNames.push_back(units(name));
    }
    c.DriverChip = r.driverChip;
    c.LedType = r.ledType;
    c.ProtocolSpeed = r.protocolSpeed;
    c.CondensedMode = r.condensedMode;
    c.Gamma = r.gamma;
    c.Nickname = golden::nicknameUnits(r.nickname);
    c.Temperature = r.temperature;
    c.FanTemp = r.fanTemp;
    // Bank voltages beyond the count keep their default values.
    c.NumBanks = static_cast<uint8_t>(r.voltages.size());
    for (std::size_t b = 0; b < r.voltages.size(); ++b) c.Voltage.at(b) = r.voltages[b];
    c.TestMode = r.testMode;
    c.TestModeCols = r.testColour;
    c.TestOutputNum = r.testOutput;
    c.TestSinglePixelNum = r.testPixel;
    return c;
}

// The worked example: L = 10, F = 7, N = 16, D = 2, K = 3, M = 12, B = 2 gives 409 bytes.
TEST(PollReply, Version8WorkedExample) {
    // Offsets follow from the sizes. The 10-byte model name starts at 20, so the hardware revision
    // is at 30. Sixteen 2-byte pixel counts run from 66 to 98. Three 3-byte drivers follow the
    // count at 298, then the name length byte at 308, then three 12-byte names from 309 to 345.
    const auto r = golden::sampleCurrentReply();
    const auto reply = golden::currentReply(r, 8);
    ASSERT_EQ(reply.size(), 409u);

    const struct {
        const char* field;
        std::size_t offset;
    } layout[] = {
        {"controller version", 12},
        {"MAC", 13},
        {"model name length", 19},
        {"model name", 20},
        {"hardware revision", 30},
        {"program version", 31},
        {"firmware length", 34},
        {"firmware", 35},
        {"brand", 42},
        {"current IP", 43},
        {"current mask", 47},
        {"DHCP", 51},
        {"max pixels", 63},
        {"outputs", 65},
        {"pixels per output", 66},
        {"start universe", 98},
        {"null pixels", 162},
        {"brightness", 274},
        {"DMX outputs", 290},
        {"DMX capability", 291},
        {"DMX universe", 294},
        {"drivers", 298},
        {"driver names", 309},
        {"driver chip", 345},
        {"gamma white", 352},
        {"nickname", 353},
        {"temperature", 393},
        {"banks", 396},
        {"test mode", 401},
        {"test colour", 402},
        {"test output", 406},
        {"test pixel", 407},
    };
    for (const auto& f : layout) EXPECT_EQ(reply.offsetOf(f.field), f.offset) << f.field;

    const auto decoded = decodePollReply(reply.data());
    ASSERT_TRUE(decoded.has_value());
    golden::expectSameRecord(*decoded, fullRecord(r));
    EXPECT_EQ(decoded->DriverNames.at(0), units(std::string("WS2811\0\0\0\0\0\0", 12)));
}

// Each version before 8 lacks some fields; what follows them moves up. The header's version
// byte decides the layout, not the controller version byte that follows it.
TEST(PollReply, EarlierVersionsLackLaterFields) {
    // Version 6 drops the capability byte and the 3 test-target bytes, so it is 4 bytes shorter.
    // Version 7 has the capability byte, which moves the nickname from 352 to 353. Version 5 lacks
    // the controller byte, so its MAC is at 12. It holds firmware in a 20-byte field rather than a
    // length byte and 7 characters, and it also lacks gamma white and test colour. Together these
    // put its nickname at 362 and give 411 bytes.
    const struct {
        uint8_t headerVersion;
        uint8_t controllerVersion;  // item after the header, from version 6 on
        std::size_t length;
        std::size_t macAt, nicknameAt;
        bool capabilityByte, whiteAndTestColour, testTarget;
    } cases[] = {
        {5, 0, 411, 12, 362, false, false, false}, {6, 6, 405, 13, 352, false, true, false},
        {6, 8, 405, 13, 352, false, true, false},  {7, 7, 406, 13, 353, true, true, false},
        {8, 8, 409, 13, 353, true, true, true},    {9, 9, 409, 13, 353, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.headerVersion) << " carrying "
                                        << int(c.controllerVersion));
        auto r = golden::sampleCurrentReply();
        r.controllerVersion = c.controllerVersion;
        // The header version picks the layout even where the controller byte says otherwise, as in
        // version 6 carrying 8.
        const auto reply = golden::currentReply(r, c.headerVersion);
        ASSERT_EQ(reply.size(), c.length);
        EXPECT_EQ(reply.offsetOf("MAC"), c.macAt);
        EXPECT_EQ(reply.offsetOf("nickname"), c.nicknameAt);

        auto want = fullRecord(r);
        // Version 5 has no controller byte and a fixed 20-byte firmware field, so both decode
        // differently.
        if (c.headerVersion == 5) {
            want.QuorvaneProtVer = 5;
            want.Firmware = units(std::string("V2.4.17") + std::string(13, '\0'));
        }
        // Without the capability byte the decoder reports sACN only.
        if (!c.capabilityByte) {
            want.DmxArtNetCapable = false;
            want.DmxSacnCapable = true;
        }
        if (!c.whiteAndTestColour) {
            want.Gamma[3] = 0;
            want.TestModeCols = {};
        }
        if (!c.testTarget) {
            want.TestOutputNum = 0;
            want.TestSinglePixelNum = 0;
        }
        const auto decoded = decodePollReply(reply.data());
        ASSERT_TRUE(decoded.has_value());
        golden::expectSameRecord(*decoded, want);
    }
}

TEST(PollReply, DmxCapabilityBits) {
    const struct {
        uint8_t bits;
        bool artNet, sacn;
    } cases[] = {
        {0x00, false, false}, {0x01, true, false},  {0x02, false, true},
        {0x03, true, true},   {0xFC, false, false},
    };
    for (const auto& c : cases) {
        auto r = golden::sampleCurrentReply();
        r.dmxCapability = c.bits;
        // Version 7 is the first layout with the capability byte.
        const auto decoded = decodePollReply(golden::currentReply(r, 7).data());
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->DmxArtNetCapable, c.artNet) << int(c.bits);
        EXPECT_EQ(decoded->DmxSacnCapable, c.sacn) << int(c.bits);
    }
}

// A controller in its bootloader sends its identity and nickname only; the record holds
// nothing of a configuration.
TEST(PollReply, BootloaderReplyEndsAfterNickname) {
    // 74 counts the fixed bytes up to the end of the nickname: 12 header, 1 controller version, 6
    // MAC, 1 name length, 1 hardware revision, 3 program version, 1 firmware length, 1 brand, 4
    // address, 4 mask and 40 nickname. Version 5 drops the two single version and length bytes and
    // uses a 20-byte firmware field. "Bootloader 1.3" gives F = 14.
    const struct {
        uint8_t version;
        std::size_t length;  // 74 + L + F, version 5: 72 + L + 20
    } cases[] = {{8, 74 + 10 + 14}, {6, 74 + 10 + 14}, {5, 72 + 10 + 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version));
        const auto r = golden::sampleCurrentReply();
        const auto reply = golden::bootloaderReply(r, c.version);
        ASSERT_EQ(reply.size(), c.length);

        // Everything not set here, DHCP and all configuration fields included, must stay at its
        // default.
        TGlintraCtrl want;
        want.QuorvaneProtVer = c.version >= 6 ? r.controllerVersion : 5;
        want.MAC = r.mac;
        want.ModelName = units(r.modelName);
        want.HwRev = r.hwRev;
        want.MinHelmsaryVer = r.minProgramVersion;
        // Version 5 keeps the whole 20-byte field, so the text is followed by six zero units.
        want.Firmware = units(c.version >= 6 ? std::string("Bootloader 1.3")
                                             : std::string("Bootloader 1.3\0\0\0\0\0\0", 20));
        want.Brand = r.brand;
        want.CurrentIP = r.currentIp;
        want.CurrentSM = r.currentMask;
        want.Nickname = golden::nicknameUnits(r.nickname);

        const auto decoded = decodePollReply(reply.data());
        ASSERT_TRUE(decoded.has_value());
        golden::expectSameRecord(*decoded, want);
    }
}

// Only "Bootloader" exactly shortens the reply: in another case the full layout is expected,
// so the short reply is incomplete.
TEST(PollReply, LowerCaseBootloaderExpectsFullLayout) {
    auto reply = golden::bootloaderReply(golden::sampleCurrentReply(), 8).data();
    // With 'b' the reply is read with the full layout, which runs past its end.
    reply[35] = 'b';  // first character of the firmware text
    EXPECT_FALSE(decodePollReply(reply).has_value());
}

TEST(PollReply, EmptyGroupsAreFollowedDirectlyByTheNextField) {
    auto r = golden::sampleCurrentReply(0);
    r.dmx.clear();
    r.drivers.clear();
    r.voltages.clear();
    const auto reply = golden::currentReply(r, 8);
    // With no outputs, DMX outputs, drivers or banks, only 113 + L + F = 130 bytes remain.
    ASSERT_EQ(reply.size(), 113u + 10 + 7);
    const auto decoded = decodePollReply(reply.data());
    ASSERT_TRUE(decoded.has_value());
    golden::expectSameRecord(*decoded, fullRecord(r));
}

// Counts above the record's capacities keep the entries that fit; the rest is stepped over,
// so every field after a group, up to the test pixel at the end, is still read where the
// controller put it.
TEST(PollReply, CountsAboveCapacityKeepWhatFits) {
    const struct {
        std::size_t outputs, dmx, banks;
    } cases[] = {{33, 5, 5}, {40, 6, 6}, {255, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.outputs << " D=" << c.dmx << " B=" << c.banks);
        auto r = golden::sampleCurrentReply(c.outputs);
        r.dmx.clear();
        for (std::size_t j = 0; j < c.dmx; ++j) {
            r.dmx.push_back({static_cast<uint8_t>(j % 2), static_cast<uint16_t>(0x0500 + j)});
        }
        r.voltages.clear();
        for (std::size_t b = 0; b < c.banks; ++b) r.voltages.push_back(uint16_t(0x0600 + b));
        const auto reply = golden::currentReply(r, 8);
        // Each output adds 14 bytes, each DMX output 3 and each bank 2; the 3 drivers with 12-byte
        // names add 3 * 3 + 3 * 12.
        ASSERT_EQ(reply.size(),
                  113u + 10 + 7 + 14 * c.outputs + 3 * c.dmx + 3 * 3 + 3 * 12 + 2 * c.banks);

        // The record keeps the first kMaxOutputs, kMaxDmxOutputs and kMaxBanks entries and reports
        // those as its counts, because fullRecord sets the counts from the trimmed sizes.
        auto fits = r;
        fits.outputs.resize(kMaxOutputs);
        fits.dmx.resize(kMaxDmxOutputs);
        fits.voltages.resize(kMaxBanks);
        const auto decoded = decodePollReply(reply.data());
        ASSERT_TRUE(decoded.has_value());
        golden::expectSameRecord(*decoded, fullRecord(fits));
    }
}

TEST(PollReply, DriverTablesTakeTheLengthsGiven) {
    auto r = golden::sampleCurrentReply();
    r.drivers.clear();
    // The record's driver lists grow with the count, so all 40 drivers and their 40-byte names are
    // expected.
    for (int k = 0; k < 40; ++k) r.drivers.push_back({1, 2, 0, "IC" + std::to_string(k)});
    r.driverNameLength = 40;
    const auto decoded = decodePollReply(golden::currentReply(r, 8).data());
    ASSERT_TRUE(decoded.has_value());
    golden::expectSameRecord(*decoded, fullRecord(r));
}

TEST(PollReply, BytesAfterTheLastFieldAreIgnored) {
    const auto r = golden::sampleCurrentReply();
    auto reply = golden::currentReply(r, 8);
    // Seven bytes past the test pixel change nothing in the record.
    reply.fill(7, 0xAB);
    const auto decoded = decodePollReply(reply.data());
    ASSERT_TRUE(decoded.has_value());
    golden::expectSameRecord(*decoded, fullRecord(r));
}

TEST(PollReply, OnlyCurrentPollRepliesDecode) {
    const auto good = golden::currentReply(golden::sampleCurrentReply(), 8).data();
    auto legacyVersion = good;
    // Byte 11 is the header version; 4 would mark a legacy reply, which this decoder refuses.
    legacyVersion[11] = 4;
    auto otherOpcode = good;
    // Byte 10 belongs to the opcode and byte 0 to the magic text.
    otherOpcode[10] = 0x09;
    auto badMagic = good;
    badMagic[0] = 'v';
    EXPECT_TRUE(decodePollReply(good).has_value());
    EXPECT_FALSE(decodePollReply(legacyVersion).has_value());
    EXPECT_FALSE(decodePollReply(otherOpcode).has_value());
    EXPECT_FALSE(decodePollReply(badMagic).has_value());
}

// The address is found without decoding the rest, so a reply cut right after it still
// yields it, and one cut inside it does not.
TEST(PollReply, AddressOfAnyPollReply) {
    // The current IP sits at 43 to 46 in version 8. In version 5 it sits at 54 to 57, one byte
    // earlier for the missing controller byte and 12 later for the 20-byte firmware. The legacy
    // address is at 32 to 35. Each cut length ends either right after these bytes or one byte
    // inside them.
    const Ipv4 current{192, 168, 0, 50};
    const Ipv4 legacy{10, 0, 0, 7};
    const auto v8 = golden::currentReply(golden::sampleCurrentReply(), 8);
    const auto v5 = golden::currentReply(golden::sampleCurrentReply(), 5);
    const auto boot = golden::bootloaderReply(golden::sampleCurrentReply(), 8);
    const auto old = golden::legacyReply(golden::LegacyReply{});
    const auto cut = [](const golden::Bytes& b, std::size_t length) {
        return std::vector<uint8_t>(b.data().begin(), b.data().begin() + length);
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        std::optional<Ipv4> address;
    } cases[] = {
        {"version 8", v8.data(), current},
        {"version 5", v5.data(), current},
        {"bootloader", boot.data(), current},
        {"legacy", old.data(), legacy},
        {"version 8 ending with the address", cut(v8, 47), current},
        {"version 5 ending with the address", cut(v5, 58), current},
        {"legacy ending with the address", cut(old, 36), legacy},
        {"version 8 ending inside the address", cut(v8, 46), std::nullopt},
        {"legacy ending inside the address", cut(old, 35), std::nullopt},
        {"header only", cut(v8, 12), std::nullopt},
        {"test announce", golden::testAnnounce({}, 8).data(), std::nullopt},
    };
    // A test announce is not a poll reply and yields no address.
    for (const auto& c : cases) EXPECT_EQ(pollReplyAddress(c.bytes), c.address) << c.what;
}

}  // namespace
}  // namespace glintra
