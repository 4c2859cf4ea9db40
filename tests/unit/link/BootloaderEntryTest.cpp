// The bootloader entry's outcomes that need no controller: one already in its bootloader is
// taken as it is, and a request that cannot leave the machine ends the entry at once with a
// message naming the controller. Switching, silence and a controller that stays in its
// firmware are played by the simulated fleet in the end-to-end tests.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "GoldenDatagrams.h"
#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/ops/BootloaderEntry.h"
#include "protocol/PollReply.h"

namespace glintra {
namespace {

TGlintraCtrl current() {
    return decodePollReply(golden::currentReply(golden::sampleCurrentReply(), 8).data()).value();
}

TGlintraCtrl legacy() {
    return decodePollReplyLegacy(golden::legacyReply({}).data()).value();
}

TGlintraCtrl inBootloader(TGlintraCtrl record) {
    record.Firmware = u"Bootloader 1.2";
    return record;
}

TEST(BootloaderEntry, EndsWithoutWaitingWhenThereIsNothingToWaitFor) {
    const struct {
        const char* name;
        TGlintraCtrl record;
        ops::BootloaderEntry::Outcome outcome;
        SendOutcome request;
        bool messageNamesController;
    } cases[] = {
        // Nothing is sent to a controller that already answers from its bootloader.
        {"current, in its bootloader", inBootloader(current()),
         ops::BootloaderEntry::Outcome::Entered, SendOutcome::NotSent, false},
        {"legacy, in its bootloader", inBootloader(legacy()),
         ops::BootloaderEntry::Outcome::Entered, SendOutcome::NotSent, false},
        // The link has no socket: the request cannot be sent, and nobody waits a second for a
        // controller that was never asked.
        {"current, request fails", current(), ops::BootloaderEntry::Outcome::RequestNotSent,
         SendOutcome::Failed, true},
        {"legacy, request fails", legacy(), ops::BootloaderEntry::Outcome::RequestNotSent,
         SendOutcome::Failed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerLink unbound;
        ops::BootloaderEntry entry(unbound);
        QSignalSpy finished(&entry, &ops::BootloaderEntry::finished);
        const ops::BootloaderEntry::Result result = entry.run(c.record);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.request, c.request);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(entry.running());
        EXPECT_FALSE(unbound.repliesWatched());
        if (c.messageNamesController) {
            EXPECT_EQ(
                result.message.toStdString(),
                "Could not ask " + nameOf(c.record).toStdString() + " to start its bootloader.");
        } else {
            EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
        }
    }
}

}  // namespace
}  // namespace glintra
