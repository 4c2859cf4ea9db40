/*
 * Plans how a picture with fixed ends is drawn over a longer run: head and tail copied as they
 * are, and the pixel right after the head stretched over everything between them.
 */
#include "app/startup/geometry/StretchPieces.h"

#include <algorithm>

namespace glintra::geometry {

std::vector<StretchPiece> stretchPieces(int smallLength, int head, int tail, int targetLength,
                                        int longestPiece) {
    if (head < 0 || tail < 0 || longestPiece < 1) return {};
    if (smallLength - head - tail < 1 || targetLength < smallLength) return {};
    if (head > longestPiece || tail > longestPiece) return {};
    std::vector<StretchPiece> pieces;
    if (head > 0) pieces.push_back({0, head, 0, head});
    const int middleEnd = targetLength - tail;
    // E.g. head 3, tail 2, run 20, longest 6: the middle runs from 3 to 18 and gives pieces at 3,
    // 9 and 15 of 6, 6 and 3 pixels.
    for (int start = head; start < middleEnd;) {
        const int length = std::min(longestPiece, middleEnd - start);
        pieces.push_back({head, 1, start, length});
        start += length;
    }
    if (tail > 0) pieces.push_back({smallLength - tail, tail, middleEnd, tail});
    return pieces;
}

}  // namespace glintra::geometry
