/*
 * Tests the decoders for test-mode announces and diagnostic messages, and the rule that stores an
 * announce into a controller record. Each datagram comes from a golden builder that records named
 * offsets, so a test checks the length and the field positions before it decodes the bytes.
 * Version decides which optional fields a test announce carries, and the apply test checks that
 * fields a version leaves out never reach the record. The last test checks that an identify
 * command, which uses the same opcode as a diagnostic message, is not decoded as one.
 */
#include "protocol/Announcements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenDatagrams.h"
#include "RecordExpect.h"
#include "protocol/CommandMessages.h"

namespace glintra {
namespace {

using golden::units;

// Versions up to 4 put the fields right after the header, later ones after six more bytes;
// white comes from version 6, the output and pixel from version 8.
TEST(TestAnnounce, FieldsPerVersion) {
    const golden::TestAnnounceFields f;
    // Each case gives the total length and the sender's offset for one version; an empty optional
    // means the decoder must leave that field unset. Lengths grow 20, 26 (six more bytes), 27
    // (white), 30 (output byte plus two pixel bytes).
    const struct {
        uint8_t version;
        std::size_t length, senderAt;
        std::optional<uint8_t> white, output;
        std::optional<uint16_t> pixel;
    } cases[] = {
        {0, 20, 12, {}, {}, {}},   {4, 20, 12, {}, {}, {}},   {5, 26, 18, {}, {}, {}},
        {6, 27, 18, 0x44, {}, {}}, {7, 27, 18, 0x44, {}, {}}, {8, 30, 18, 0x44, 5, 0x0203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << int(c.version));
        const auto datagram = golden::testAnnounce(f, c.version);
        ASSERT_EQ(datagram.size(), c.length);
        ASSERT_EQ(datagram.offsetOf("sender"), c.senderAt);
        const auto a = decodeTestAnnounce(datagram.data());
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->sender, (Ipv4{192, 168, 0, 50}));
        EXPECT_EQ(a->testMode, 7);
        EXPECT_EQ(a->rgb, (std::array<uint8_t, 3>{0x11, 0x22, 0x33}));
        // Comparing optionals also checks presence, so a decoder that fills white for version 5
        // fails here.
        EXPECT_EQ(a->white, c.white);
        EXPECT_EQ(a->outputNum, c.output);
        EXPECT_EQ(a->singlePixelNum, c.pixel);
    }
}

TEST(TestAnnounce, OtherOpcodesAreNotAnnounces) {
    auto bytes = golden::testAnnounce({}, 8).data();
    // Byte 10 is the low byte of the big-endian opcode after the magic and its terminator; 0x0A
    // gives opcode 0x000A, the one encodeIdentify writes.
    bytes[10] = 0x0A;
    EXPECT_EQ(decodeTestAnnounce(bytes), std::nullopt);
}

// Only the fields the announce carries are stored; the result tells whether any differed.
TEST(TestAnnounce, ApplyReportsChanges) {
    // The stored values equal the default announce fields, so the "repeat" case must report no
    // change.
    TGlintraCtrl stored;
    stored.TestMode = 7;
    stored.TestModeCols = {0x11, 0x22, 0x33, 0x44};
    stored.TestOutputNum = 5;
    stored.TestSinglePixelNum = 0x0203;

    // The decode is dereferenced without a check, so every announce built here must decode.
    const auto announce = [](golden::TestAnnounceFields f, uint8_t version) {
        return *decodeTestAnnounce(golden::testAnnounce(f, version).data());
    };
    // Each variant differs from the default in exactly one field, which isolates the change
    // detection per field.
    golden::TestAnnounceFields same;
    auto otherMode = same;
    otherMode.mode = 2;
    auto otherBlue = same;
    otherBlue.colour[2] = 0;
    auto otherWhite = same;
    otherWhite.colour[3] = 0;
    auto otherOutput = same;
    otherOutput.output = 1;
    auto otherPixel = same;
    otherPixel.pixel = 0x0204;

    // The expected values describe the record after applying, and changed is the expected return
    // value.
    const struct {
        const char* what;
        TestAnnounce announce;
        bool changed;
        uint8_t mode;
        std::array<uint8_t, 4> colour;
        uint8_t output;
        uint16_t pixel;
    } cases[] = {
        {"repeat", announce(same, 8), false, 7, {0x11, 0x22, 0x33, 0x44}, 5, 0x0203},
        {"mode", announce(otherMode, 8), true, 2, {0x11, 0x22, 0x33, 0x44}, 5, 0x0203},
        {"blue", announce(otherBlue, 8), true, 7, {0x11, 0x22, 0, 0x44}, 5, 0x0203},
        {"white", announce(otherWhite, 8), true, 7, {0x11, 0x22, 0x33, 0}, 5, 0x0203},
        {"output", announce(otherOutput, 8), true, 7, {0x11, 0x22, 0x33, 0x44}, 1, 0x0203},
        {"pixel", announce(otherPixel, 8), true, 7, {0x11, 0x22, 0x33, 0x44}, 5, 0x0204},
        {"white not carried by version 5",
         announce(otherWhite, 5),
         false,
         7,
         {0x11, 0x22, 0x33, 0x44},
         5,
         0x0203},
        {"pixel not carried by version 6",
         announce(otherPixel, 6),
         false,
         7,
         {0x11, 0x22, 0x33, 0x44},
         5,
         0x0203},
    };
    // The version 5 and 6 cases differ in a field their version does not carry, so both the record
    // and the result must stay as if nothing arrived.
    for (const auto& c : cases) {
        // A fresh copy per case keeps one case's writes out of the next.
        auto record = stored;
        EXPECT_EQ(applyTestAnnounce(record, c.announce), c.changed) << c.what;
        EXPECT_EQ(record.TestMode, c.mode) << c.what;
        EXPECT_EQ(record.TestModeCols, c.colour) << c.what;
        EXPECT_EQ(record.TestOutputNum, c.output) << c.what;
        EXPECT_EQ(record.TestSinglePixelNum, c.pixel) << c.what;
    }
}

TEST(DiagnosticMessage, DecodesEveryField) {
    const golden::DiagnosticFields f;
    const auto datagram = golden::diagnostic(f);
    // 86 fixed bytes plus the 10-character model name and the 21-character message.
    ASSERT_EQ(datagram.size(), 86u + 10 + 21);
    // 23 bytes come before the model name, so the 10-byte name puts the nickname at 33.
    EXPECT_EQ(datagram.offsetOf("nickname"), 33u);
    const auto m = decodeDiagnosticMessage(datagram.data());
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->mac, (MacAddress{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}));
    EXPECT_EQ(m->sender, (Ipv4{192, 168, 0, 50}));
    EXPECT_EQ(m->modelName, units("Glintra 16"));
    // The nickname is 40 units and the firmware 20, both padded with zero units.
    EXPECT_EQ(m->nickname, units(std::string("Stage left") + std::string(30, '\0')));
    EXPECT_EQ(m->firmware, units(std::string("V2.4.17") + std::string(13, '\0')));
    EXPECT_EQ(m->severity, 1);
    EXPECT_EQ(m->message, units("Output 3 over current"));
}

