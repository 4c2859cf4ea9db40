/*
 * Checks an Intel HEX file held in memory line by line and stops at the first fault. It counts
 * records and the payload bytes of data records. Runs of CR and LF are skipped, so blank lines are
 * not counted in the line numbers that faults report.
 */
#include "sim/IntelHex.h"

#include <optional>
#include <vector>

namespace glintra::sim {

namespace {

constexpr uint8_t kTypeData = 0x00;
constexpr uint8_t kTypeEndOfFile = 0x01;
constexpr uint8_t kHighestType = 0x05;
// Length byte, two address bytes, type byte, checksum byte.
constexpr std::size_t kRecordOverhead = 5;

// Accepts upper- and lower-case hex digits.
std::optional<uint8_t> hexDigit(uint8_t ch) {
    if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
    if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
    if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
    return std::nullopt;
}

// Builds a failed check whose error starts with the 1-based line number.
HexCheck fault(std::size_t line, const std::string& what) {
    HexCheck check;
    check.error = "line " + std::to_string(line) + ": " + what;
    return check;
}

bool isLineEnd(uint8_t ch) {
    return ch == '\r' || ch == '\n';
}

}  // namespace

HexCheck checkIntelHex(std::span<const uint8_t> file) {
    HexCheck result;
    std::size_t pos = 0;
    std::size_t line = 0;
    bool ended = false;
    while (pos < file.size()) {
        if (isLineEnd(file[pos])) {
            ++pos;
            continue;
        }
        ++line;
        // Any non-empty line after the end-of-file record is refused.
        if (ended) return fault(line, "data after the end-of-file record");
        std::size_t end = pos;
        while (end < file.size() && !isLineEnd(file[end])) ++end;
        const auto text = file.subspan(pos, end - pos);
        pos = end;

        // The first byte is never a line end here, so text is non-empty.
        if (text[0] != ':') return fault(line, "record does not start with ':'");
        // The digits after ':' must pair into bytes.
        if ((text.size() - 1) % 2 != 0) return fault(line, "odd number of hex digits");
        std::vector<uint8_t> bytes;
        for (std::size_t i = 1; i < text.size(); i += 2) {
            const auto high = hexDigit(text[i]);
            const auto low = hexDigit(text[i + 1]);
            if (!high || !low) return fault(line, "not a hex digit");
            bytes.push_back(static_cast<uint8_t>(*high << 4 | *low));
        }
        if (bytes.size() < kRecordOverhead) return fault(line, "record too short");
        // bytes[0] is the payload length. For example, ":00000001FF" gives 5 bytes with length 0,
        // and its sum 0x100 wraps to 0, so it passes.
        if (bytes.size() != bytes[0] + kRecordOverhead)
            return fault(line, "length byte does not match the record");
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) return fault(line, "checksum mismatch");
        // The type is the byte after the length and the two address bytes.
        const uint8_t type = bytes[3];
        if (type > kHighestType) return fault(line, "unknown record type");
        ++result.records;
        if (type == kTypeData) result.dataBytes += bytes[0];
        if (type == kTypeEndOfFile) ended = true;
    }
    // A missing end-of-file record is reported on the line after the last one counted.
    if (!ended) return fault(line + 1, "no end-of-file record");
    result.ok = true;
    return result;
}

}  // namespace glintra::sim
