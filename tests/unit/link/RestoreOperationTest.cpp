// The restore's plan per saved controller: found by MAC, missing, answering from two addresses,
// refused, or cloned onto a named controller; and the policy of restore and the xLights import:
// what is sent, what is not, and what counts against the job.
#include "link/ops/RestoreOperation.h"

#include "link/ops/RestorePolicy.h"

#include <gtest/gtest.h>

#include "GoldenRecords.h"

namespace glintra::ops {
namespace {

using State = RestoreTarget::State;

// A version-8 controller whose settings fit its own limits (as in the restore rules' tests),
// at 10.77.0.`ip` with MAC 02-47-4c-00-00-`mac`.
TGlintraCtrl at(uint8_t ip, uint8_t mac) {
    // Starts from the fourth golden record and fixes the driver chip and condensed mode. Only the
    // last byte of the address and the last byte of the MAC vary, so `at(33, 33)` and `at(34, 33)`
    // are one MAC answering from two addresses.
    TGlintraCtrl c = golden::goldenRecords()[3].record;
    c.DriverChip = 1;
    c.CondensedMode = 0;
    c.CurrentIP = {10, 77, 0, ip};
    c.MAC = {2, 0x47, 0x4c, 0, 0, mac};
    return c;
}

// Four saved controllers meet five listed ones: MAC 31 once (renamed), MAC 33 at .33 twice and at
// .34, and MAC 36 once. MAC 35 is listed nowhere. Each saved controller gets one target, in the
// order chosen.
TEST(RestoreOperation, EachSavedControllerIsPlannedOntoTheOneControllerWithItsMac) {
    const config::SavedController first = config::saveController(at(31, 31));
    const config::SavedController twin = config::saveController(at(33, 33));
    const config::SavedController absent = config::saveController(at(35, 35));
    TGlintraCtrl otherModel = at(36, 36);
    otherModel.ModelName = u"Glintra 4 MkII";
    const config::SavedController refused = config::saveController(otherModel);
    // Clearing the nickname and writing only "X" leaves the listed controller different from
    // `first` in its nickname alone, hence exactly one planned change below.
    TGlintraCtrl renamed = at(31, 31);
    renamed.Nickname.fill(0);
    renamed.Nickname[0] = u'X';
    TGlintraCtrl sixteen = at(36, 36);

    // The record at .33 appears twice on purpose: a repeated address must not count as a second
    // answer.
    const std::vector<TGlintraCtrl> listed{renamed, at(33, 33), at(34, 33), at(33, 33), sixteen};
    const std::vector<const config::SavedController*> chosen{&first, &twin, &absent, &refused};
    const std::vector<RestoreTarget> targets = planRestores(chosen, listed);
    ASSERT_EQ(targets.size(), 4u);

    EXPECT_EQ(targets[0].state, State::Planned);
    EXPECT_EQ(targets[0].listed, std::optional<std::size_t>{0});
    ASSERT_EQ(targets[0].plan.changes.size(), 1u);
    EXPECT_EQ(targets[0].plan.changes[0].field, "nickname");
    // Found by its own MAC, so the plan is an ordinary restore, not a clone.
    EXPECT_FALSE(targets[0].plan.clone);

    // The same address answering twice is one controller; a second address is not.
    EXPECT_EQ(targets[1].state, State::AnsweredTwice);
    // No single listed row is chosen; instead each distinct address that answered with the MAC is
    // kept, .33 only once.
    EXPECT_EQ(targets[1].listed, std::nullopt);
    EXPECT_EQ(targets[1].addresses, (std::vector<Ipv4>{{10, 77, 0, 33}, {10, 77, 0, 34}}));

    EXPECT_EQ(targets[2].state, State::NotFound);
    // The listed controller with MAC 36 reports another model name than the saved one, and the
    // plan says why it refuses.
    EXPECT_EQ(targets[3].state, State::Refused);
    EXPECT_FALSE(targets[3].plan.refusal.empty());
}

// The fourth argument names the listed row to restore onto. Row 1 (.34) carries the saved MAC 33,
// so the plan is no clone; row 2 (MAC 40) is another controller, so it is.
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

// One backup of six controllers, each in another situation, the refused one in the middle: the
// policy decides on each alone, and only those whose settings change are sent.
TEST(RestorePolicy, EachControllerIsSentOnlyWhenItsSettingsChange) {
    // The listed side of the six cases below, matched to them by MAC: 31 renamed, 32 as saved, 34
    // of another model, 36 at .35 and .36, and 37 with a red gamma of 27. MAC 33 is missing.
    TGlintraCtrl renamed = at(31, 31);
    renamed.Nickname.fill(0);
    renamed.Nickname[0] = u'X';
    TGlintraCtrl otherModel = at(34, 34);
    otherModel.ModelName = u"Glintra 4 MkII";
    TGlintraCtrl moreGamma = at(37, 37);
    moreGamma.Gamma[0] = 27;
    const std::vector<TGlintraCtrl> listed{renamed,    at(32, 32), at(34, 34),
                                           at(35, 36), at(36, 36), moreGamma};

    const struct {
        const char* name;
        config::SavedController saved;
        Disposition disposition;
    } cases[] = {
        {"a field changes", config::saveController(at(31, 31)), Disposition::Send},
        {"already as saved", config::saveController(at(32, 32)), Disposition::Unchanged},
        {"plan refused (another model)", config::saveController(otherModel), Disposition::Refused},
        {"not listed", config::saveController(at(33, 33)), Disposition::Refused},
        {"MAC answering from two addresses", config::saveController(at(36, 36)),
         Disposition::Refused},
        {"a field changes after a refusal", config::saveController(at(37, 37)), Disposition::Send},
    };
    // Pointers into `cases`, which outlives `targets`, so each plan is judged against the saved
    // record in its own case.
    std::vector<const config::SavedController*> chosen;
    for (const auto& c : cases) chosen.push_back(&c.saved);
    const std::vector<RestoreTarget> targets = planRestores(chosen, listed);
    ASSERT_EQ(targets.size(), std::size(cases));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(dispositionOf(targets[i]), cases[i].disposition);
    }

