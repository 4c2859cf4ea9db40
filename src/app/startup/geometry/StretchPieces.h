#pragma once

#include <vector>

namespace glintra::geometry {

// One piece of a small picture drawn over a longer run: the picture's pixels from
// `sourceStart` (`sourceLength` of them) drawn over the run's pixels from `targetStart`
// (`targetLength` of them), stretched when the lengths differ.
struct StretchPiece {
    int sourceStart = 0;
    int sourceLength = 0;
    int targetStart = 0;
    int targetLength = 0;

    friend bool operator==(const StretchPiece&, const StretchPiece&) = default;
};

// How a picture `smallLength` pixels long is drawn over a run `targetLength` pixels long when
// its first `head` and last `tail` pixels are its ends and every pixel between them is alike
// (a frame's straight edge): the ends as they are, and the pixel after the head stretched
// over the run between them in pieces of at most `longestPiece` pixels. Nothing when the run
// is shorter than the picture, when the picture has no pixel between its ends, or when an end
// is longer than `longestPiece`.
std::vector<StretchPiece> stretchPieces(int smallLength, int head, int tail, int targetLength,
                                        int longestPiece);

}  // namespace glintra::geometry