// A model name announced as 40 characters is cut to 31 and the nickname starts right after
// them, at byte 54; a text announced as 1000 characters is cut to 368.
TEST(DiagnosticMessage, OverLongNameAndTextAreCut) {
    golden::DiagnosticFields f;
    f.nameLength = 40;
    f.modelName = std::string(31, 'M');
    f.nickname = "Nick";
    f.textLength = 1000;
    f.text = std::string(368, 'x');
    auto datagram = golden::diagnostic(f);
    // 23 bytes before the name plus the 31 bytes kept gives 54.
    ASSERT_EQ(datagram.offsetOf("nickname"), 54u);
    ASSERT_EQ(datagram.size(), 86u + 31 + 368);
    // These 14 bytes sit after the 368-byte text, so the message must stop at the cut.
    datagram.text("beyond the cut", 14);

    const auto m = decodeDiagnosticMessage(datagram.data());
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->modelName, units(std::string(31, 'M')));
    EXPECT_EQ(m->nickname, units(std::string("Nick") + std::string(36, '\0')));
    EXPECT_EQ(m->message, units(std::string(368, 'x')));
}

TEST(DiagnosticMessage, SeverityPictures) {
    const struct {
        uint8_t raw;
        Severity severity;
    } cases[] = {
        {0, Severity::Error}, {1, Severity::Warning}, {2, Severity::Info}, {255, Severity::Info}};
    // 0 is Error and 1 is Warning, while 2 and 255 both map to Info.
    for (const auto& c : cases) EXPECT_EQ(severityOf(c.raw), c.severity) << int(c.raw);
}

TEST(DiagnosticMessage, MacText) {
    // Each byte prints as two lowercase hex digits joined by hyphens, so 0xAB prints as "ab".
    EXPECT_EQ(macText({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f}), "0a-1b-2c-3d-4e-5f");
    EXPECT_EQ(macText({0x00, 0xff, 0xAB, 0x01, 0x10, 0x99}), "00-ff-ab-01-10-99");
}

// The endpoint hears its own identify broadcast, which shares the opcode.
TEST(DiagnosticMessage, EchoedIdentifyIsDropped) {
    TGlintraCtrl c;
    // Version 8 is set because encodeIdentify returns nothing for any other version.
    c.QuorvaneProtVer = 8;
    const auto identify = encodeIdentify(c, true, 0);
    ASSERT_TRUE(identify.has_value());
    EXPECT_EQ(decodeDiagnosticMessage(*identify), std::nullopt);
}

}  // namespace
}  // namespace glintra