    // Only targets 0 and 5 change settings; the result points at their plans inside `targets`, in
    // target order.
    const std::vector<const restore::RestorePlan*> sent = plansToSend(targets);
    EXPECT_EQ(sent, (std::vector<const restore::RestorePlan*>{&targets[0].plan, &targets[5].plan}));
    // Six targets: 2 to send, 1 unchanged and 3 refused, whichever way each was refused.
    const DispositionCounts counts = countDispositions(targets);
    EXPECT_EQ(counts.send, 2);
    EXPECT_EQ(counts.unchanged, 1);
    EXPECT_EQ(counts.refused, 3);
    // Sending the others does not make up for a refusal.
    EXPECT_FALSE(everyControllerTaken(counts, 0));
    // The first two targets, one sent and one unchanged, count as every controller taken; with 1
    // as the second argument the same counts no longer pass.
    EXPECT_TRUE(everyControllerTaken(countDispositions(std::span(targets).first(2)), 0));
    EXPECT_FALSE(everyControllerTaken(countDispositions(std::span(targets).first(2)), 1));
}

TEST(RestorePolicy, AnXLightsControllerIsSentOnlyWhenItsSettingsChange) {
    using Import = show::ImportEntry::State;
    // Builds an import entry in the given state; with `changes` it carries one planned change of
    // the start universe from 1 to 11, so a sendable plan is not empty.
    const auto entry = [](Import state, bool changes) {
        show::ImportEntry e;
        e.state = state;
        if (changes) e.plan.changes.push_back({"startUniverse", "1", "11"});
        return e;
    };
    const struct {
        const char* name;
        show::ImportEntry entry;
        Disposition disposition;
    } cases[] = {
        {"changes", entry(Import::Changes, true), Disposition::Send},
        {"unchanged", entry(Import::Unchanged, false), Disposition::Unchanged},
        {"refused", entry(Import::Refused, false), Disposition::Refused},
        {"no controller at its IP", entry(Import::NotFound, false), Disposition::Refused},
        {"inactive", entry(Import::LeftAlone, false), Disposition::LeftAlone},
    };
    std::vector<show::ImportEntry> entries;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dispositionOf(c.entry), c.disposition);
        entries.push_back(c.entry);
    }
    // Only the entry with changes gives a plan to send, pointing into `entries`, not into `cases`.
    EXPECT_EQ(plansToSend(entries), (std::vector<const restore::RestorePlan*>{&entries[0].plan}));
    const DispositionCounts counts = countDispositions(entries);
    // Refused and not found both count as refused; the inactive entry is counted apart.
    EXPECT_EQ(counts.refused, 2);
    EXPECT_EQ(counts.leftAlone, 1);
    // Controllers left alone are no failure.
    entries.erase(entries.begin() + 2, entries.begin() + 4);
    EXPECT_TRUE(everyControllerTaken(countDispositions(entries), 0));
}

}  // namespace
}  // namespace glintra::ops
