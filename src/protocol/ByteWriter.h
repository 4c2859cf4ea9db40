/*
 * Collects a datagram in a growing byte vector. Every call appends at the end, with 16-bit words
 * high byte first; take() moves the buffer out, so it is the writer's last call.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace glintra {

// Appends big-endian fields to a datagram under construction.
class ByteWriter {
  public:
    void u8(uint8_t value) { bytes_.push_back(value); }

    void u16(uint16_t value) {
        // 0x1234 goes as 0x12 then 0x34.
        bytes_.push_back(static_cast<uint8_t>(value >> 8));
        bytes_.push_back(static_cast<uint8_t>(value & 0xFF));
    }

    void bytes(std::span<const uint8_t> values) {
        bytes_.insert(bytes_.end(), values.begin(), values.end());
    }

    void zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }

    std::size_t size() const { return bytes_.size(); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace glintra
