/*
 * Checks the table of named controller settings: names are unique and findable, each protocol
 * version has its own set of fields, each field reaches the encoded configuration message exactly
 * when carries says so, list lengths follow the outputs, and out-of-range writes are refused
 * without touching the record. configMessage encodes a record the way its generation is sent, and
 * otherValue produces a different in-range value of the field's kind, so every write in the
 * round-trip test really changes the field. Nickname text conversion to and from UTF-8 is checked
 * last.
 */
#include "model/config/ConfigFields.h"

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

// The result of encodeConfig is unwrapped with value(), so every golden record that is not legacy
// must encode.
std::vector<uint8_t> configMessage(const TGlintraCtrl& record) {
    if (isLegacy(record)) return encodeConfigLegacy(record);
    return encodeConfig(record).value();
}

// Another value of the field's kind, inside its range, that differs from `value`.
FieldValue otherValue(const FieldInfo& field, const FieldValue& value) {
    if (const auto* number = std::get_if<int64_t>(&value)) {
        // Counts up unless already at the maximum, then down: protocol 2 with a maximum of 2
        // becomes 1.
        return *number < field.max ? *number + 1 : *number - 1;
    }
    if (const auto* flag = std::get_if<bool>(&value)) return !*flag;
    // Switching between two texts gives a different value even when the field already holds
    // "Changed".
    if (const auto* text = std::get_if<Text>(&value))
        return Text(*text == u"Changed" ? u"Other" : u"Changed");
    if (const auto* ip = std::get_if<Ipv4>(&value)) {
        Ipv4 other = *ip;
        other[3] ^= 1;
        return other;
    }
    auto list = std::get<std::vector<int64_t>>(value);
    // Only the last entry changes, and an empty list comes back unchanged, which is why records
    // without outputs are skipped below.
    if (!list.empty()) list.back() = list.back() < field.max ? list.back() + 1 : list.back() - 1;
    return list;
}

TEST(ConfigFields, NamesAreUniqueAndFound) {
    std::set<std::string_view> names;
    for (const auto& field : allFields()) {
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        EXPECT_EQ(findField(field.name), &field);
    }
    // The lookup is case-sensitive, so "Pixels" is not found.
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
    // For every field, write a different value and read it back, then expect the encoded message
    // to change exactly when carries holds for the record's protocol version.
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
        // Legacy records always show 16 pixel entries and 4 DMX entries; current ones show as many
        // as NumStrings and DMXOutputs say.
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
    // Entry numbers in the messages count from 1, so tooMany[1] is entry 2, and 24 orders from
    // index 0 make 23 the highest colour order.
    for (const auto& c : cases) {
        TGlintraCtrl target = record;
        EXPECT_EQ(writeField(target, *findField(c.field), c.value), c.error);
        EXPECT_EQ(target, record) << c.field;
    }
}

TEST(ConfigFields, NicknameKeepsAllFortyCharactersAndInnerZeros) {
    TGlintraCtrl record;
    // 5 + 1 + 5 + 29 characters make exactly 40, so the last one lands in Nickname[39], and the
    // inner zero at index 5 must not end the name.
    const Text name = Text(u"Front") + char16_t{0} + u"truss" + Text(29, u'\u00E9');
    ASSERT_EQ(writeField(record, *findField("nickname"), name), "");
    EXPECT_EQ(record.Nickname[5], 0);
    EXPECT_EQ(record.Nickname[39], u'\u00E9');
    EXPECT_EQ(readField(record, *findField("nickname")), FieldValue(name));
}

TEST(ConfigFields, TextsTravelAsOneBytePerCharacter) {
    EXPECT_EQ(utf8FromText(u"Caf\u00E9"), "Caf\xC3\xA9");
    EXPECT_EQ(textFromUtf8Strict("Caf\xC3\xA9"), Text(u"Caf\u00E9"));
    // Strict decoding refuses truncated or broken sequences and any character from U+0100 up,
    // since each character must fit one byte.
    for (const char* bad : {"\xC3", "\xC3\x41", "\xC4\x80", "\xE2\x82\xAC", "\xFF"}) {
        EXPECT_EQ(textFromUtf8Strict(bad), std::nullopt);
    }
}

}  // namespace
}  // namespace glintra::config
