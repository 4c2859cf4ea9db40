/*
 * Exercises the table that holds controller records and a sorted list of rows that point at them.
 * Records stay in arrival order and are addressed by index, while rows are the sorted view.
 * rowToRecord and recordOfRow map rows to records, and cellsFor renders the texts a row shows.
 * Helpers build records, read one column in row order and check that every row's stored cells
 * match its record.
 */
#include "model/DeviceTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace glintra {
namespace {

// Lowers only code units below 128, so the table's text order ignores ASCII case and leaves other
// characters as they are. The result is the signed value of compare.
int foldedCompare(const Text& a, const Text& b) {
    auto fold = [](const Text& t) {
        Text out = t;
        for (auto& c : out) c = c < 128 ? static_cast<char16_t>(std::tolower(c)) : c;
        return out;
    };
    return fold(a).compare(fold(b));
}

// Builds a current-generation record (protocol version 8) with a fixed model and firmware. The
// nickname is copied up to its first zero or the array's size, whichever comes first.
TGlintraCtrl controller(Ipv4 ip, const char16_t* nickname, uint16_t temperature = 235) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.CurrentIP = ip;
    c.ModelName = u"Glintra 16 MkII";
    c.Firmware = u"V2.1.0";
    c.Temperature = temperature;
    for (std::size_t i = 0; nickname[i] != 0 && i < c.Nickname.size(); ++i)
        c.Nickname[i] = nickname[i];
    return c;
}

// Returns the text of column col for each row, in row order.
std::vector<Text> column(const DeviceTable& table, int col) {
    std::vector<Text> texts;
    for (std::size_t r = 0; r < table.rowCount(); ++r) texts.push_back(table.rowCells(r)[col]);
    return texts;
}

// Every row must show the record that StringGridIndex names for it.
void expectRowsMatchRecords(const DeviceTable& table) {
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        // The row's stored cells are expected to equal those rendered with '.' as the decimal
        // separator.
        const auto* record = table.controller(table.recordOfRow(r));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(table.rowCells(r), DeviceTable::cellsFor(*record, '.')) << "row " << r;
    }
}

TEST(DeviceTable, KeepsRowsSortedAsTheyArrive) {
    DeviceTable table(foldedCompare);
    ASSERT_EQ(table.sortColumn(), DeviceTable::NicknameColumn);
    // add returns the row the record landed on. "arch" goes before "Truss B" at row 0, then
    // "Stage" falls between them at row 1.
    EXPECT_EQ(table.add(controller({10, 0, 0, 3}, u"Truss B")), 0u);
    EXPECT_EQ(table.add(controller({10, 0, 0, 1}, u"arch")), 0u);
    EXPECT_EQ(table.add(controller({10, 0, 0, 2}, u"Stage")), 1u);
    EXPECT_EQ(column(table, DeviceTable::NicknameColumn),
              (std::vector<Text>{u"arch", u"Stage", u"Truss B"}));
    // Records keep their arrival indexes: row 0 shows record 1 ("arch"), row 1 shows record 2 and
    // row 2 shows record 0.
    EXPECT_EQ(table.rowToRecord(), (std::vector<int32_t>{1, 2, 0}));
    expectRowsMatchRecords(table);
}

TEST(DeviceTable, SortsAddressesNumericallyAndTextCaseInsensitively) {
    DeviceTable table(foldedCompare);
    table.add(controller({192, 168, 0, 10}, u"b", 1000));
    table.add(controller({192, 168, 0, 9}, u"B", 235));
    table.add(controller({10, 0, 0, 200}, u"a", 0xFFFF));

    // Addresses compare as numbers, so .9 comes before .10 even though "10" sorts before "9" as
    // text.
    table.sortBy(DeviceTable::IpColumn);
    EXPECT_EQ(column(table, DeviceTable::IpColumn),
              (std::vector<Text>{u"10.0.0.200", u"192.168.0.9", u"192.168.0.10"}));
    expectRowsMatchRecords(table);

    // Temperature sorts by its text: "100.0..." before "23.5...", "N/A" last.
    table.sortBy(DeviceTable::TemperatureColumn);
    EXPECT_EQ(column(table, DeviceTable::IpColumn),
              (std::vector<Text>{u"192.168.0.10", u"192.168.0.9", u"10.0.0.200"}));
    expectRowsMatchRecords(table);

    // "b" and "B" are equal keys: they stay in their previous order.
    table.sortBy(DeviceTable::NicknameColumn);
    // After the temperature sort "b" (1000) was ahead of "B" (235). The folded compare treats them
    // as equal, so that order survives.
    EXPECT_EQ(column(table, DeviceTable::NicknameColumn), (std::vector<Text>{u"a", u"b", u"B"}));
    expectRowsMatchRecords(table);
}

TEST(DeviceTable, DropsRepeatedAddressAndClears) {
    DeviceTable table(foldedCompare);
    ASSERT_TRUE(table.add(controller({10, 0, 0, 1}, u"first")));
    auto again = controller({10, 0, 0, 1}, u"second");
    again.MAC = {1, 2, 3, 4, 5, 6};
    // A second record with an address already present is refused even with a different MAC,
    // leaving one row and one record.
    EXPECT_FALSE(table.add(again));
    EXPECT_EQ(table.rowCount(), 1u);
    EXPECT_EQ(table.controllers().size(), 1u);
    EXPECT_EQ(table.recordWithAddress({10, 0, 0, 1}), 0);

    // clear empties both rows and records, so index 0 no longer resolves and the next add starts
    // again at record 0.
    table.clear();
    EXPECT_EQ(table.rowCount(), 0u);
    EXPECT_EQ(table.controller(0), nullptr);
    EXPECT_FALSE(table.recordWithAddress({10, 0, 0, 1}));
    table.add(controller({10, 0, 0, 1}, u"again"));
    EXPECT_EQ(table.rowToRecord(), (std::vector<int32_t>{0}));
}

TEST(DeviceTable, RowTextsPerGeneration) {
    auto current = controller({10, 0, 0, 7}, u"Left");
    // With ',' the temperature text uses a comma. The other cells are the record's fields as they
    // stand.
    EXPECT_EQ(DeviceTable::cellsFor(current, ','),
              (DeviceTable::Cells{u"Glintra 16 MkII", u"Left", u"10.0.0.7", u"V2.1.0",
                                  u"23,5\u00B0C / 74,3\u00B0F"}));

    auto bootloader = current;
    bootloader.Firmware = u"Bootloader V1";
    // A controller running its bootloader shows no temperature at all, not even "N/A".
    EXPECT_EQ(DeviceTable::cellsFor(bootloader, '.')[DeviceTable::TemperatureColumn], u"");

    // A default record given only Model, Firmware and Temperature. Its model cell comes from
    // Model, not ModelName.
    TGlintraCtrl legacy;
    legacy.Model = u"Glintra 16 Long Range";
    // The explicit length keeps the padding zeros, which the firmware cell trims away.
    legacy.Firmware = Text(u"V1.4.11\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
    legacy.Temperature = 0xFFFF;
    const auto cells = DeviceTable::cellsFor(legacy, '.');
    EXPECT_EQ(cells[DeviceTable::ModelColumn], u"Glintra 16 Long Range");
    EXPECT_EQ(cells[DeviceTable::FirmwareColumn], u"V1.4.11");
    EXPECT_EQ(cells[DeviceTable::TemperatureColumn], u"N/A");
}

}  // namespace
}  // namespace glintra
