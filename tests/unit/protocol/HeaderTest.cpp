/*
 * Checks how the 12-byte header is read: an eight-letter magic, a zero byte, a big-endian opcode
 * and a version byte. Opcode 2 routes to the legacy decoder for versions up to 4 and to the
 * current one from 5 on. Opcodes 9 and 0x0A go to their own handlers. Any other opcode, a short
 * datagram, a wrong or lower-case magic, or a non-zero terminator is dropped. The second test
 * writes a header and parses it back.
 */
#include "protocol/Header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glintra {
namespace {

// Appends rest after the magic text. The text adds no closing zero, so rest must supply the
// terminator.
std::vector<uint8_t> datagram(const std::string& start, std::vector<uint8_t> rest) {
    std::vector<uint8_t> bytes(start.begin(), start.end());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

TEST(Header, RoutesByOpcodeAndVersion) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Route route;
    } cases[] = {
        {"legacy poll reply", datagram("Vornetix", {0, 0x00, 0x02, 4}), Route::PollReplyLegacy},
        {"legacy poll reply v0", datagram("Vornetix", {0, 0x00, 0x02, 0}), Route::PollReplyLegacy},
        {"current poll reply", datagram("Vornetix", {0, 0x00, 0x02, 5}), Route::PollReplyCurrent},
        {"future poll reply", datagram("Vornetix", {0, 0x00, 0x02, 200}), Route::PollReplyCurrent},
        {"test announce", datagram("Vornetix", {0, 0x00, 0x09, 8}), Route::TestAnnounce},
        {"diagnostic", datagram("Vornetix", {0, 0x00, 0x0A, 8, 1, 2}), Route::Diagnostic},
        {"own poll request", datagram("Vornetix", {0, 0x00, 0x01, 8}), Route::Drop},
        {"unused opcode 3", datagram("Vornetix", {0, 0x00, 0x03, 8}), Route::Drop},
        {"high opcode byte", datagram("Vornetix", {0, 0x01, 0x02, 8}), Route::Drop},
        {"non-zero terminator", datagram("Vornetix", {1, 0x00, 0x02, 8}), Route::Drop},
        {"wrong magic", datagram("Vornetiy", {0, 0x00, 0x02, 8}), Route::Drop},
        {"lower-case magic", datagram("vornetix", {0, 0x00, 0x02, 8}), Route::Drop},
        {"11 bytes", datagram("Vornetix", {0, 0x00, 0x02}), Route::Drop},
        {"empty", {}, Route::Drop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routeDatagram(c.bytes), c.route) << c.what;
    }
}

TEST(Header, WriteThenParse) {
    ByteWriter out;
    writeHeader(out, 0x0102, 7);
    const auto bytes = out.take();
    // writeHeader must produce exactly the header length that routeDatagram requires; 11 bytes are
    // dropped.
    ASSERT_EQ(bytes.size(), kHeaderLength);
    const auto header = parseHeader(bytes);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->opcode, 0x0102);
    EXPECT_EQ(header->version, 7);
}

}  // namespace
}  // namespace glintra
