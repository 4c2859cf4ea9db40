#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace glintra::firmware {

// The largest firmware file taken: well above any controller's flash written out as Intel HEX
// (a byte of flash is about 2.8 bytes of text), far below what would strain memory.
inline constexpr std::size_t kMaxFirmwareFileBytes = 16 * 1024 * 1024;

// What is wrong with a firmware file, and on which line (counted from 1; 0 for the file as a
// whole).
struct HexFault {
    enum class Kind {
        Empty,            // no bytes at all
        TooLarge,         // more than kMaxFirmwareFileBytes
        EmptyLine,        // a line with nothing on it before the end record
        NoStartCode,      // the line does not begin with ':'
        NotHexDigit,      // a character other than 0-9, A-F, a-f after the ':'
        OddDigits,        // the digits do not make whole bytes
        TooShort,         // fewer than the five bytes every record has
        LengthMismatch,   // the byte count does not match the data on the line
        BadChecksum,      // the record's bytes do not sum to zero
        UnknownType,      // a record type other than 00 to 05
        BadRecordLength,  // an end, segment or linear address record of the wrong length
        BareCarriageReturn,  // a carriage return not followed by a line feed
        MissingEnd,       // no end-of-file record
        DataAfterEnd,     // something other than line endings after the end-of-file record
    };
    Kind kind;
    std::size_t line = 0;
    // For BadChecksum: the checksum byte found and the one the record needs.
    uint8_t found = 0;
    uint8_t expected = 0;

    friend bool operator==(const HexFault&, const HexFault&) = default;
};

// Whether `file` is a well-formed Intel HEX file: every line a record (":" then the byte
// count, address, type, data and checksum in hexadecimal) whose bytes sum to zero, of a known
// type (00 data, 01 end of file, 02 extended segment address, 03 start segment address,
// 04 extended linear address, 05 start linear address), lines ended by LF or CR LF, an
// end-of-file record, and nothing after it but line endings. Nothing when it is; otherwise the
// first fault.
std::optional<HexFault> checkIntelHex(std::span<const uint8_t> file);

// "line 3: the checksum is 1F, the record needs 20", "the file is empty"...
std::string describeHexFault(const HexFault& fault);

}  // namespace glintra::firmware
