#include "rules/firmware/FirmwareModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/DeviceTable.h"

namespace glintra {
namespace {

std::string narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// A record carrying both model texts, so that taking the wrong one shows.
TGlintraCtrl controller(uint8_t version, const char16_t* modelName, const char16_t* model) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = version;
    c.ModelName = modelName;
    c.Model = model;
    return c;
}

// The model a file is judged against is exactly what the device list's model column shows,
// untrimmed, for both generations and on the version that divides them.
TEST(FirmwareModelOf, IsTheDeviceListsModelColumn) {
    const struct {
        TGlintraCtrl record;
        std::u16string_view expected;
    } cases[] = {
        {controller(8, u"Glintra 16 MkII", u"legacy text"), u"Glintra 16 MkII"},
        {controller(5, u"Glintra 4", u"legacy text"), u"Glintra 4"},
        {controller(4, u"current text", u"Glintra 16"), u"Glintra 16"},
        {controller(0, u"current text", u"Glintra 4 "), u"Glintra 4 "},
        {controller(8, u"", u"legacy text"), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(narrow(c.expected));
        EXPECT_EQ(firmware::firmwareModelOf(c.record), c.expected);
        EXPECT_EQ(firmware::firmwareModelOf(c.record),
                  DeviceTable::cellsFor(c.record, '.')[DeviceTable::ModelColumn]);
    }
}

TEST(FirmwareModelsOf, EachModelOnceInTheOrderFirstSeen) {
    const TGlintraCtrl mk2 = controller(8, u"Glintra 16 MkII", u"");
    const TGlintraCtrl first = controller(4, u"", u"Glintra 16");
    // A legacy controller whose current-style text matches mk2's is still its own model.
    const TGlintraCtrl legacyLookalike = controller(4, u"Glintra 16 MkII", u"Glintra 4");
    const struct {
        const char* what;
        std::vector<TGlintraCtrl> controllers;
        std::vector<Text> expected;
    } cases[] = {
        {"none", {}, {}},
        {"one", {mk2}, {u"Glintra 16 MkII"}},
        {"one model twice", {mk2, mk2}, {u"Glintra 16 MkII"}},
        {"two models", {first, mk2, first}, {u"Glintra 16", u"Glintra 16 MkII"}},
        {"legacy by its own text", {mk2, legacyLookalike}, {u"Glintra 16 MkII", u"Glintra 4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firmware::firmwareModelsOf(c.controllers), c.expected);
    }
}

}  // namespace
}  // namespace glintra
