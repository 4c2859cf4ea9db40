/*
 * Checks how patchRowsOf lays out one controller record as one row per usable output, with start
 * and end universe/channel, pixels and channels. It also checks how patchRows joins the rows of a
 * fleet. Cases cover per-output tables, simple settings on current and legacy records, 3- and
 * 4-colour pixels, grouping, expandable drivers, output caps and bootloaders. The last test checks
 * the UTF-8 identity strings and the one-line name built from them.
 */
#include "rules/fleet/PatchRows.h"

#include <gtest/gtest.h>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::fleet {
namespace {

using testing::currentController;
using testing::legacyController;
using testing::setOutput;

// start universe/channel, end universe/channel, pixels, channels
struct Expected {
    int64_t su, sc, eu, ec;
    uint32_t pixels;
    int64_t channels;
};

// Rows must number their outputs 1, 2 and so on in order. Each field is checked under a trace
// naming the output.
void expectRows(const std::vector<PatchRow>& rows, const std::vector<Expected>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("output " + std::to_string(i + 1));
        EXPECT_EQ(rows[i].output, static_cast<int>(i + 1));
        EXPECT_EQ(rows[i].startUniverse, expected[i].su);
        EXPECT_EQ(rows[i].startChannel, expected[i].sc);
        EXPECT_EQ(rows[i].endUniverse, expected[i].eu);
        EXPECT_EQ(rows[i].endChannel, expected[i].ec);
        EXPECT_EQ(rows[i].pixels, expected[i].pixels);
        EXPECT_EQ(rows[i].channels, expected[i].channels);
    }
}

