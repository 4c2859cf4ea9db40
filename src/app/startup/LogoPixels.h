#pragma once

#include <cstdint>
#include <string_view>

namespace glintra::startup {

// A brand logo's pixels as the program is built with them (tools/logo_pixels.cpp writes them
// from src/resources/images): premultiplied ARGB, one 32-bit value a pixel, row by row.
struct LogoPixels {
    const char* name;  // the logo's file name without ".png", as BrandInfo::logoResource
    int width;
    int height;
    const std::uint32_t* argb;
};

// The logo of that name; nullptr when the program has none.
const LogoPixels* logoPixels(std::string_view name);

}  // namespace glintra::startup
