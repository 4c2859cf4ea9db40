/*
 * Exercises planRestore, which takes a saved backup and the target controller's current record and
 * returns a RestorePlan. The plan is either a refusal text, or a record to send with a clone flag,
 * the fields kept at the target's values and the list of field changes. Fixtures build a current
 * and a legacy controller from golden records, a factory-reset copy of each, and variants edited
 * through a lambda. The tests cover restoring onto the same unit, cloning onto another unit with
 * and without the network and name options, each refusal text, and how pixel limits depend on the
 * settings being restored.
 */
#include "rules/restore/RestoreRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "GoldenRecords.h"
#include "RecordExpect.h"
#include "model/config/ConfigFields.h"

namespace glintra::restore {

// Lets gtest print a FieldChange in failure messages as "field: from -> to" rather than as raw
// bytes.
void PrintTo(const FieldChange& c, std::ostream* os) {
    *os << c.field << ": " << c.from << " -> " << c.to;
}
// Member-wise equality over field, from and to, which EXPECT_EQ needs to compare single entries of
// plan.changes.
bool operator==(const FieldChange& a, const FieldChange& b) {
    return a.field == b.field && a.from == b.from && a.to == b.to;
}

namespace {

using config::saveController;
using golden::goldenRecords;
using Edit = std::function<void(TGlintraCtrl&)>;

// A current controller whose settings fit its own limits: version 8, 16 outputs of up to 256
// pixels, RGBW (765 pixels per output), three chips of which the second is chosen.
TGlintraCtrl currentController() {
    TGlintraCtrl c = goldenRecords()[3].record;
    // The refusal cases start from these two settings; only the expanded-outputs case turns
    // CondensedMode back on.
    c.DriverChip = 1;
    c.CondensedMode = 0;
    return c;
}

// "Glintra 16", 16 outputs of RGB pixels (340 per output).
TGlintraCtrl legacyController() {
    TGlintraCtrl c = goldenRecords()[6].record;
    c.CondensedMode = 0;
    // Gives outputs 1 to 16 the counts 170 to 185, all different and all unlike the reset's 50, so
    // a restore that dropped or shifted an output shows in the record comparison.
    for (std::size_t i = 0; i < 16; ++i) c.NumNodes[i] = 170 + i;
    return c;
}

// Takes the record by value, so the edit changes only the returned copy and not the caller's.
TGlintraCtrl edited(TGlintraCtrl c, const Edit& edit) {
    edit(c);
    return c;
}

// The same controller after a factory reset: other address, name and outputs.
TGlintraCtrl afterReset(const TGlintraCtrl& saved) {
    return edited(saved, [](TGlintraCtrl& c) {
        // Flipping DHCP instead of setting it makes it differ from the saved value whatever the
        // golden record holds, so "dhcp" is one of the expected changes.
        c.DHCP = c.DHCP == 1 ? 0 : 1;
        c.StaticIP = {192, 168, 1, 100};
        c.Nickname.fill(0);
        std::fill_n(c.NumNodes.begin(), 16, 50);
    });
}

TEST(RestoreRules, TheSameControllerGetsEverythingBack) {
    // The reset target keeps the saved MAC and model, and the plan is expected to be a plain
    // restore, not a clone, with nothing kept.
    for (const TGlintraCtrl& saved : {currentController(), legacyController()}) {
        const TGlintraCtrl target = afterReset(saved);
        // saveController puts the record into the backup form that planRestore reads.
        const RestorePlan plan = planRestore(saveController(saved), target);
        ASSERT_TRUE(plan.ok()) << plan.refusal;
        EXPECT_FALSE(plan.clone);
        golden::expectSameRecord(plan.record, saved);
        EXPECT_EQ(plan.keptFields, std::vector<std::string>{});
        std::vector<std::string> changed;
        for (const auto& change : plan.changes) changed.push_back(change.field);
        // Only the four fields the reset touched are listed, and in this order.
        EXPECT_EQ(changed, (std::vector<std::string>{"dhcp", "staticIp", "nickname", "pixels"}));
    }
    const RestorePlan plan =
        planRestore(saveController(currentController()), afterReset(currentController()));
    // from is the target's value and to is the backup's, both as display text; index 1 is staticIp
    // by the order checked above.
    EXPECT_EQ(plan.changes[1], (FieldChange{"staticIp", "192.168.1.100", "192.168.0.51"}));
    // An all-zero nickname is shown as empty text.
    EXPECT_EQ(plan.changes[2], (FieldChange{"nickname", "", "Stage left"}));
}

// A clone onto another unit of the same model keeps that unit's own address settings and name
// unless asked for them.
TEST(RestoreRules, ACloneLeavesAddressAndNameAlone) {
    for (const TGlintraCtrl& source : {currentController(), legacyController()}) {
        const TGlintraCtrl target = edited(afterReset(source), [](TGlintraCtrl& c) {
            // Flipping every bit of the last MAC byte makes the target another unit of the same
            // model; the plan keeps the target's MAC.
            c.MAC[5] ^= 0xFF;
            // The target's own subnet mask and a different protocol give one field the clone keeps
            // and one it restores.
            c.SM = {255, 0, 0, 0};
            c.Protocol = 0;
        });
        const auto saved = saveController(source);

        const RestorePlan clone = planRestore(saved, target);
        ASSERT_TRUE(clone.ok()) << clone.refusal;
        EXPECT_TRUE(clone.clone);
        // Kept fields are listed in this order and hold the target's values, as the next four
        // checks show.
        EXPECT_EQ(clone.keptFields,
                  (std::vector<std::string>{"dhcp", "staticIp", "subnetMask", "nickname"}));
        EXPECT_EQ(clone.record.DHCP, target.DHCP);
        EXPECT_EQ(clone.record.StaticIP, target.StaticIP);
        EXPECT_EQ(clone.record.SM, target.SM);
        EXPECT_EQ(clone.record.Nickname, target.Nickname);
        // Output sizes and protocol still come from the backup.
        EXPECT_EQ(clone.record.NumNodes, source.NumNodes);
        EXPECT_EQ(clone.record.Protocol, source.Protocol);
        EXPECT_EQ(clone.record.MAC, target.MAC);
        std::vector<std::string> changed;
        for (const auto& change : clone.changes) changed.push_back(change.field);
        // Kept fields are not counted as changes, so only protocol and pixels remain.
        EXPECT_EQ(changed, (std::vector<std::string>{"protocol", "pixels"}));

        // withNetwork takes DHCP, address and mask from the backup, leaving only the nickname
        // kept.
        const RestorePlan network = planRestore(saved, target, {.withNetwork = true});
        EXPECT_EQ(network.keptFields, std::vector<std::string>{"nickname"});
        EXPECT_EQ(network.record.StaticIP, source.StaticIP);
        EXPECT_EQ(network.record.SM, source.SM);
        EXPECT_EQ(network.record.Nickname, target.Nickname);

        // With both options nothing is kept and the nickname also comes from the backup.
        const RestorePlan everything =
            planRestore(saved, target, {.withNetwork = true, .withName = true});
        EXPECT_EQ(everything.keptFields, std::vector<std::string>{});
        EXPECT_EQ(everything.record.Nickname, source.Nickname);
    }
}

// Each case pairs a backup with a target and the exact refusal text; whatever the reason, a
// refused plan carries no changes.
TEST(RestoreRules, RefusesWhatTheTargetCannotTake) {
    const TGlintraCtrl current = currentController();
    const TGlintraCtrl legacy = legacyController();
    const TGlintraCtrl four = goldenRecords()[7].record;  // "Glintra 4 Pro"
    const struct {
        const char* name;
        TGlintraCtrl saved;
        TGlintraCtrl target;
        const char* refusal;
    } cases[] = {
        {"other model", current, edited(current, [](auto& c) { c.ModelName = u"Glintra 4"; }),
         "the backup is of a \"Glintra 16\", this controller is a \"Glintra 4\""},
        {"other legacy model", legacy, four,
         "the backup is of a \"Glintra 16\", this controller is a \"Glintra 4 Pro\""},
        {"other generation", legacy, edited(current, [](auto& c) { c.ModelName = u"Glintra 16"; }),
         "the backup is of a controller speaking the legacy protocol, this controller speaks "
         "protocol version 8"},
        {"newer protocol", current, edited(current, [](auto& c) { c.QuorvaneProtVer = 9; }),
         "this controller speaks protocol version 9, newer than this program knows"},
        {"bootloader", current, edited(current, [](auto& c) { c.Firmware = u"Bootloader 1.3"; }),
         "this controller runs its bootloader"},
        {"backup of a bootloader", edited(current, [](auto& c) { c.Firmware = u"Bootloader 1.3"; }),
         current, "the backup was taken while the controller ran its bootloader"},
        {"more outputs", edited(current, [](auto& c) { c.NumStrings = 32; }), current,
         "pixels: the backup has 32 outputs, this controller 16"},
        {"more DMX512 outputs", edited(current, [](auto& c) { c.DMXOutputs = 4; }), current,
         "dmxOn: the backup has 4 DMX512 outputs, this controller 2"},
        {"too many pixels", edited(current, [](auto& c) { c.NumNodes[4] = 766; }), current,
         "pixels: output 5 asks for 766 pixels, this controller allows 765"},
        {"too many RGB pixels",
         edited(current,
                [](auto& c) {
                    // With LedType 0 the expected allowance on this output rises from 765 to 1020,
                    // so 1021 is one over.
                    c.LedType = 0;
                    c.NumNodes[0] = 1021;
                }),
         current, "pixels: output 1 asks for 1021 pixels, this controller allows 1020"},
        {"too many pixels, expanded outputs",  // the second chip can expand: half the pixels
         edited(current,
                [](auto& c) {
                    // With CondensedMode 1 the allowance falls to 382; fifteen outputs at that
                    // limit pass and only output 16, at 383, is refused.
                    c.CondensedMode = 1;
                    std::fill_n(c.NumNodes.begin(), 16, 382);
                    c.NumNodes[15] = 383;
                }),
         current, "pixels: output 16 asks for 383 pixels, this controller allows 382"},
        {"too many pixels, smaller target", current,
         edited(current, [](auto& c) { c.MaxPixels = 300; }),
         "pixels: output 1 asks for 256 pixels, this controller allows 225"},
        {"too many legacy pixels", edited(legacy, [](auto& c) { c.NumNodes[15] = 341; }), legacy,
         "pixels: output 16 asks for 341 pixels, this controller allows 340"},
        {"too many legacy RGBW pixels",
         edited(legacy,
                [](auto& c) {
                    // On the legacy model LedType 1 lowers the allowance from 340 to 256.
                    c.LedType = 1;
                    c.NumNodes[0] = 257;
                }),
         legacy, "pixels: output 1 asks for 257 pixels, this controller allows 256"},
        {"chip outside the list", edited(current, [](auto& c) { c.DriverChip = 3; }), current,
         "pixelIc: chip 3 is not in this controller's list of 3 chips"},
        {"field the target lacks", edited(current, [](auto& c) { c.QuorvaneProtVer = 6; }),
         edited(current, [](auto& c) { c.QuorvaneProtVer = 5; }),
         "gammaWhite: not a setting of a controller speaking protocol version 5"},
    };
    for (const auto& c : cases) {
        // Each backup is converted by saveController before planning, as in the passing tests.
        const RestorePlan plan = planRestore(saveController(c.saved), c.target);
        EXPECT_FALSE(plan.ok()) << c.name;
        EXPECT_EQ(plan.refusal, c.refusal) << c.name;
        EXPECT_EQ(plan.changes.size(), 0u) << c.name;
    }
}

TEST(RestoreRules, LimitsFollowWhatIsRestored) {
    // Unexpanded outputs of an expandable chip: only the first half are usable, so the others
    // are not held to a limit; a legacy 4-output model allows 680 RGB pixels.
    const TGlintraCtrl current = edited(currentController(), [](auto& c) { c.NumNodes[8] = 5000; });
    // Restoring a record onto itself leaves only the limit checks to decide; the 5000 on output 9
    // passes.
    EXPECT_TRUE(planRestore(saveController(current), current).ok());
    const TGlintraCtrl four = edited(goldenRecords()[7].record, [](auto& c) {
        c.LedType = 0;
        // 680 is exactly this legacy 4-output model's RGB allowance, so it must pass.
        c.NumNodes[3] = 680;
        c.NumNodes[4] = 9000;  // beyond the model's 4 outputs
    });
    EXPECT_TRUE(planRestore(saveController(four), four).ok());
    const auto invalid = edited(current, [](auto& c) { c.Protocol = 3; });
    // A value outside its field's range is refused with the field name and bound, even when backup
    // and target are the same record.
    EXPECT_EQ(planRestore(saveController(invalid), current).refusal, "protocol: 3 is above 2");
}

}  // namespace
}  // namespace glintra::restore
