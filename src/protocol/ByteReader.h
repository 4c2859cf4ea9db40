#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace glintra {

// Reads big-endian fields from a datagram in order. A read that would pass the end fails,
// yields zero and leaves the reader failed for good, so a decoder reads its whole layout and
// checks ok() once: counts read after a failure are zero and bound no loop.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data, std::size_t position = 0)
        : data_(data),
          pos_(position <= data.size() ? position : data.size()),
          ok_(position <= data.size()) {}

    uint8_t u8() {
        if (!take(1)) return 0;
        return data_[pos_ - 1];
    }

    uint16_t u16() {
        if (!take(2)) return 0;
        return static_cast<uint16_t>((data_[pos_ - 2] << 8) | data_[pos_ - 1]);
    }

    // Copies out.size() bytes; on failure `out` is zero-filled.
    void bytes(std::span<uint8_t> out) {
        if (!take(out.size())) {
            for (auto& b : out) b = 0;
            return;
        }
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = data_[pos_ - out.size() + i];
    }

    // The next `count` bytes as a view into the datagram; empty on failure.
    std::span<const uint8_t> view(std::size_t count) {
        if (!take(count)) return {};
        return data_.subspan(pos_ - count, count);
    }

    void skip(std::size_t count) { take(count); }

    bool ok() const { return ok_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }

  private:
    bool take(std::size_t count) {
        if (!ok_ || count > data_.size() - pos_) {
            ok_ = false;
            return false;
        }
        pos_ += count;
        return true;
    }

    std::span<const uint8_t> data_;
    std::size_t pos_;
    bool ok_;
};

}  // namespace glintra
