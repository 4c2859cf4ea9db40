#include "model/ConfigFields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../protocol/GoldenRecords.h"
#include "model/ControllerRules.h"
#include "protocol/ConfigMessages.h"

namespace glintra::config {
namespace {

using golden::goldenRecords;

std::vector<uint8_t> configMessage(const TGlintraCtrl& record) {
    if (isLegacy(record)) return encodeConfigLegacy(record);
    return encodeConfig(record).value();
}

// Another value of the field's kind, inside its range, that differs from `value`.
FieldValue otherValue(const FieldInfo& field, const FieldValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        return *number < field.max ? *number + 1 : *number - 1;
    }
    if (const auto* flag = std::get_if<bool>(&value)) return !*flag;
    if (const auto* text = std::get_if<Text>(&value))
        return Text(*text == u"Changed" ? u"Other" : u"Changed");
    if (const auto* ip = std::get_if<Ipv4>(&value)) {
        Ipv4 other = *ip;
        other[3] ^= 1;
        return other;
    }
    auto list = std::get<std::vector<int64_t>>(value);
    if (!list.empty()) list.back() = list.back() < field.max ? list.back() + 1 : list.back() - 1;
    return list;
}

TEST(ConfigFields, NamesAreUniqueAndFound) {
    std::set<std::string_view> names;
    for (const auto& field : allFields()) {
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        EXPECT_EQ(findField(field.name), &field);
    }
    EXPECT_EQ(findField("Pixels"), nullptr);
}

TEST(ConfigFields, EachGenerationHasTheFieldsItsMessageCarries) {
    const struct {
        uint8_t version;
        std::vector<std::string_view> present, absent;
    } cases[] = {
        {0,
         {"rgbOrder", "dmxMix", "mixMode", "dmxStart", "simpleStartUniverse", "gammaBlue"},
         {"simpleConfig", "gammaWhite"}},
        {4, {"simpleStartChannel"}, {"simpleConfig"}},
        {5, {"simpleConfig", "gammaBlue", "nickname"}, {"gammaWhite", "rgbOrder", "dmxStart"}},
        {6, {"gammaWhite"}, {"simpleStartUniverse"}},
        {8, {"gammaWhite", "fanTemp", "dmxUniverse"}, {"mixMode"}},
    };
    for (const auto& c : cases) {
        std::set<std::string_view> names;
        for (const FieldInfo* field : fieldsFor(c.version)) names.insert(field->name);
        for (auto name : c.present) EXPECT_TRUE(names.contains(name)) << name << " v" << +c.version;
        for (auto name : c.absent) EXPECT_FALSE(names.contains(name)) << name << " v" << +c.version;
    }
}

// Every field of a generation reaches its configuration message, and no other field does: a
// restore that writes the fields of a backup and sends the message reproduces the settings.
TEST(ConfigFields, FieldsAreExactlyWhatTheConfigurationMessageCarries) {
    for (const auto& [name, record] : goldenRecords()) {
        if (record.NumStrings == 0) continue;  // no output entries to change
        const auto before = configMessage(record);
        for (const auto& field : allFields()) {
            TGlintraCtrl changed = record;
            const auto value = otherValue(field, readField(record, field));
            ASSERT_EQ(writeField(changed, field, value), "") << name << " " << field.name;
            EXPECT_EQ(readField(changed, field), value) << name << " " << field.name;
            EXPECT_EQ(configMessage(changed) != before, carries(record.QuorvaneProtVer, field))
                << name << ": " << field.name;
        }
    }
}

TEST(ConfigFields, ListsFollowTheOutputsEachGenerationSends) {
    for (const auto& [name, record] : goldenRecords()) {
        const auto pixels = std::get<std::vector<int64_t>>(readField(record, *findField("pixels")));
        const auto dmx = std::get<std::vector<int64_t>>(readField(record, *findField("dmxOn")));
        EXPECT_EQ(pixels.size(), isLegacy(record) ? 16u : std::size_t{record.NumStrings}) << name;
        EXPECT_EQ(dmx.size(), isLegacy(record) ? 4u : std::size_t{record.DMXOutputs}) << name;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            EXPECT_EQ(pixels[i], record.NumNodes[i]) << name;
        }
    }
}

