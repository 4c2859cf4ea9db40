/*
 * Validates an Intel HEX firmware file and words the first fault found. checkIntelHex cuts the
 * bytes into lines at LF and drops one CR before the LF. It hands each line to checkRecord, which
 * reports a fault or passes the record type back through a Record. After an end-of-file record,
 * only line endings may follow. describeHexFault turns a fault into a message, with its line where
 * it has one.
 */
#include "rules/firmware/IntelHexCheck.h"

#include <array>

namespace glintra::firmware {

namespace {

using Kind = HexFault::Kind;

// Byte count, two address bytes and the type before the data; the checksum after it.
constexpr std::size_t kRecordOverhead = 5;
// Any type above this is UnknownType.
constexpr uint8_t kLastKnownType = 0x05;

// Gives the value of one hexadecimal digit in either case, or −1 for any other byte.
int digitValue(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The data length each type other than data must have.
std::optional<std::size_t> requiredLength(uint8_t type) {
    // Type 00 (data) falls to the default and so takes any length.
    switch (type) {
        case 0x01:
            return 0;
        case 0x02:
        case 0x04:
            return 2;
        case 0x03:
        case 0x05:
            return 4;
        default:
            return std::nullopt;
    }
}

// Carries the parsed type back to checkIntelHex, which needs it to spot the end record.
struct Record {
    uint8_t type = 0;
};

// One line without its line ending.
std::optional<HexFault> checkRecord(std::span<const uint8_t> text, std::size_t line,
                                    Record& record) {
    if (text.empty()) return HexFault{Kind::EmptyLine, line};
    if (text[0] != ':') return HexFault{Kind::NoStartCode, line};
    const std::span<const uint8_t> digits = text.subspan(1);
    // Characters are judged in order, and the first one that is a CR or not a hex digit decides
    // the fault.
    for (uint8_t c : digits) {
        if (c == '\r') return HexFault{Kind::BareCarriageReturn, line};
        if (digitValue(c) < 0) return HexFault{Kind::NotHexDigit, line};
    }
    if (digits.size() % 2 != 0) return HexFault{Kind::OddDigits, line};
    const std::size_t byteCount = digits.size() / 2;
    // A record needs at least 10 digits after the colon.
    if (byteCount < kRecordOverhead) return HexFault{Kind::TooShort, line};
    const auto byteAt = [&](std::size_t i) {
        return static_cast<uint8_t>(digitValue(digits[2 * i]) << 4 | digitValue(digits[2 * i + 1]));
    };
    const std::size_t dataLength = byteAt(0);
    // The end record ":00000001FF" has 10 digits, so 5 bytes and a data length of 5 − 5 = 0.
    if (dataLength != byteCount - kRecordOverhead) return HexFault{Kind::LengthMismatch, line};
    uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < byteCount; ++i) sum = static_cast<uint8_t>(sum + byteAt(i));
    // The checksum is the two's complement of the sum of all other bytes modulo 256: for
    // ":00000001FF" the sum is 1, so the record needs FF.
    const uint8_t expected = static_cast<uint8_t>(-sum);
    const uint8_t found = byteAt(byteCount - 1);
    if (found != expected) return HexFault{Kind::BadChecksum, line, found, expected};
    // The type is judged only after the checksum holds, so a damaged type byte reports
    // BadChecksum.
    record.type = byteAt(3);
    if (record.type > kLastKnownType) return HexFault{Kind::UnknownType, line};
    const auto required = requiredLength(record.type);
    if (required && *required != dataLength) return HexFault{Kind::BadRecordLength, line};
    return std::nullopt;
}

// Writes two upper-case digits, so 0x1F becomes "1F".
std::string hexByte(uint8_t value) {
    static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

}  // namespace

std::optional<HexFault> checkIntelHex(std::span<const uint8_t> file) {
    if (file.empty()) return HexFault{Kind::Empty};
    if (file.size() > kMaxFirmwareFileBytes) return HexFault{Kind::TooLarge};
    std::size_t line = 0;
    std::size_t at = 0;
    while (at < file.size()) {
        ++line;
        std::size_t end = at;
        while (end < file.size() && file[end] != '\n') ++end;
        std::size_t textEnd = end;
        // Only one CR directly before the LF counts as part of the line ending; any other CR stays
        // on the line and fails it.
        if (textEnd > at && file[textEnd - 1] == '\r') --textEnd;
        Record record;
        if (auto fault = checkRecord(file.subspan(at, textEnd - at), line, record)) return fault;
        // A last line without an LF is still checked, and the loop then ends.
        at = end < file.size() ? end + 1 : end;
        if (record.type != 0x01) continue;
        // After the end record only line endings may follow.
        for (std::size_t i = at; i < file.size(); ++i) {
            if (file[i] != '\r' && file[i] != '\n') {
                std::size_t faultLine = line + 1;
                for (std::size_t j = at; j < i; ++j) faultLine += file[j] == '\n' ? 1 : 0;
                return HexFault{Kind::DataAfterEnd, faultLine};
            }
        }
        return std::nullopt;
    }
    // Reached when the lines run out without an end-of-file record.
    return HexFault{Kind::MissingEnd};
}

std::string describeHexFault(const HexFault& fault) {
    const std::string where = "line " + std::to_string(fault.line) + ": ";
    switch (fault.kind) {
        case Kind::Empty:
            return "the file is empty";
        case Kind::TooLarge:
            // Reads as 16 MiB.
            return "the file is larger than " + std::to_string(kMaxFirmwareFileBytes / 1024 / 1024) +
                   " MiB, too large for firmware";
        case Kind::EmptyLine:
            return where + "the line is empty";
        case Kind::NoStartCode:
            return where + "the line does not begin with ':'";
        case Kind::NotHexDigit:
            return where + "a character that is not a hexadecimal digit";
        case Kind::OddDigits:
            return where + "an odd number of hexadecimal digits";
        case Kind::TooShort:
            return where + "the record is too short";
        case Kind::LengthMismatch:
            return where + "the byte count does not match the data on the line";
        case Kind::BadChecksum:
            return where + "the checksum is " + hexByte(fault.found) + ", the record needs " +
                   hexByte(fault.expected);
        case Kind::UnknownType:
            return where + "unknown record type";
        case Kind::BadRecordLength:
            return where + "the record has the wrong length for its type";
        case Kind::BareCarriageReturn:
            return where + "a carriage return inside the line";
        case Kind::MissingEnd:
            return "the end-of-file record is missing (the file may be cut short)";
        case Kind::DataAfterEnd:
            return where + "data after the end-of-file record";
    }
    // Reached only for a value outside the listed kinds.
    return where + "not a record";
}

}  // namespace glintra::firmware
