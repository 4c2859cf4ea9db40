/*
 * Tests the CSV writers: csvField and csvRecord for quoting, plainTextCell for texts that must not
 * start a spreadsheet formula, and patchCsv and conflictsCsv on a two-controller fleet with
 * awkward nicknames. parseCsv reads the output back by RFC 4180 rules, so the conflict file is
 * checked by its field values rather than its exact bytes.
 */
#include "rules/fleet/Csv.h"

#include <gtest/gtest.h>

#include <utility>

#include "rules/fleet/PatchCsv.h"
#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::fleet {
namespace {

using testing::currentController;
using testing::setOutput;

// Reads RFC 4180 text back into records, independently of the writer.
std::vector<std::vector<std::string>> parseCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false;
    // Inside quotes a doubled quote is one literal quote and a single quote ends the quoting;
    // commas and line breaks there are field text.
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record.push_back(std::exchange(field, {}));
        } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
            record.push_back(std::exchange(field, {}));
            records.push_back(std::exchange(record, {}));
            ++i;
        } else {
            field += c;
        }
    }
    // Both checks fail the calling test if the text ends inside quotes or without a final CR LF.
    EXPECT_FALSE(quoted) << "unterminated quoted field";
    EXPECT_TRUE(field.empty() && record.empty()) << "the last record is not ended by CR LF";
    return records;
}

// Quoting is added for a comma, a quote, LF or CR, while spaces and UTF-8 pass unchanged.
TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    const struct {
        std::string text, field;
    } cases[] = {
        {"Stage left", "Stage left"},
        {"", ""},
        {"Left, upper", "\"Left, upper\""},
        {"The \"big\" one", "\"The \"\"big\"\" one\""},
        {"two\nlines", "\"two\nlines\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"\"", "\"\"\"\""},
        {"caf\u00e9 \u2014 s\u00fcd", "caf\u00e9 \u2014 s\u00fcd"},  // UTF-8 passes through
        {" padded ", " padded "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(csvField(c.text), c.field);
    }
    // An empty last field still leaves its comma, and the record ends with CR LF.
    EXPECT_EQ(csvRecord({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

// A leading =, +, -, @ or tab gets an apostrophe; "a=b", with = inside, is left alone.
TEST(Csv, TextsFromControllersNeverStartAFormula) {
    const struct {
        std::string text, cell;
    } cases[] = {
        {"=1+1", "'=1+1"}, {"+A1", "'+A1"},        {"-2", "'-2"},  {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},   {"Truss 1", "Truss 1"}, {"a=b", "a=b"}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plainTextCell(c.text), c.cell);
    }
}

TEST(Csv, PatchAndConflictsWithAwkwardNicknames) {
    TGlintraCtrl a = currentController({10, 77, 0, 11}, "Truss, \"left\"\nupper", 1);
    TGlintraCtrl b = currentController({10, 77, 0, 12}, "=cmd", 1);
    // 171 pixels from universe 1 channel 1 end at universe 2 channel 3, the same channels b's
    // single pixel uses there, which gives the one overlap.
    setOutput(a, 1, 1, 1, 171);
    setOutput(b, 1, 2, 1, 1);
    b.Protocol = 0;
    const std::vector<TGlintraCtrl> fleet{a, b};
    const auto rows = patchRows(fleet);
    // The nickname is quoted or given an apostrophe as needed, and the MAC is written with hyphens
    // here but with colons in the description.
    EXPECT_EQ(patchCsv(fleet, rows),
              "Model,Nickname,Address,MAC,Output,Protocol,Start Universe,Start Channel,"
              "End Universe,End Channel,Pixels,Channels\r\n"
              "Glintra 16 MkII,\"Truss, \"\"left\"\"\nupper\",10.77.0.11,02-47-4c-00-00-0b,1,"
              "sACN (E1.31),1,1,2,3,171,513\r\n"
              "Glintra 16 MkII,'=cmd,10.77.0.12,02-47-4c-00-00-0c,1,sACN (E1.31),2,1,2,3,1,3\r\n");

    // Read back as a spreadsheet would, the conflict keeps every character of both sides; the
    // description names them as every message does, a control character shown as U+FFFD.
    const auto conflicts = findConflicts(fleet, rows, std::nullopt).conflicts;
    // The First column keeps the newline, while the description shows it as U+FFFD and "=cmd"
    // without an apostrophe.
    std::vector<std::vector<std::string>> expected{
        {"Conflict", "First", "Second", "Description"},
        {"Universe overlap", "10.77.0.11 Truss, \"left\"\nupper", "10.77.0.12 =cmd",
         "Output 1 of Glintra 16 MkII \"Truss, \"left\"\uFFFDupper\" at 10.77.0.11 "
         "(02:47:4c:00:00:0b) overlaps output 1 of Glintra 16 MkII \"=cmd\" at 10.77.0.12 "
         "(02:47:4c:00:00:0c) on sACN (E1.31) universe 2, channels 1-3"}};
    EXPECT_EQ(parseCsv(conflictsCsv(fleet, conflicts)), expected);

    // A list that was cut ends with a record saying so.
    expected.push_back(
        {"More conflicts", "", "", "There are more conflicts than listed; this list stops here"});
    // Passing true marks the list as cut.
    EXPECT_EQ(parseCsv(conflictsCsv(fleet, conflicts, true)), expected);
}

}  // namespace
}  // namespace glintra::fleet
