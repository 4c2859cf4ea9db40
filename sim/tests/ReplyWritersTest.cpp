/*
 * Checks the poll reply, test announce and diagnostic message writers against controllers built by
 * the test support. Current replies are sized from the record's counts and version, and a version
 * 8 reply is walked field by field with ByteReader. Legacy replies are checked at fixed offsets
 * for each of three reply lengths. Announce and diagnostic messages are checked for their
 * version-dependent layouts and for the caps on their text lengths.
 */
#include "sim/ReplyWriters.h"

#include <gtest/gtest.h>

#include "protocol/ByteReader.h"
#include "sim/tests/SimTestSupport.h"

namespace glintra::sim {
namespace {

using testing::currentController;
using testing::legacyController;
using testing::text;

// The fields mirror currentController's count parameters, and length holds the expected reply
// size.
struct LengthCase {
    uint8_t version;
    int L, F, N, D, K, M, B;
    std::size_t length;
};

// Lengths that follow from the layout: 113 + L + F + 14N + 3D + 3K + KM + 2B for version 8,
// one byte less for 7 (no test output and pixel), two less again for 6 (no DMX512 capability
// byte), and version 5 without its version byte, firmware length, white gamma and test colours.
TEST(CurrentPollReply, LengthFollowsCountsAndVersion) {
    // The first row works out as 113 + 10 + 7 + 14·16 + 3·2 + 3·3 + 3·12 + 2·2 = 409; the version
    // 5 row starts from 102 and counts a 20-byte firmware field.
    const LengthCase cases[] = {
        {8, 10, 7, 16, 2, 3, 12, 2, 409},
        {7, 10, 7, 16, 2, 3, 12, 2, 406},
        {6, 10, 7, 16, 2, 3, 12, 2, 405},
        {5, 10, 20, 16, 2, 3, 12, 2, 102 + 10 + 20 + 224 + 6 + 9 + 36 + 4},
        {8, 0, 0, 0, 0, 0, 0, 0, 113},
        {8, 15, 6, 32, 4, 5, 12, 4, 113 + 15 + 6 + 448 + 12 + 15 + 60 + 8},
    };
    for (const auto& k : cases) {
        const auto reply =
            currentPollReply(currentController(k.version, k.L, k.F, k.N, k.D, k.K, k.M, k.B));
        EXPECT_EQ(reply.size(), k.length) << "version " << int(k.version) << " N " << k.N;
    }
}

TEST(CurrentPollReply, BootloaderReplyEndsWithTheNickname) {
    for (uint8_t v : {5, 6, 8}) {
        auto c = currentController(v);
        c.rec.Firmware = text("Bootloader");
        c.rec.Nickname[0] = u'N';
        const auto reply = currentPollReply(c);
        // Version 5 keeps its 20-byte firmware field even in the bootloader, while later versions
        // carry the 10 characters of "Bootloader"; in every case the nickname is the last 40
        // bytes.
        const std::size_t f = v == 5 ? 20 : 10;
        EXPECT_EQ(reply.size(), (v == 5 ? 72 : 74) + 10 + f) << int(v);
        EXPECT_EQ(reply[reply.size() - 40], 'N');
    }
}

// Walks a version-8 reply with its layout and checks that each field holds the record's value.
TEST(CurrentPollReply, Version8FieldsInLayoutOrder) {
    // Small counts (a 3-character model, 4-character firmware, 2 outputs, 1 DMX512 output, 2
    // drivers with 5-character names and 1 bank) keep the walk short.
    auto c = currentController(8, 3, 4, 2, 1, 2, 5, 1);
    auto& r = c.rec;
    r.ModelName = text("G16");
    r.Firmware = text("V3.2");
    r.HwRev = 5;
    r.MinHelmsaryVer = {2, 3, 0};
    r.Brand = 1;
    r.DHCP = 0;
    r.StaticIP = {192, 168, 0, 50};
    r.Protocol = 1;
    r.SimpleConfig = 1;
    r.MaxPixels = 1020;
    // 70000 does not fit in 16 bits, so the reply carries only its low 16 bits, 4464.
    r.NumNodes = {170, 70000};
    r.AdvUniv = {1, 2};
    r.Brightness = {100, 50};
    r.DmxOutOn = {1};
    r.DmxOutUniv = {300};
    r.DmxArtNetCapable = true;
    r.DmxSacnCapable = true;
    r.DriverNames = {text("WS2811"), text("APA102")};
    r.DriverChip = 1;
    r.Gamma = {22, 23, 24, 25};
    r.Nickname[0] = u'S';
    r.Temperature = 0xFFFE;
    r.FanTemp = 45;
    r.Voltage = {121};
    r.TestMode = 6;
    r.TestModeCols = {1, 2, 3, 4};
    r.TestOutputNum = 3;
    r.TestSinglePixelNum = 300;

    const auto reply = currentPollReply(c);
    // Reading starts at offset 11, where the header's version byte sits.
    ByteReader in(reply, 11);
    EXPECT_EQ(in.u8(), 8);  // header version
    EXPECT_EQ(in.u8(), 8);  // controller version
    in.skip(6);
    EXPECT_EQ(in.u8(), 3);
    EXPECT_EQ(in.u8(), 'G');
    in.skip(2);
    EXPECT_EQ(in.u8(), 5);
    EXPECT_EQ(in.u8(), 2);
    in.skip(2);
    EXPECT_EQ(in.u8(), 4);  // firmware length
    in.skip(4);
    EXPECT_EQ(in.u8(), 1);   // brand
    EXPECT_EQ(in.u8(), 10);  // current address
    in.skip(3 + 4);
    EXPECT_EQ(in.u8(), 0);  // DHCP
    EXPECT_EQ(in.u8(), 192);
    in.skip(3 + 4);
    EXPECT_EQ(in.u8(), 1);  // protocol
    in.skip(2);
    EXPECT_EQ(in.u16(), 1020);
    EXPECT_EQ(in.u8(), 2);  // outputs
    EXPECT_EQ(in.u16(), 170);
    EXPECT_EQ(in.u16(), 70000 & 0xFFFF);
    EXPECT_EQ(in.u16(), 1);  // start universes
    EXPECT_EQ(in.u16(), 2);
    // Skips the remaining per-output fields of the two outputs that come before brightness, 18
    // bytes in all.
    in.skip(2 * 2 + 2 + 2 * 2 + 2 + 2 + 2 * 2);
    EXPECT_EQ(in.u8(), 100);  // brightness
    EXPECT_EQ(in.u8(), 50);
    EXPECT_EQ(in.u8(), 1);     // DMX512 outputs
    EXPECT_EQ(in.u8(), 0x03);  // Art-Net and sACN
    EXPECT_EQ(in.u8(), 1);
    EXPECT_EQ(in.u16(), 300);
    EXPECT_EQ(in.u8(), 2);  // drivers
    EXPECT_EQ(in.u8(), 5);  // name length
    // Three bytes per driver come before the names.
    in.skip(2 * 3);
    EXPECT_EQ(in.u8(), 'W');
    in.skip(4);
    EXPECT_EQ(in.u8(), 'A');
    in.skip(4);             // "PA102" is cut to five characters
    EXPECT_EQ(in.u8(), 1);  // selected driver
    in.skip(3);
    EXPECT_EQ(in.u8(), 22);
    in.skip(2);
    EXPECT_EQ(in.u8(), 25);  // white gamma
    EXPECT_EQ(in.u8(), 'S');
    in.skip(39);
    EXPECT_EQ(in.u16(), 0xFFFE);
    EXPECT_EQ(in.u8(), 45);
    EXPECT_EQ(in.u8(), 1);
    EXPECT_EQ(in.u16(), 121);
    EXPECT_EQ(in.u8(), 6);
    EXPECT_EQ(in.u8(), 1);
    in.skip(3);
    EXPECT_EQ(in.u8(), 3);
    EXPECT_EQ(in.u16(), 300);
    // No overrun and nothing left over show that the whole reply followed the layout with no extra
    // bytes.
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(CurrentPollReply, Version5HasNoVersionByteAndAFixedFirmwareText) {
    auto c = currentController(5);
    c.rec.Firmware = text("V2.0.7");
    const auto reply = currentPollReply(c);
    // Offset 12 comes directly after the 12-byte header, so without a version byte the MAC's first
    // byte sits there.
    EXPECT_EQ(reply[12], 0x0a);  // the MAC starts at once
    // The MAC (6), model length (1), model name (10), hardware revision (1) and minimum version
    // (3) put the firmware at 33.
    const std::size_t firmware = 12 + 6 + 1 + 10 + 1 + 3;
    EXPECT_EQ(reply[firmware], 'V');
    // The 6-character text is zero-padded through the 20-byte field, and the brand follows at +20.
    EXPECT_EQ(reply[firmware + 6], 0);
    EXPECT_EQ(reply[firmware + 19], 0);
    EXPECT_EQ(reply[firmware + 20], c.rec.Brand);
}

TEST(LegacyPollReply, FieldsAtTheirOffsetsAndLengthByReplyLength) {
    // All three lengths share the offsets up to 382; 384 adds byte 383, the LED type, and 388 adds
    // the third and fourth voltages, with their low bytes at 385 and 387.
    for (int length : {383, 384, 388}) {
        auto c = legacyController(4, length);
        auto& r = c.rec;
        r.Nickname[0] = u'P';
        r.NumNodes[0] = 170;
        r.StaticIP = {192, 168, 1, 9};
        r.SacnUniv = 7;
        r.DriverChip = 3;
        r.Voltage = {121, 122, 123, 124};
        r.AdvUniv[0] = 300;
        r.RgbOrder = {255, 255, 255};
        r.HwRev = 5;
        r.AdvRgbOrder[15] = 9;
        r.HoldLastFrame = 1;
        r.FanTemp = 44;
        r.MinHelmsaryVer = {1, 5, 0};
        r.TestMode = 2;
        r.LedType = 1;
        const auto reply = legacyPollReply(c);
        ASSERT_EQ(reply.size(), static_cast<std::size_t>(length));
        // The model text "Glintra 16 LR" starts at 12, which puts '6' at 21, 'R' at 24 and zero
        // padding at 25; offsets 98 and 103 hold the first and last MAC bytes.
        const std::pair<std::size_t, int> fields[] = {
            {11, 4},    {12, 'G'},  {21, '6'},  {22, ' '},  {24, 'R'},  {25, 0},
            {32, 10},   {35, 21},   {38, 'P'},  {78, 'V'},  {98, 0x02}, {103, 0x21},
            {107, 170}, {141, 192}, {152, 7},   {155, 3},   {160, 121}, {162, 122},
            {163, 1},   {164, 44},  {291, 255}, {293, 255}, {306, 5},   {323, 9},
            {372, 1},   {373, 44},  {374, 255}, {377, 0},   {380, 5},   {382, 2},
        };
        for (const auto& [offset, value] : fields)
            EXPECT_EQ(reply[offset], value) << "offset " << offset << " length " << length;
        if (length >= 384) {
            EXPECT_EQ(reply[383], 1);
        }
        if (length == 388) {
            EXPECT_EQ(reply[385], 123);
            EXPECT_EQ(reply[387], 124);
        }
    }
}

TEST(TestAnnounce, LayoutByVersion) {
    struct Case {
        uint8_t version;
        std::size_t length, addressAt;
    };
    // Legacy: the 12-byte header, address, mode and three colours make 20. Version 5 inserts the
    // MAC and moves the address to 18, version 6 adds white, and version 8 adds the output and
    // pixel for 30.
    for (const auto& k : {Case{0, 20, 12}, Case{4, 20, 12}, Case{5, 26, 18}, Case{6, 27, 18},
                          Case{7, 27, 18}, Case{8, 30, 18}}) {
        auto c = k.version <= 4 ? legacyController(k.version) : currentController(k.version);
        c.rec.TestMode = 8;
        c.rec.TestModeCols = {1, 2, 3, 4};
        c.rec.TestOutputNum = 2;
        c.rec.TestSinglePixelNum = 300;
        const auto announce = testAnnounce(c);
        ASSERT_EQ(announce.size(), k.length) << int(k.version);
        // Bytes 9 and 10 hold the big-endian opcode.
        EXPECT_EQ(announce[9] << 8 | announce[10], 0x0009);
        EXPECT_EQ(announce[11], k.version);
        EXPECT_EQ(announce[k.addressAt], 10);
        EXPECT_EQ(announce[k.addressAt + 3], c.rec.CurrentIP[3]);
        // In mode 8 the announce still carries the stored colours, so +5 is the first colour, 1,
        // and +8 is white, 4.
        EXPECT_EQ(announce[k.addressAt + 4], 8);
        EXPECT_EQ(announce[k.addressAt + 5], 1);
        if (k.version >= 6) {
            EXPECT_EQ(announce[k.addressAt + 8], 4);
        }
        if (k.version >= 8) {
            EXPECT_EQ(announce[27], 2);
            EXPECT_EQ(announce[28] << 8 | announce[29], 300);
        }
    }
}

TEST(DiagnosticMessage, NameAndTextAreCutToTheirLimits) {
    struct Case {
        std::size_t nameLength, textLength;
    };
    // The cases fall below, at and above the 31-character name and 368-byte text limits, plus an
    // empty pair.
    for (const auto& k : {Case{10, 5}, Case{31, 368}, Case{40, 1000}, Case{0, 0}}) {
        auto c = currentController(8);
        c.rec.ModelName = text(std::string(k.nameLength, 'n'));
        c.rec.Nickname[0] = u'K';
        const auto message = diagnosticMessage(c, kSeverityWarning, std::string(k.textLength, 't'));
        const std::size_t name = std::min<std::size_t>(k.nameLength, 31);
        const std::size_t body = std::min<std::size_t>(k.textLength, 368);
        // The 86 fixed bytes are the header 12, MAC 6, address 4, name length 1, nickname 40,
        // firmware 20, severity 1 and text length 2.
        ASSERT_EQ(message.size(), 86 + name + body) << k.nameLength << "/" << k.textLength;
        EXPECT_EQ(message[12], 0x0a);  // MAC
        EXPECT_EQ(message[18], 10);    // address
        EXPECT_EQ(message[22], k.nameLength);
        // The nickname starts right after the cut name, and the firmware starts 40 bytes after
        // that.
        EXPECT_EQ(message[23 + name], 'K');
        EXPECT_EQ(message[23 + name + 40], 'V');  // firmware
        EXPECT_EQ(message[83 + name], kSeverityWarning);
        EXPECT_EQ(message[84 + name] << 8 | message[85 + name], k.textLength);
    }
}

TEST(DiagnosticMessage, LegacyControllerNamesItsModelText) {
    const auto message = diagnosticMessage(legacyController(), kSeverityError, "x");
    // A legacy controller reports legacyModelText, 13 characters, in place of ModelName.
    EXPECT_EQ(message[22], 13);
    EXPECT_EQ(std::string(message.begin() + 23, message.begin() + 36), "Glintra 16 LR");
}

}  // namespace
}  // namespace glintra::sim
