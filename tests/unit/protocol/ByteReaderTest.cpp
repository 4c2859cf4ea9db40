#include "protocol/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/ByteWriter.h"

namespace glintra {
namespace {

TEST(ByteReader, ReadsBigEndianInOrder) {
    const std::vector<uint8_t> data = {0x12, 0x34, 0x56, 0xAB, 0xCD};
    ByteReader in(data);
    EXPECT_EQ(in.u8(), 0x12);
    EXPECT_EQ(in.u16(), 0x3456);
    uint8_t rest[2];
    in.bytes(rest);
    EXPECT_EQ(rest[0], 0xAB);
    EXPECT_EQ(rest[1], 0xCD);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
}

// A read past the end fails without touching memory beyond the data, and the failure sticks:
// every later read yields zero, even one that would fit.
TEST(ByteReader, ShortReadFailsAndSticks) {
    const std::vector<uint8_t> data = {0x01, 0x02, 0x03};
    ByteReader in(data, 2);
    EXPECT_EQ(in.u16(), 0);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.u8(), 0);
    EXPECT_TRUE(in.view(1).empty());
    uint8_t out[2] = {9, 9};
    in.bytes(out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_FALSE(in.ok());
}

TEST(ByteReader, HugeSkipFailsWithoutWrapping) {
    const std::vector<uint8_t> data(4, 0);
    ByteReader in(data, 1);
    in.skip(SIZE_MAX);
    EXPECT_FALSE(in.ok());
    ByteReader outside(data, 10);
    EXPECT_FALSE(outside.ok());
}

TEST(ByteWriter, WritesBigEndian) {
    ByteWriter out;
    out.u8(0x01);
    out.u16(0x1234);
    out.zeros(2);
    const uint8_t tail[] = {0xFE};
    out.bytes(tail);
    EXPECT_EQ(out.take(), (std::vector<uint8_t>{0x01, 0x12, 0x34, 0, 0, 0xFE}));
}

}  // namespace
}  // namespace glintra
