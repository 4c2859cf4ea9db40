// Which controllers a backup holds: each MAC once, a MAC answering from several addresses only
// when the user named the one to keep, controllers without a configuration left out.
#include "rules/restore/BackupCandidates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GoldenRecords.h"
#include "model/ControllerRules.h"

namespace glintra::restore {
namespace {

// A current controller at 10.77.0.`ip` with MAC 02-47-4c-00-00-`mac`.
TGlintraCtrl at(uint8_t ip, uint8_t mac) {
    // Copies a fixed sample record so every other field comes from it; only the address and MAC
    // are set here.
    TGlintraCtrl c = golden::goldenRecords()[3].record;
    c.CurrentIP = {10, 77, 0, ip};
    // MAC byte 31 shows as "1f" in the conflict texts below.
    c.MAC = {2, 0x47, 0x4c, 0, 0, mac};
    return c;
}

TGlintraCtrl inBootloader(uint8_t ip, uint8_t mac) {
    TGlintraCtrl c = at(ip, mac);
    // This firmware text marks the record as a bootloader, which the backup leaves out.
    c.Firmware = u"Bootloader";
    return c;
}

std::vector<std::string> addressesOf(const std::vector<TGlintraCtrl>& records) {
    std::vector<std::string> out;
    // Addresses as text, in the order the chosen records hold them.
    for (const auto& r : records) out.push_back(addressText(r.CurrentIP));
    return out;
}

std::vector<std::string> conflictsOf(const BackupCandidates& chosen) {
    std::vector<std::string> out;
    // Renders each conflict with answeredTwiceText, so the test checks the user-facing wording,
    // including the address count spelled out as a word.
    for (const auto& c : chosen.answeredTwice) out.push_back(answeredTwiceText(c, macText(c.mac)));
    return out;
}

// A MAC seen at one address, even twice, is written once. A MAC seen at several addresses is
// written only when exactly one of its addresses is in keep; otherwise it is reported and withheld
// while other MACs are still written.
TEST(BackupCandidates, EachMacIsWrittenOnceOrTheBackupStops) {
    using Strings = std::vector<std::string>;
    const struct {
        const char* name;
        std::vector<TGlintraCtrl> found;
        std::vector<Ipv4> keep;
        Strings written;
        Strings conflicts;
    } cases[] = {
        {"distinct controllers", {at(31, 31), at(33, 33)}, {}, {"10.77.0.31", "10.77.0.33"}, {}},
        {"one controller answering twice from its address", {at(31, 31), at(31, 31)}, {},
         {"10.77.0.31"}, {}},
        {"a MAC at two addresses", {at(31, 31), at(33, 33), at(32, 31)}, {},
         {"10.77.0.33"}, {"02-47-4c-00-00-1f answers from two addresses, 10.77.0.31 and 10.77.0.32"}},
        {"a MAC at three addresses", {at(31, 31), at(32, 31), at(34, 31)}, {}, {},
         {"02-47-4c-00-00-1f answers from three addresses, 10.77.0.31, 10.77.0.32 and "
          "10.77.0.34"}},
        {"the one to keep named", {at(31, 31), at(33, 33), at(32, 31)}, {{10, 77, 0, 32}},
         {"10.77.0.32", "10.77.0.33"}, {}},
        {"both named: still two", {at(31, 31), at(32, 31)}, {{10, 77, 0, 31}, {10, 77, 0, 32}},
         {}, {"02-47-4c-00-00-1f answers from two addresses, 10.77.0.31 and 10.77.0.32"}},
        {"an address of another controller named", {at(31, 31), at(32, 31), at(33, 33)},
         {{10, 77, 0, 33}}, {"10.77.0.33"},
         {"02-47-4c-00-00-1f answers from two addresses, 10.77.0.31 and 10.77.0.32"}},
        {"the twin in its bootloader has nothing to back up", {at(31, 31), inBootloader(32, 31)},
         {}, {"10.77.0.31"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BackupCandidates chosen = chooseBackupCandidates(c.found, c.keep);
        EXPECT_EQ(addressesOf(chosen.records), c.written);
        EXPECT_EQ(conflictsOf(chosen), c.conflicts);
        // ok() holds exactly when no conflict was reported.
        EXPECT_EQ(chosen.ok(), c.conflicts.empty());
    }
}

TEST(BackupCandidates, ControllersWithoutAConfigurationAreLeftOutWithTheReason) {
    TGlintraCtrl newer = at(34, 34);
    // A record of protocol version 200 must be left out, with a reason that names the version.
    newer.QuorvaneProtVer = 200;
    const std::vector<TGlintraCtrl> found{inBootloader(15, 15), at(31, 31), newer};
    // Called without a keep list.
    const BackupCandidates chosen = chooseBackupCandidates(found);
    EXPECT_EQ(addressesOf(chosen.records), std::vector<std::string>{"10.77.0.31"});
    // Left-out records stay in the order they were found, each with its reason.
    ASSERT_EQ(chosen.leftOut.size(), 2u);
    EXPECT_EQ(addressText(chosen.leftOut[0].record.CurrentIP), "10.77.0.15");
    EXPECT_EQ(chosen.leftOut[0].reason, "the controller runs its bootloader");
    EXPECT_EQ(addressText(chosen.leftOut[1].record.CurrentIP), "10.77.0.34");
    EXPECT_NE(chosen.leftOut[1].reason.find("protocol version 200"), std::string::npos);
    // Leaving records out is not a conflict, so the backup still counts as ok.
    EXPECT_TRUE(chosen.ok());
}

}  // namespace
}  // namespace glintra::restore
