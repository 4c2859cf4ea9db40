#include "rules/firmware/IntelHexCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace glintra {

// Lets gtest print a fault through describeHexFault in failure messages.
void PrintTo(const firmware::HexFault& fault, std::ostream* os) {
    *os << describeHexFault(fault);
}

namespace {

using Kind = firmware::HexFault::Kind;

// A view over the string's storage, not a copy: it is valid only while that string lives, which
// the strings held in each case array here satisfy.
std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Records with correct checksums: an extended linear address, two data records, the end.
const std::string kAddress = ":020000040800F2";
const std::string kData1 = ":10000000000102030405060708090A0B0C0D0E0F78";
const std::string kData2 = ":0400100010111213A6";
const std::string kEnd = ":00000001FF";

// Appends the ending after every record, the last included; cases that need no final ending add
// the end record themselves.
std::string lines(std::initializer_list<std::string> records, const std::string& ending) {
    std::string text;
    for (const std::string& r : records) text += r + ending;
    return text;
}

// After the end record only line endings may follow; the stray 0x1A byte case below is refused.
TEST(IntelHexCheck, WellFormedFilesPassWithEitherLineEnding) {
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"CR LF", lines({kAddress, kData1, kData2, kEnd}, "\r\n")},
        {"LF", lines({kAddress, kData1, kData2, kEnd}, "\n")},
        {"no ending after the end record", lines({kData1}, "\n") + kEnd},
        {"line endings after the end record", lines({kData1, kEnd}, "\r\n") + "\r\n\n"},
        {"lower-case digits", ":0400100010111213a6\n" + kEnd},
        {"every address and start record",
         lines({":020000021000EC", ":0400000300001000E9", ":04000005080001AB43", kData2, kEnd},
               "\n")},
        {"end record alone", kEnd + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firmware::checkIntelHex(bytesOf(c.file)), std::nullopt);
    }
}

TEST(IntelHexCheck, EachFaultIsNamedWithItsLine) {
    const struct {
        const char* what;
        std::string file;
        firmware::HexFault fault;
    } cases[] = {
        {"empty file", "", {Kind::Empty, 0}},
        {"binary", std::string("\x7f" "ELF\x02\x01", 6), {Kind::NoStartCode, 1}},
        {"checksum one too high", lines({kData1, ":0400100010111213A7", kEnd}, "\n"),
         {Kind::BadChecksum, 2, 0xA7, 0xA6}},
        {"checksum one too low", lines({":0400100010111213A5", kEnd}, "\r\n"),
         {Kind::BadChecksum, 1, 0xA5, 0xA6}},
        {"a data byte changed", lines({":0400100010111214A6", kEnd}, "\n"),
         {Kind::BadChecksum, 1, 0xA6, 0xA5}},
        {"no colon", lines({kData1, "0400100010111213A6", kEnd}, "\n"), {Kind::NoStartCode, 2}},
        {"not a digit", lines({":04001000101112G3A6", kEnd}, "\n"), {Kind::NotHexDigit, 1}},
        {"space inside", lines({":04001000 10111213A6", kEnd}, "\n"), {Kind::NotHexDigit, 1}},
        {"odd digits", lines({":0400100010111213A", kEnd}, "\n"), {Kind::OddDigits, 1}},
        {"too short", lines({":0000FF", kEnd}, "\n"), {Kind::TooShort, 1}},
        {"count larger than the data", lines({":0500100010111213A1", kEnd}, "\n"),
         {Kind::LengthMismatch, 1}},
        {"line cut short", lines({kData1, ":10000000000102030405", kEnd}, "\n"),
         {Kind::LengthMismatch, 2}},
        {"unknown type", lines({":00000006FA", kEnd}, "\n"), {Kind::UnknownType, 1}},
        {"end record with data", lines({":01000001AB53"}, "\n"), {Kind::BadRecordLength, 1}},
        {"linear address of three bytes", lines({":03000004080000F1", kEnd}, "\n"),
         {Kind::BadRecordLength, 1}},
        {"empty line before the end", lines({kData1, "", kEnd}, "\r\n"), {Kind::EmptyLine, 2}},
        {"carriage return inside", kData2 + "\r" + kEnd + "\n", {Kind::BareCarriageReturn, 1}},
        {"missing end record", lines({kAddress, kData1, kData2}, "\r\n"), {Kind::MissingEnd, 0}},
        {"data after the end record", lines({kData1, kEnd, kData2}, "\n"),
         {Kind::DataAfterEnd, 3}},
        {"a second end record", lines({kEnd, "", kEnd}, "\r\n"), {Kind::DataAfterEnd, 3}},
        {"a stray byte after the end", kEnd + "\r\n\x1a", {Kind::DataAfterEnd, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole optionals checks kind, line and both checksum values at once.
        EXPECT_EQ(firmware::checkIntelHex(bytesOf(c.file)),
                  std::optional<firmware::HexFault>(c.fault));
    }
}

// Appends whole records until the size first exceeds kMaxFirmwareFileBytes, so the file is over
// the bound by less than one record.
TEST(IntelHexCheck, FileAboveTheBoundIsTooLarge) {
    std::string file;
    const std::string record = kData1 + "\n";
    while (file.size() <= firmware::kMaxFirmwareFileBytes) file += record;
    EXPECT_EQ(firmware::checkIntelHex(bytesOf(file)),
              std::optional<firmware::HexFault>({Kind::TooLarge, 0}));
}

// Checksums are printed as two upper-case hex digits, and faults tied to a line start with "line
// N: ".
TEST(IntelHexCheck, DescriptionNamesTheLineAndTheFault) {
    EXPECT_EQ(firmware::describeHexFault({Kind::BadChecksum, 7, 0xA3, 0xA2}),
              "line 7: the checksum is A3, the record needs A2");
    EXPECT_EQ(firmware::describeHexFault({Kind::Empty, 0}), "the file is empty");
    EXPECT_EQ(firmware::describeHexFault({Kind::DataAfterEnd, 12}),
              "line 12: data after the end-of-file record");
}

}  // namespace
}  // namespace glintra
