// The restore's plan per saved controller: found by MAC, missing, answering from two addresses,
// refused, or cloned onto a named controller.
#include "link/ops/RestoreOperation.h"

#include <gtest/gtest.h>

#include "GoldenRecords.h"

namespace glintra::ops {
namespace {

using State = RestoreTarget::State;

// A version-8 controller whose settings fit its own limits (as in the restore rules' tests),
// at 10.77.0.`ip` with MAC 02-47-4c-00-00-`mac`.
TGlintraCtrl at(uint8_t ip, uint8_t mac) {
    TGlintraCtrl c = golden::goldenRecords()[3].record;
    c.DriverChip = 1;
    c.CondensedMode = 0;
    c.CurrentIP = {10, 77, 0, ip};
    c.MAC = {2, 0x47, 0x4c, 0, 0, mac};
    return c;
}

TEST(RestoreOperation, EachSavedControllerIsPlannedOntoTheOneControllerWithItsMac) {
    const config::SavedController first = config::saveController(at(31, 31));
    const config::SavedController twin = config::saveController(at(33, 33));
    const config::SavedController absent = config::saveController(at(35, 35));
    TGlintraCtrl otherModel = at(36, 36);
    otherModel.ModelName = u"Glintra 4 MkII";
    const config::SavedController refused = config::saveController(otherModel);
    TGlintraCtrl renamed = at(31, 31);
    renamed.Nickname.fill(0);
    renamed.Nickname[0] = u'X';
    TGlintraCtrl sixteen = at(36, 36);

    const std::vector<TGlintraCtrl> listed{renamed, at(33, 33), at(34, 33), at(33, 33), sixteen};
    const std::vector<const config::SavedController*> chosen{&first, &twin, &absent, &refused};
    const std::vector<RestoreTarget> targets = planRestores(chosen, listed);
    ASSERT_EQ(targets.size(), 4u);

    EXPECT_EQ(targets[0].state, State::Planned);
    EXPECT_EQ(targets[0].listed, std::optional<std::size_t>{0});
    ASSERT_EQ(targets[0].plan.changes.size(), 1u);
    EXPECT_EQ(targets[0].plan.changes[0].field, "nickname");
    EXPECT_FALSE(targets[0].plan.clone);

    // The same address answering twice is one controller; a second address is not.
    EXPECT_EQ(targets[1].state, State::AnsweredTwice);
    EXPECT_EQ(targets[1].listed, std::nullopt);
    EXPECT_EQ(targets[1].addresses, (std::vector<Ipv4>{{10, 77, 0, 33}, {10, 77, 0, 34}}));

    EXPECT_EQ(targets[2].state, State::NotFound);
    EXPECT_EQ(targets[3].state, State::Refused);
    EXPECT_FALSE(targets[3].plan.refusal.empty());
}

TEST(RestoreOperation, ACloneGoesOntoTheNamedControllerEvenWhenTheMacAnswersTwice) {
    const config::SavedController twin = config::saveController(at(33, 33));
    const std::vector<TGlintraCtrl> listed{at(33, 33), at(34, 33), at(40, 40)};
    const std::vector<const config::SavedController*> chosen{&twin};
    for (std::size_t onto : {std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(onto);
        const std::vector<RestoreTarget> targets = planRestores(chosen, listed, {}, onto);
        ASSERT_EQ(targets.size(), 1u);
        EXPECT_EQ(targets[0].state, State::Planned);
        EXPECT_EQ(targets[0].listed, std::optional<std::size_t>{onto});
        EXPECT_EQ(targets[0].plan.clone, onto == 2);
    }
}

}  // namespace
}  // namespace glintra::ops
