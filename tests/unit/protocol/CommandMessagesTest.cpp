/*
 * Tests each command encoder against byte layouts built on a common 12-byte header: eight magic
 * bytes, a zero, a big-endian opcode and the version byte. The version byte comes from the record,
 * and the encoders that take a record return nullopt for versions they do not handle. Tests are
 * table-driven, with a shared controller record whose fields hold distinct values so a misplaced
 * field shows.
 */
#include "protocol/CommandMessages.h"

#include <gtest/gtest.h>

#include <vector>

#include "GoldenBytes.h"

namespace glintra {
namespace {

using Bytes = std::vector<uint8_t>;

// The same MAC as the controller record, used where a message addresses one unit.
constexpr uint8_t kMac[] = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};

TGlintraCtrl controller(uint8_t version) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = version;
    c.MAC = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    // CurrentIP differs from StaticIP, so a message that sends the current address instead of the
    // static one fails.
    c.CurrentIP = {10, 0, 0, 7};
    c.DHCP = 0;
    c.StaticIP = {192, 168, 0, 50};
    c.SM = {255, 255, 255, 0};
    c.TestModeCols = {10, 20, 30, 40};
    c.TestOutputNum = 3;
    c.TestSinglePixelNum = 300;  // 0x012C
    return c;
}

golden::Bytes header(uint16_t opcode, uint8_t version) {
    golden::Bytes b;
    b.header(opcode, version);
    return b;
}

TEST(PollRequest, TwelveBytes) {
    EXPECT_EQ(encodePollRequest(), (Bytes{'V', 'o', 'r', 'n', 'e', 't', 'i', 'x',  // magic
                                          0x00,                                    // terminator
                                          0x00, 0x01,                              // opcode
                                          8}));  // highest version known
}

TEST(NetworkSettings, Version6Example) {
    // 12 header bytes, 6 MAC, 1 DHCP flag, 4 address and 4 mask bytes make 27.
    const Bytes want = header(0x0007, 6)
                           .raw(kMac)                // 12: target MAC
                           .u8(0)                    // 18: static addressing
                           .raw({192, 168, 0, 50})   // 19: static address
                           .raw({255, 255, 255, 0})  // 23: mask
                           .data();
    ASSERT_EQ(want.size(), kNetworkSettingsLength);
    EXPECT_EQ(encodeNetworkSettings(controller(6)), want);
}

TEST(NetworkSettings, VersionByteIsTheRecordsOwn) {
    const auto legacy = encodeNetworkSettings(controller(0));
    ASSERT_TRUE(legacy.has_value());
    // Offset 11 is the version byte, copied from the record even for version 0.
    EXPECT_EQ((*legacy)[11], 0);
    EXPECT_EQ(encodeNetworkSettings(controller(9)), std::nullopt);
}

// Fields follow each other without gaps: MAC from version 5, white from 6 (except in the
// single-pixel test, whose colour is always four 0xFF bytes), output and pixel from 8.
TEST(TestSet, LayoutPerVersionAndMode) {
    // Versions up to 4 send mode plus three colour bytes (16 bytes), 5 adds the MAC (22), 6 adds
    // white (23), and 8 adds the output byte and a two-byte pixel (26).
    const struct {
        const char* what;
        uint8_t version;
        int mode;
        uint8_t output;
        Bytes want;
    } cases[] = {
        {"legacy red", 0, 2, 3, header(0x0008, 0).raw({2, 10, 20, 30}).data()},
        {"version 4 live", 4, 0, 3, header(0x0008, 4).raw({0, 10, 20, 30}).data()},
        {"version 5 set colour", 5, 6, 3, header(0x0008, 5).raw(kMac).raw({6, 10, 20, 30}).data()},
        {"version 6 set colour", 6, 6, 3,
         header(0x0008, 6).raw(kMac).raw({6, 10, 20, 30, 40}).data()},
        {"version 7 cycle", 7, 1, 3, header(0x0008, 7).raw(kMac).raw({1, 10, 20, 30, 40}).data()},
        {"version 8 set colour on output 3", 8, 6, 3,
         header(0x0008, 8)
             .raw(kMac)
             .raw({6, 10, 20, 30, 40})  // mode, colour
             .u8(3)                     // output
             .raw({0x01, 0x00})         // high byte of pixel 300, then zero
             .data()},
        {"version 8 single pixel 300 on output 2", 8, 8, 2,
         header(0x0008, 8)
             .raw(kMac)
             .u8(8)                          // 18: mode
             .raw({0xFF, 0xFF, 0xFF, 0xFF})  // 19: fixed colour
             .u8(2)                          // 23: output
             .raw({1, 44})                   // 24: pixel 300
             .data()},
        {"version 5 single pixel", 5, 8, 3,
         header(0x0008, 5).raw(kMac).raw({8, 0xFF, 0xFF, 0xFF, 0xFF}).data()},
    };
    for (const auto& c : cases) {
        auto record = controller(c.version);
        // The output is set per case so the two version 8 cases can send different outputs.
        record.TestOutputNum = c.output;
        EXPECT_EQ(encodeTestSet(record, c.mode), c.want) << c.what;
    }
}

TEST(TestSet, LengthsPerVersion) {
    const struct {
        uint8_t version;
        std::size_t length;
    } cases[] = {{0, 16}, {4, 16}, {5, 22}, {6, 23}, {7, 23}, {8, 26}};
    for (const auto& c : cases) {
        const auto bytes = encodeTestSet(controller(c.version), 3);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->size(), c.length) << int(c.version);
    }
    EXPECT_EQ(encodeTestSet(controller(9), 3), std::nullopt);
}

TEST(Identify, OnlyVersion8) {
    // The third argument is written as the last byte, after the MAC.
    EXPECT_EQ(encodeIdentify(controller(8), true, 0), header(0x000A, 8).raw(kMac).u8(0).data());
    EXPECT_EQ(encodeIdentify(controller(8), true, 30), header(0x000A, 8).raw(kMac).u8(30).data());
    // When the flag is false, six zero bytes take the place of the target MAC.
    EXPECT_EQ(encodeIdentify(controller(8), false, 0), header(0x000A, 8).fill(6, 0).u8(0).data());
    for (uint8_t version : {0, 5, 7, 9}) {
        EXPECT_EQ(encodeIdentify(controller(version), true, 0), std::nullopt) << int(version);
        EXPECT_EQ(encodeIdentify(controller(version), false, 0), std::nullopt) << int(version);
    }
}

TEST(Bootloader, CurrentAndLegacyLayouts) {
    EXPECT_EQ(encodeBootloader(controller(8)), header(0x0006, 8).raw(kMac).data());
    EXPECT_EQ(encodeBootloader(controller(5)), header(0x0006, 5).raw(kMac).data());
    EXPECT_EQ(encodeBootloader(controller(9)), std::nullopt);
    // The legacy bootloader message is only the header, with version byte 2 and no MAC.
    EXPECT_EQ(encodeBootloaderLegacy(), header(0x0006, 2).data());
}

}  // namespace
}  // namespace glintra
