// A frame's small picture drawn over a larger run: ends kept, the middle stretched in pieces
// no longer than asked, every pixel of the run covered once.
#include <gtest/gtest.h>

#include "app/startup/geometry/StretchPieces.h"

namespace glintra::geometry {
namespace {

using Pieces = std::vector<StretchPiece>;

struct Case {
    const char* what;
    int smallLength, head, tail, targetLength, longestPiece;
    Pieces expected;
};

TEST(StretchPieces, EndsAsTheyAreMiddleStretchedInPieces) {
    const Case cases[] = {
        {"as long as the picture", 24, 8, 8, 24, 47, {{0, 8, 0, 8}, {8, 1, 8, 8}, {16, 8, 16, 8}}},
        {"one piece", 24, 8, 8, 60, 47, {{0, 8, 0, 8}, {8, 1, 8, 44}, {16, 8, 52, 8}}},
        {"exactly two pieces", 24, 8, 8, 110, 47,
         {{0, 8, 0, 8}, {8, 1, 8, 47}, {8, 1, 55, 47}, {16, 8, 102, 8}}},
        {"a short last piece", 24, 8, 8, 111, 47,
         {{0, 8, 0, 8}, {8, 1, 8, 47}, {8, 1, 55, 47}, {8, 1, 102, 1}, {16, 8, 103, 8}}},
        {"no pieces asked for", 24, 8, 8, 500, 100000,
         {{0, 8, 0, 8}, {8, 1, 8, 484}, {16, 8, 492, 8}}},
        {"no head", 10, 0, 2, 12, 47, {{0, 1, 0, 10}, {8, 2, 10, 2}}},
        {"no ends", 1, 0, 0, 3, 2, {{0, 1, 0, 2}, {0, 1, 2, 1}}},
        {"run shorter than the picture", 24, 8, 8, 23, 47, {}},
        {"nothing between the ends", 16, 8, 8, 100, 47, {}},
        {"an end longer than a piece", 24, 8, 8, 100, 7, {}},
        {"no piece length", 24, 8, 8, 100, 0, {}},
        {"negative end", 24, -1, 8, 100, 47, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stretchPieces(c.smallLength, c.head, c.tail, c.targetLength, c.longestPiece),
                  c.expected)
            << c.what;
    }
}

TEST(StretchPieces, CoverTheRunOnceAndReadOnlyThePicture) {
    for (int target = 24; target <= 400; ++target) {
        int next = 0;
        for (const StretchPiece& piece : stretchPieces(24, 8, 8, target, 47)) {
            EXPECT_EQ(piece.targetStart, next) << target;
            EXPECT_LE(piece.targetLength, 47) << target;
            EXPECT_GE(piece.sourceStart, 0) << target;
            EXPECT_LE(piece.sourceStart + piece.sourceLength, 24) << target;
            // Only the middle is stretched, from a single pixel.
            if (piece.sourceLength != piece.targetLength) {
                EXPECT_EQ(piece.sourceLength, 1);
            }
            next = piece.targetStart + piece.targetLength;
        }
        EXPECT_EQ(next, target);
    }
}

}  // namespace
}  // namespace glintra::geometry
