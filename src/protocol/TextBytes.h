#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra {

// Texts travel one character per byte. Received bytes become code units of the same value;
// a character sent takes the low byte of its code unit.
inline Text textFromBytes(std::span<const uint8_t> bytes) {
    Text text;
    text.reserve(bytes.size());
    for (uint8_t b : bytes) text.push_back(static_cast<char16_t>(b));
    return text;
}

inline uint8_t lowByte(char16_t unit) {
    return static_cast<uint8_t>(unit & 0xFF);
}

}  // namespace glintra
