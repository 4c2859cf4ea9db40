/*
 * Checks applyAssignment, which parses a FIELD=VALUE or FIELD[n]=VALUE text and writes it into a
 * controller record, returning "" on success or an error message. expectAssignments applies each
 * case to a fresh copy of one record. On success it reads the named field back through findField,
 * readField and formatValue; on failure it compares the exact message and requires the record to
 * be unchanged. Records come from the golden set, with output count and LED type fixed so that
 * list lengths and colour orders are known.
 */
#include "model/config/ConfigAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../protocol/GoldenRecords.h"
#include "model/ControllerRules.h"

namespace glintra::config {
namespace {

using golden::goldenRecords;

struct AssignmentCase {
    const char* text;
    const char* field;     // read back after a successful assignment
    const char* expected;  // formatValue of the field afterwards, or the error
    bool ok;
};

// Each case starts from its own copy, so one assignment never affects the next.
void expectAssignments(TGlintraCtrl record, std::initializer_list<AssignmentCase> cases) {
    for (const auto& c : cases) {
        TGlintraCtrl target = record;
        const std::string error = applyAssignment(target, c.text);
        if (c.ok) {
            EXPECT_EQ(error, "") << c.text;
            // The result of findField is used without a check, so a successful case must name an
            // existing field.
            const FieldInfo& field = *findField(c.field);
            EXPECT_EQ(formatValue(field, readField(target, field)), c.expected) << c.text;
        } else {
            EXPECT_EQ(error, c.expected) << c.text;
            EXPECT_EQ(target, record) << c.text;
        }
    }
}

TEST(ConfigAssignment, OfACurrentController) {
    TGlintraCtrl record = goldenRecords()[1].record;  // version 6
    record.NumStrings = 4;
    record.LedType = 0;
    // Four RGB outputs: one value fills every entry, pixels[2] counts from 1 and replaces the
    // second golden count 266, "GRB" is index 2 of the RGB list, and b-g-r in lower case is index
    // 5, giving 0,1,2,5. Leading zeros, "on" and "No" are accepted.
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
    // Every failure names the field and the reason: protocol lies in 0-2, indexes lie in 1 to the
    // output count, pixel entries may reach 65535, "RGBW" is no order for an RGB record, and
    // rgbOrder is not a setting of version 6.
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
            {"pixels=", "", "pixels: has 0 entries, 4 expected", false},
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

TEST(ConfigAssignment, OfLegacyAndOlderControllers) {
    TGlintraCtrl legacy = goldenRecords()[6].record;
    legacy.LedType = 1;
    // The legacy record has protocol version 0: one rgbOrder value fills all three entries,
    // colourOrder holds 16 entries, and W-R-G-B is index 18 of the RGBW list.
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
    // With no outputs the pixel list has zero entries, so only an empty value is accepted.
    expectAssignments(goldenRecords()[5].record,  // no outputs
                      {
                          {"pixels=", "pixels", "", true},
                          {"pixels=5,5", "", "pixels: has 2 entries, 0 expected", false},
                      });
    expectAssignments(goldenRecords()[0].record,  // version 5
                      {
                          {"gammaWhite=22", "",
                           "gammaWhite: not a setting of a controller of "
                           "protocol version 5",
                           false},
                      });
}

}  // namespace
}  // namespace glintra::config
