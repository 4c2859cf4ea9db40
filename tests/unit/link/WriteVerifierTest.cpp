/*
 * Checks that a write is confirmed by the controller's next poll reply. `expect` arms a
 * WriteVerifier with the record that was sent, optionally limited to a set of fields and given a
 * time limit. A reply carrying the same MAC settles it with `verified` or `disagreed`, the latter
 * listing the differing fields. Replies from another MAC leave it waiting, and silence past the
 * limit emits `unanswered`. ControllerLink feeds datagrams both to its table and to its verifier,
 * but only when the sender is the address the datagram names.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <functional>
#include <string>
#include <vector>

#include "GoldenDatagrams.h"
#include "link/ControllerLink.h"
#include "link/WriteVerifier.h"
#include "model/config/ConfigFields.h"
#include "protocol/PollReply.h"
#include "rules/fleet/ControllerName.h"

namespace glintra {
namespace {

using golden::Bytes;

// Builds the sample current reply afresh on each call; its size is passed as the reply length
// wherever a reply is taken.
Bytes currentBytes() {
    return golden::currentReply(golden::sampleCurrentReply(), 8);
}

// The address the sample replies name, and so the address they come from.
const Ipv4 kSender{192, 168, 0, 50};

// `value()` throws if the bytes do not decode, stopping the test at the broken sample.
TGlintraCtrl decoded(const Bytes& bytes) {
    return decodePollReply(bytes.data()).value();
}

// Keeps only the field names, in the order the verifier reports them, so each case compares plain
// strings.
std::vector<std::string> fieldsOf(const std::vector<config::FieldDifference>& differences) {
    std::vector<std::string> names;
    for (const auto& d : differences) names.push_back(d.field);
    return names;
}

// Each case edits a copy of the reported record into what was "sent", then the controller answers
// with the unedited record. So every edited field within `onlyFields` (all fields when it is
// empty) must come back as differing.
TEST(WriteVerifier, ComparesTheNextReplyOfTheControllerWithWhatWasSent) {
    const TGlintraCtrl reported = decoded(currentBytes());
    const auto network = config::fieldNamesIn(config::FieldGroup::Network);
    const struct {
        const char* name;
        std::function<void(TGlintraCtrl&)> edit;
        std::vector<std::string> onlyFields;
        std::vector<std::string> differing;
    } cases[] = {
        {"taken", [](TGlintraCtrl&) {}, {}, {}},
        {"nickname kept", [](TGlintraCtrl& r) { r.Nickname[0] = u'X'; }, {}, {"nickname"}},
        {"two fields kept",
         [](TGlintraCtrl& r) {
             r.Gamma[0] = 27;
             // Flipped between 0 and 1, so it differs whatever the sample holds.
             r.DHCP = r.DHCP ? 0 : 1;
         },
         {},
         {"dhcp", "gammaRed"}},
        // A network settings message carries the address settings only.
        {"network: name not compared", [](TGlintraCtrl& r) { r.Nickname[0] = u'X'; }, network, {}},
        {"network: address kept",
         [](TGlintraCtrl& r) { r.StaticIP[3] ^= 1; },
         network,
         {"staticIp"}},
    };
    // A fresh verifier and fresh spies per case keep one case's signals out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteVerifier verifier;
        QSignalSpy verified(&verifier, &WriteVerifier::verified);
        QSignalSpy disagreed(&verifier, &WriteVerifier::disagreed);
        TGlintraCtrl sent = reported;
        c.edit(sent);
        verifier.expect(sent, c.onlyFields);

        // Another controller's reply settles nothing.
        TGlintraCtrl other = reported;
        // Changing the last MAC byte makes the reply another controller's.
        other.MAC[5] ^= 0xFF;
        verifier.takeReply(other, currentBytes().data().size());
        EXPECT_TRUE(verifier.waiting());

        verifier.takeReply(reported, currentBytes().data().size());
        EXPECT_FALSE(verifier.waiting());
        if (c.differing.empty()) {
            EXPECT_EQ(verified.size(), 1);
            EXPECT_EQ(disagreed.size(), 0);
        } else {
            ASSERT_EQ(disagreed.size(), 1);
            // The second signal argument carries the differences; the first is not checked here.
            const auto differences = disagreed[0][1].value<std::vector<config::FieldDifference>>();
            EXPECT_EQ(fieldsOf(differences), c.differing);
        }
    }
}

// The sent record comes from a 384-byte legacy reply with LED type 1. A reported reply with LED
// type 0 that is only 383 bytes long yields no differences, while at 388 bytes the LED type
// differs.
TEST(WriteVerifier, ALegacyReplyWithoutTheLedTypeIsNotHeldAgainstIt) {
    golden::LegacyReply reply;
    reply.ledType = 1;
    const TGlintraCtrl sent = decodePollReplyLegacy(golden::legacyReply(reply, 384).data()).value();
    // The controller runs RGB pixels: only a reply long enough to say so shows the difference.
    reply.ledType = 0;
    for (const std::size_t length : {383u, 388u}) {
        const Bytes bytes = golden::legacyReply(reply, length);
        const TGlintraCtrl reported = decodePollReplyLegacy(bytes.data()).value();
        const auto differing = fieldsOf(replyDifferences(sent, reported, bytes.data().size()));
        EXPECT_EQ(differing,
                  length == 383 ? std::vector<std::string>{} : std::vector<std::string>{"ledType"})
            << length;
    }
}

TEST(WriteVerifier, SilenceIsReportedOnceTheLimitPasses) {
    WriteVerifier verifier;
    QSignalSpy unanswered(&verifier, &WriteVerifier::unanswered);
    const TGlintraCtrl sent = decoded(currentBytes());
    // The third argument is a limit of 1. `wait()` runs the event loop until `unanswered` arrives
    // carrying the sent record, matched here by MAC.
    verifier.expect(sent, {}, 1);
    ASSERT_TRUE(unanswered.wait());
    EXPECT_EQ(unanswered[0][0].value<TGlintraCtrl>().MAC, sent.MAC);
    EXPECT_FALSE(verifier.waiting());
}

// The first datagram lists the controller. The second, identical one arrives while a write with
// another green gamma is expected, so it must reach the verifier as a disagreement and still
// update the existing row rather than add one.
TEST(WriteVerifier, TheLinkChecksAReplyFromAControllerItListsAlready) {
    ControllerLink link;
    const Bytes bytes = currentBytes();
    link.handleDatagram(bytes.data(), kSender);
    ASSERT_EQ(link.table().rowCount(), 1u);

    QSignalSpy disagreed(&link.verifier(), &WriteVerifier::disagreed);
    TGlintraCtrl sent = decoded(bytes);
    sent.Gamma[1] = 31;
    link.verifier().expect(sent);
    link.handleDatagram(bytes.data(), kSender);
    EXPECT_EQ(disagreed.size(), 1);
    // The list is not doubled by it.
    EXPECT_EQ(link.table().rowCount(), 1u);
}

// A reply or test announce naming the address of a listed controller, sent from elsewhere, is
// not that controller's: it lists nothing, checks no write and changes no record.
TEST(WriteVerifier, TheLinkTakesNothingNamingAnotherAddressThanItsSender) {
    // The first datagram comes from an address other than the one the reply names, so nothing is
    // listed; only the true sender adds the row.
    ControllerLink link;
    const Bytes reply = currentBytes();
    const Ipv4 elsewhere{192, 168, 0, 99};
    link.handleDatagram(reply.data(), elsewhere);
    EXPECT_EQ(link.table().rowCount(), 0u);
    link.handleDatagram(reply.data(), kSender);
    ASSERT_EQ(link.table().rowCount(), 1u);

    QSignalSpy disagreed(&link.verifier(), &WriteVerifier::disagreed);
    QSignalSpy verified(&link.verifier(), &WriteVerifier::verified);
    // The expected record equals the reply, so the reply from the wrong address would have
    // verified had it been taken.
    link.verifier().expect(decoded(reply));
    link.handleDatagram(reply.data(), elsewhere);
    EXPECT_EQ(verified.size() + disagreed.size(), 0);
    EXPECT_TRUE(link.verifier().waiting());

    // A test announce is judged the same way: from elsewhere the listed controller keeps its test
    // mode; from its sender it takes the announce's mode.
    const Bytes announce = golden::testAnnounce({}, 8);
    link.handleDatagram(announce.data(), elsewhere);
    EXPECT_EQ(link.controller(0)->TestMode, decoded(reply).TestMode);
    link.handleDatagram(announce.data(), kSender);
    EXPECT_EQ(link.controller(0)->TestMode, golden::TestAnnounceFields{}.mode);
}

}  // namespace
}  // namespace glintra

// The QCoreApplication gives QSignalSpy::wait an event loop in which the `unanswered` signal can
// arrive.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