// Worked: 171 RGB pixels from 1/1 take 513 channels and end at 2/3. 200 pixels in groups of 2 from
// 4/7 take 300 channels and end at 4/306. An output with no pixels ends one channel before its
// start, at 9/0.
TEST(PatchRows, FollowTheOutputLayoutOfEachKindOfRecord) {
    TGlintraCtrl perOutput = currentController({10, 0, 0, 1}, "", 3);
    setOutput(perOutput, 1, 1, 1, 171);
    setOutput(perOutput, 2, 4, 7, 200, 2);
    setOutput(perOutput, 3, 9, 1, 0);

    // Simple settings on a current record: the first output's start, its pixel count on all.
    TGlintraCtrl simple = currentController({10, 0, 0, 2}, "", 4);
    simple.SimpleConfig = 1;
    // Simple output 1 at 1/1 with 200 pixels takes 600 channels, 510 in universe 1 and 90 in
    // universe 2. Each next output starts on the following channel.
    setOutput(simple, 1, 1, 1, 200);
    setOutput(simple, 2, 40, 40, 1);  // stale table entries do not count

    TGlintraCtrl rgbw = currentController({10, 0, 0, 3}, "", 2);
    rgbw.LedType = 1;
    rgbw.SimpleConfig = 1;
    // 130 four-colour pixels take 520 channels of 512-channel universes, so output 1 from 3/1 ends
    // at 4/8 and output 2 runs from 4/9 to 5/16.
    setOutput(rgbw, 1, 3, 1, 130);

    // Legacy simple settings live in SacnUniv/SacnChan; any non-zero LED type is RGBW.
    TGlintraCtrl legacySimple = legacyController({10, 0, 0, 4});
    legacySimple.NumStrings = 4;
    legacySimple.SacnUniv = 2;
    legacySimple.SacnChan = 5;
    legacySimple.LedType = 2;
    // NumNodes[0] gives every output 100 pixels, 400 channels as RGBW. Output 1 takes 2/5-2/404,
    // and output 2 takes the 108 channels left to 512 plus 292 in universe 3.
    legacySimple.NumNodes[0] = 100;

    // An expandable chip in its normal mode: half of the outputs are usable.
    TGlintraCtrl expandable = currentController({10, 0, 0, 5}, "", 4);
    expandable.NumDrivers = 1;
    expandable.DriverExpandable = {1};
    setOutput(expandable, 1, 1, 1, 1);
    // Four outputs on the record but only two rows, each one pixel of 3 channels on its own
    // universe.
    setOutput(expandable, 2, 2, 1, 1);

    const struct {
        const char* name;
        TGlintraCtrl record;
        std::vector<Expected> rows;
    } cases[] = {
        {"per-output table, grouped and empty outputs",
         perOutput,
         {{1, 1, 2, 3, 171, 513}, {4, 7, 4, 306, 200, 300}, {9, 1, 9, 0, 0, 0}}},
        {"simple, 3 colours, end to end",
         simple,
         {{1, 1, 2, 90, 200, 600},
          {2, 91, 3, 180, 200, 600},
          {3, 181, 4, 270, 200, 600},
          {4, 271, 5, 360, 200, 600}}},
        {"simple, 4 colours", rgbw, {{3, 1, 4, 8, 130, 520}, {4, 9, 5, 16, 130, 520}}},
        {"legacy simple, RGBW",
         legacySimple,
         {{2, 5, 2, 404, 100, 400},
          {2, 405, 3, 292, 100, 400},
          {3, 293, 4, 180, 100, 400},
          {4, 181, 5, 68, 100, 400}}},
        {"expandable chip in normal mode", expandable, {{1, 1, 1, 3, 1, 3}, {2, 1, 2, 3, 1, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is stamped on every row as its controller index.
        expectRows(patchRowsOf(c.record, 7), c.rows);
        for (const auto& row : patchRowsOf(c.record, 7)) EXPECT_EQ(row.controller, 7u);
    }
}

TEST(PatchRows, LegacyRecordsStopAtSixteenOutputsAndBootloadersHaveNone) {
    TGlintraCtrl legacy = legacyController({10, 0, 0, 1});
    legacy.NumStrings = 32;  // more than a legacy record carries
    EXPECT_EQ(patchRowsOf(legacy, 0).size(), 16u);

    TGlintraCtrl tooMany = currentController({10, 0, 0, 2}, "", 200);
    // Outputs beyond kMaxOutputs get no rows.
    EXPECT_EQ(patchRowsOf(tooMany, 0).size(), kMaxOutputs);

    TGlintraCtrl bootloader = currentController({10, 0, 0, 3});
    bootloader.Firmware = u"Bootloader V3.1.0";
    // A firmware string naming a bootloader gives no rows at all.
    EXPECT_TRUE(patchRowsOf(bootloader, 0).empty());

    const std::vector<TGlintraCtrl> fleet{legacy, bootloader, tooMany};
    const auto rows = patchRows(fleet);
    // patchRows joins each record's rows in fleet order. The bootloader adds none, yet the next
    // record keeps its fleet index 2, and the last row is its output 32.
    ASSERT_EQ(rows.size(), 16u + kMaxOutputs);
    EXPECT_EQ(rows.front().controller, 0u);
    EXPECT_EQ(rows.back().controller, 2u);
    EXPECT_EQ(rows.back().output, 32);
}

// identityOf turns the record's UTF-16 fields into UTF-8 strings. controllerName joins them,
// writing the MAC with colons where the identity holds dashes and quoting the nickname only when
// there is one.
TEST(ControllerName, NamesTheControllerInUtf8OneWay) {
    TGlintraCtrl c = currentController({10, 77, 0, 11}, "Stage left");
    c.Nickname[10] = u'\u00e9';  // a byte above 127 from the wire
    const ControllerIdentity id = identityOf(c);
    EXPECT_EQ(id.nickname, "Stage left\u00e9");
    EXPECT_EQ(id.model, "Glintra 16 MkII");
    EXPECT_EQ(id.address, "10.77.0.11");
    EXPECT_EQ(id.mac, "02-47-4c-00-00-0b");
    EXPECT_EQ(controllerName(id),
              "Glintra 16 MkII \"Stage left\u00e9\" at 10.77.0.11 (02:47:4c:00:00:0b)");
    EXPECT_EQ(controllerName(legacyController({10, 0, 0, 9})),
              "Glintra 16 LR at 10.0.0.9 (02:47:4c:00:00:09)");
    // Control characters from the wire (an escape, a C1 control) never reach a terminal.
    c.Nickname[10] = u'\x1b';
    c.Nickname[11] = u'\x9b';
    // Both control characters come out as U+FFFD.
    EXPECT_EQ(controllerName(c),
              "Glintra 16 MkII \"Stage left\uFFFD\uFFFD\" at 10.77.0.11 (02:47:4c:00:00:0b)");
}

}  // namespace
}  // namespace glintra::fleet
