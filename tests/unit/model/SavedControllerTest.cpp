/*
 * Checks what is saved from a controller record and when. identityOf reads model, protocol
 * version, firmware and MAC from the fields of the record's own generation. checkSaved judges a
 * whole saved set of named values and returns a problem as text, empty when there is none.
 * backupProblem tells whether a record may be backed up at all. Golden record 3 serves as a
 * current controller and records 6 and 7 as legacy ones.
 */
#include "model/config/SavedController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../protocol/GoldenRecords.h"
#include "model/ControllerRules.h"

namespace glintra::config {
namespace {

using golden::goldenRecords;

TEST(SavedController, IdentityComesFromTheGenerationsOwnFields) {
    const auto records = goldenRecords();
    const auto current = identityOf(records[3].record);
    EXPECT_EQ(current.model, u"Glintra 16");
    EXPECT_EQ(current.protocolVersion, 8);
    EXPECT_EQ(current.firmware, u"V2.4.17");
    EXPECT_EQ(current.mac, records[3].record.MAC);
    const auto legacy = identityOf(records[7].record);
    EXPECT_EQ(legacy.model, u"Glintra 4 Pro");
    // A legacy record reports protocol version 0.
    EXPECT_EQ(legacy.protocolVersion, 0);
    EXPECT_EQ(legacy.firmware, u"V1.9.3");
}

TEST(SavedController, IsCheckedAsAWhole) {
    const SavedController current = saveController(goldenRecords()[3].record);
    const SavedController legacy = saveController(goldenRecords()[6].record);
    // Both untouched saved sets pass, which is the baseline each case below departs from.
    EXPECT_EQ(checkSaved(current), "");
    EXPECT_EQ(checkSaved(legacy), "");

    // Removes every value of the named field.
    auto without = [](SavedController s, std::string_view name) {
        std::erase_if(s.values, [name](const NamedValue& v) { return v.field->name == name; });
        return s;
    };
    // Appends a value for the field found by name and leaves any existing one in place, so it can
    // create duplicates.
    auto with = [](SavedController s, std::string_view name, FieldValue value) {
        s.values.push_back({findField(name), std::move(value)});
        return s;
    };
    // Swaps a field's value by removing it and appending the new one.
    auto replaced = [&](const SavedController& s, std::string_view name, FieldValue value) {
        return with(without(s, name), name, std::move(value));
    };
    // Gives every per-output list count entries of 1, changing the number of outputs the set
    // describes.
    auto outputs = [](SavedController s, std::size_t count) {
        for (auto& v : s.values) {
            if (v.field->entries == ListLength::Outputs) v.value = std::vector<int64_t>(count, 1);
        }
        return s;
    };
    // Each case breaks one rule: a field absent, a field twice, a field of another generation, a
    // list whose length differs from the output count (16 here), more than 32 outputs, or a value
    // above its field's top. A current controller accepts fewer outputs, while a legacy one needs
    // exactly 16.
    const struct {
        const char* name;
        SavedController saved;
        const char* error;
    } cases[] = {
        {"missing", without(current, "fanTemp"), "fanTemp: missing"},
        {"twice", with(current, "protocol", int64_t{1}), "protocol: given twice"},
        {"other generation", with(current, "dmxMix", int64_t{1}),
         "dmxMix: not a setting of a controller of protocol version 8"},
        {"outputs differ", replaced(current, "grouping", std::vector<int64_t>(15, 1)),
         "grouping: has 15 entries, 16 expected"},
        {"too many outputs", outputs(current, 33),
         "pixels: 33 outputs, a controller has at most 32"},
        {"fewer outputs", outputs(current, 4), ""},
        {"legacy with 4 outputs", outputs(legacy, 4), "pixels: 4 outputs, a controller has 16"},
        {"range", replaced(legacy, "ledType", int64_t{2}), "ledType: 2 is above 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(checkSaved(c.saved), c.error) << c.name;
}

TEST(SavedController, OnlyAReportedConfigurationIsBackedUp) {
    TGlintraCtrl record = goldenRecords()[3].record;
    // Golden records of both generations can be backed up.
    EXPECT_EQ(backupProblem(record), "");
    EXPECT_EQ(backupProblem(goldenRecords()[6].record), "");
    // Firmware text starting with "Bootloader" blocks the backup.
    record.Firmware = u"Bootloader 1.3";
    EXPECT_EQ(backupProblem(record), "the controller runs its bootloader");
    record = goldenRecords()[3].record;
    // Version 9 is beyond the versions the program knows, so the record cannot be backed up.
    record.QuorvaneProtVer = 9;
    EXPECT_EQ(backupProblem(record),
              "the controller speaks protocol version 9, newer than this program knows");
}

}  // namespace
}  // namespace glintra::config