TEST(ConfigFields, WritingRefusesValuesThatDoNotFitAndLeavesTheRecord) {
    const TGlintraCtrl record = goldenRecords()[3].record;  // version 8, 16 outputs
    std::vector<int64_t> tooMany(16, 100);
    tooMany[1] = 70000;
    const struct {
        const char* field;
        FieldValue value;
        const char* error;
    } cases[] = {
        {"protocol", int64_t{3}, "protocol: 3 is above 2"},
        {"fanTemp", int64_t{-1}, "fanTemp: -1 is below 0"},
        {"protocol", true, "protocol: must be a whole number"},
        {"dhcp", int64_t{1}, "dhcp: must be true or false"},
        {"pixels", tooMany, "pixels: entry 2: 70000 is above 65535"},
        {"pixels", std::vector<int64_t>(15, 1), "pixels: has 15 entries, 16 expected"},
        {"nickname", Text(41, u'a'), "nickname: longer than 40 characters"},
        {"nickname", Text(u"B\u0141"), "nickname: only characters below U+0100 can be sent"},
        {"colourOrder", std::vector<int64_t>(16, 24), "colourOrder: entry 1: 24 is above 23"},
    };
    for (const auto& c : cases) {
        TGlintraCtrl target = record;
        EXPECT_EQ(writeField(target, *findField(c.field), c.value), c.error);
        EXPECT_EQ(target, record) << c.field;
    }
}

TEST(ConfigFields, NicknameKeepsAllFortyCharactersAndInnerZeros) {
    TGlintraCtrl record;
    const Text name = Text(u"Front") + char16_t{0} + u"truss" + Text(29, u'\u00E9');
    ASSERT_EQ(writeField(record, *findField("nickname"), name), "");
    EXPECT_EQ(record.Nickname[5], 0);
    EXPECT_EQ(record.Nickname[39], u'\u00E9');
    EXPECT_EQ(readField(record, *findField("nickname")), FieldValue(name));
}

struct AssignmentCase {
    const char* text;
    const char* field;     // read back after a successful assignment
    const char* expected;  // formatValue of the field afterwards, or the error
    bool ok;
};

void expectAssignments(TGlintraCtrl record, std::initializer_list<AssignmentCase> cases) {
    for (const auto& c : cases) {
        TGlintraCtrl target = record;
        const std::string error = applyAssignment(target, c.text);
        if (c.ok) {
            EXPECT_EQ(error, "") << c.text;
            const FieldInfo& field = *findField(c.field);
            EXPECT_EQ(formatValue(field, readField(target, field)), c.expected) << c.text;
        } else {
            EXPECT_EQ(error, c.expected) << c.text;
            EXPECT_EQ(target, record) << c.text;
        }
    }
}

TEST(ConfigFields, AssignmentsOfACurrentController) {
    TGlintraCtrl record = goldenRecords()[1].record;  // version 6
    record.NumStrings = 4;
    record.LedType = 0;
    expectAssignments(record, {
                                  {"protocol=1", "protocol", "1", true},
                                  {"fanTemp=045", "fanTemp", "45", true},
                                  {"dhcp=on", "dhcp", "true", true},
                                  {"holdLastFrame=No", "holdLastFrame", "false", true},
                                  {"staticIp=10.0.0.9", "staticIp", "10.0.0.9", true},
                                  {"nickname=B\xC3\xBChne 2", "nickname", "B\xC3\xBChne 2", true},
                                  {"nickname=", "nickname", "", true},
                                  {"pixels=170", "pixels", "170,170,170,170", true},
                                  {"pixels=1,2,3,4", "pixels", "1,2,3,4", true},
                                  {"pixels[2]=50", "pixels", "256,50,276,286", true},
                                  {"colourOrder=GRB", "colourOrder", "2,2,2,2", true},
                                  {"colourOrder[4]=b-g-r", "colourOrder", "0,1,2,5", true},
                                  {"gammaWhite=18", "gammaWhite", "18", true},
                                  {"fanTemp=255", "fanTemp", "255", true},
                              });
    expectAssignments(
        record,
        {
            {"protocol=3", "", "protocol: 3 is above 2", false},
            {"protocol=-1", "", "protocol: -1 is below 0", false},
            {"fanTemp=abc", "", "fanTemp: \"abc\" is not a whole number", false},
            {"dhcp=maybe", "", "dhcp: \"maybe\" is not true or false", false},
            {"staticIp=10.0.0.256", "", "staticIp: \"10.0.0.256\" is not an IPv4 address", false},
            {"nickname=\xE8\x88\x9E", "", "nickname: only characters below U+0100 can be sent",
             false},
            {"pixels=1,2,3", "", "pixels: has 3 entries, 4 expected", false},
            {"pixels=1,,3,4", "", "pixels: \"\" is not a valid entry", false},
            {"pixels[0]=5", "", "pixels: entry 0 is outside 1 to 4", false},
            {"pixels[5]=5", "", "pixels: entry 5 is outside 1 to 4", false},
            {"pixels[2]=70000", "", "pixels: entry 2: 70000 is above 65535", false},
            {"protocol[1]=1", "", "protocol: not a list", false},
            {"colourOrder=RGBW", "", "colourOrder: \"RGBW\" is not a valid entry", false},
            {"rgbOrder=0,1,2", "", "rgbOrder: not a setting of a controller of protocol version 6",
             false},
            {"speed=1", "", "unknown field \"speed\"", false},
            {"protocol", "", "\"protocol\" is not FIELD=VALUE", false},
        });
}

