#pragma once

#include <cstdint>

namespace glintra {

// How one brand dresses the program: main window title (followed by the version text),
// configuration dialog caption, logo picture and its size, and which buttons it offers.
struct BrandInfo {
    const char* title;
    const char* dialogCaption;
    const char* logoResource;
    int logoWidth;
    int logoHeight;
    bool helpShown;
    bool aboutShown;
    const char* wordmark;  // the word the logo picture shows
};

// The row for a brand number; numbers outside 1 to 6 get brand 0's row.
const BrandInfo& brandInfo(uint8_t brand);

}  // namespace glintra
