/*
 * Exercises checkIntelHex on Intel HEX text passed as bytes. Accepted files must report their
 * totals of records and data bytes. Each kind of damage must be refused with an error that names
 * the line where it was found. The three records above are joined in different ways to build the
 * cases.
 */
#include "sim/IntelHex.h"

#include <gtest/gtest.h>

#include "sim/tests/SimTestSupport.h"

namespace glintra::sim {
namespace {

using testing::bytesOf;

// A data record; the totals check below counts 16 data bytes for each copy of it.
const std::string kData = ":10010000214601360121470136007EFE09D2190140\n";
const std::string kExtended = ":020000040800F2\n";
const std::string kEnd = ":00000001FF\n";

TEST(IntelHex, AcceptsWellFormedFiles) {
    const std::pair<const char*, std::string> cases[] = {
        {"data and end", kData + kEnd},
        {"CR LF and lower case", ":020000040800f2\r\n" + kData + ":00000001ff\r\n"},
        {"extended address", kExtended + kData + kData + kEnd},
        {"no line end after the end record", kData + ":00000001FF"},
        {"blank lines", "\n" + kData + "\n\n" + kEnd + "\n"},
    };
    for (const auto& [what, file] : cases) {
        const auto check = checkIntelHex(bytesOf(file));
        EXPECT_TRUE(check.ok) << what << ": " << check.error;
    }
    // Two data records, one extended-address record and the end record make 4 records, but only
    // data records add to dataBytes, so 2 × 16 = 32.
    const auto check = checkIntelHex(bytesOf(kExtended + kData + kData + kEnd));
    EXPECT_EQ(check.records, 4u);
    EXPECT_EQ(check.dataBytes, 32u);
}

TEST(IntelHex, RejectsDamagedFiles) {
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"empty", "", "line 1: no end-of-file record"},
        {"no end record", kData, "line 2: no end-of-file record"},
        {"checksum", ":10010000214601360121470136007EFE09D2190141\n" + kEnd, "line 1: checksum"},
        {"length byte", ":11010000214601360121470136007EFE09D2190140\n" + kEnd, "line 1: length"},
        {"no colon", kData + "00000001FF\n", "line 2: record does not start"},
        {"not hex", ":0G0000040800F2\n" + kEnd, "line 1: not a hex digit"},
        {"odd digits", ":020000040800F\n" + kEnd, "line 1: odd number"},
        {"too short", ":0000\n" + kEnd, "line 1: record too short"},
        {"unknown type", ":00000006FA\n" + kEnd, "line 1: unknown record type"},
        {"after the end", kEnd + kData, "line 2: data after"},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01",
                     6),
         "line 1: record does not start"},
    };
    for (const auto& [what, file, error] : cases) {
        const auto check = checkIntelHex(bytesOf(file));
        EXPECT_FALSE(check.ok) << what;
        EXPECT_EQ(check.error.rfind(error, 0), 0u) << what << ": " << check.error;
    }
}

}  // namespace
}  // namespace glintra::sim
