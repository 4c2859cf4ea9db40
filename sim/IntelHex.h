#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace glintra::sim {

// What a controller's bootloader makes of a firmware file.
struct HexCheck {
    bool ok = false;
    std::string error;  // first fault found, with its line number; empty when ok
    std::size_t records = 0;
    std::size_t dataBytes = 0;  // payload bytes of the data records
};

// An Intel HEX file is accepted when every line is a record ':' LL AAAA TT DD.. CC in
// hexadecimal, its length byte matches, its checksum makes the byte sum zero, its type is 00
// to 05, and an end-of-file record (type 01) closes the file, followed by nothing but line
// ends. Lines end in LF or CR LF.
HexCheck checkIntelHex(std::span<const uint8_t> file);

}  // namespace glintra::sim