TEST(ConfigFields, AssignmentsOfLegacyAndOlderControllers) {
    TGlintraCtrl legacy = goldenRecords()[6].record;
    legacy.LedType = 1;
    expectAssignments(legacy, {
                                  {"rgbOrder=255", "rgbOrder", "255,255,255", true},
                                  {"simpleStartUniverse=0", "simpleStartUniverse", "0", true},
                                  {"colourOrder[16]=W-R-G-B", "colourOrder",
                                   "0,1,2,3,4,5,0,1,2,3,4,5,0,1,2,18", true},
                                  {"simpleConfig=1", "",
                                   "simpleConfig: not a setting of a controller "
                                   "of protocol version 0",
                                   false},
                              });
    expectAssignments(goldenRecords()[0].record,  // version 5
                      {
                          {"gammaWhite=22", "",
                           "gammaWhite: not a setting of a controller of "
                           "protocol version 5",
                           false},
                      });
}

TEST(ConfigFields, IdentityComesFromTheGenerationsOwnFields) {
    const auto records = goldenRecords();
    const auto current = identityOf(records[3].record);
    EXPECT_EQ(current.model, u"Glintra 16");
    EXPECT_EQ(current.protocolVersion, 8);
    EXPECT_EQ(current.firmware, u"V2.4.17");
    EXPECT_EQ(current.mac, records[3].record.MAC);
    const auto legacy = identityOf(records[7].record);
    EXPECT_EQ(legacy.model, u"Glintra 4 Pro");
    EXPECT_EQ(legacy.protocolVersion, 0);
    EXPECT_EQ(legacy.firmware, u"V1.9.3");
}

TEST(ConfigFields, ASavedControllerIsCheckedAsAWhole) {
    const SavedController current = saveController(goldenRecords()[3].record);
    const SavedController legacy = saveController(goldenRecords()[6].record);
    EXPECT_EQ(checkSaved(current), "");
    EXPECT_EQ(checkSaved(legacy), "");

    auto without = [](SavedController s, std::string_view name) {
        std::erase_if(s.values, [name](const NamedValue& v) { return v.field->name == name; });
        return s;
    };
    auto with = [](SavedController s, std::string_view name, FieldValue value) {
        s.values.push_back({findField(name), std::move(value)});
        return s;
    };
    auto replaced = [&](const SavedController& s, std::string_view name, FieldValue value) {
        return with(without(s, name), name, std::move(value));
    };
    auto outputs = [](SavedController s, std::size_t count) {
        for (auto& v : s.values) {
            if (v.field->entries == ListLength::Outputs) v.value = std::vector<int64_t>(count, 1);
        }
        return s;
    };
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

TEST(ConfigFields, MacAddressTexts) {
    const MacAddress mac{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    EXPECT_EQ(parseMac("0a-1b-2c-3d-4e-5f"), mac);
    EXPECT_EQ(parseMac("0A:1B:2C:3D:4E:5F"), mac);
    for (const char* bad : {"0a-1b-2c-3d-4e", "0a-1b-2c-3d-4e-5f-", "0a-1b:2c-3d-4e-5f",
                            "0a-1b-2c-3d-4e-5g", "+a-1b-2c-3d-4e-5f", ""}) {
        EXPECT_EQ(parseMac(bad), std::nullopt) << bad;
    }
}

TEST(ConfigFields, TextsTravelAsOneBytePerCharacter) {
    EXPECT_EQ(utf8FromText(u"Caf\u00E9"), "Caf\xC3\xA9");
    EXPECT_EQ(textFromUtf8Strict("Caf\xC3\xA9"), Text(u"Caf\u00E9"));
    for (const char* bad : {"\xC3", "\xC3\x41", "\xC4\x80", "\xE2\x82\xAC", "\xFF"}) {
        EXPECT_EQ(textFromUtf8Strict(bad), std::nullopt);
    }
}

}  // namespace
}  // namespace glintra::config
