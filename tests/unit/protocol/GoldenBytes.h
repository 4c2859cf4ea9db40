#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace glintra::golden {

// Builds an expected datagram field by field, without the program's own writer, and
// remembers where named fields start so a test can hold them against the documented offsets.
class Bytes {
  public:
    // "Vornetix", the zero byte, the opcode high byte first, the version byte.
    Bytes& header(uint16_t opcode, uint8_t version) {
        for (char ch : std::string_view("Vornetix")) data_.push_back(static_cast<uint8_t>(ch));
        data_.push_back(0);
        data_.push_back(static_cast<uint8_t>(opcode >> 8));
        data_.push_back(static_cast<uint8_t>(opcode & 0xFF));
        data_.push_back(version);
        return *this;
    }

    Bytes& mark(const std::string& field) {
        marks_[field] = data_.size();
        return *this;
    }

    Bytes& u8(uint8_t value) {
        data_.push_back(value);
        return *this;
    }

    // High byte first.
    Bytes& u16(uint16_t value) {
        data_.push_back(static_cast<uint8_t>(value >> 8));
        data_.push_back(static_cast<uint8_t>(value & 0xFF));
        return *this;
    }

    template <typename Range>
    Bytes& raw(const Range& values) {
        for (auto v : values) data_.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Bytes& raw(std::initializer_list<uint8_t> values) { return raw<>(values); }

    // The characters of `text` as bytes, then zero bytes up to `width`; a longer text is cut.
    Bytes& text(std::string_view text, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            data_.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
        }
        return *this;
    }

    Bytes& fill(std::size_t count, uint8_t value) {
        data_.insert(data_.end(), count, value);
        return *this;
    }

    std::size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }

    std::size_t offsetOf(const std::string& field) const {
        const auto it = marks_.find(field);
        if (it == marks_.end()) throw std::out_of_range("no field named " + field);
        return it->second;
    }

  private:
    std::vector<uint8_t> data_;
    std::map<std::string, std::size_t> marks_;
};

}  // namespace glintra::golden
