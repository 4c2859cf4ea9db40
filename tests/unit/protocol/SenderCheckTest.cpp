#include "protocol/Inbound.h"

#include <gtest/gtest.h>

#include <vector>

#include "GoldenDatagrams.h"

namespace glintra {
namespace {

namespace golden = glintra::golden;

// Each datagram names 192.168.0.50 (a legacy reply 10.0.0.7) or nobody; it passes from the
// address it names and, when it names one, from no other. Read once, it carries its route.
TEST(SenderCheck, RepliesAndAnnouncesPassOnlyFromTheAddressTheyName) {
    const Ipv4 named{192, 168, 0, 50}, legacyNamed{10, 0, 0, 7}, other{192, 168, 0, 51};
    auto reply = golden::sampleCurrentReply();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Ipv4 own;
        bool namesSomeone;
        Route route;
    } cases[] = {
        {"current reply v8", golden::currentReply(reply, 8).data(), named, true,
         Route::PollReplyCurrent},
        {"current reply v5", golden::currentReply(reply, 5).data(), named, true,
         Route::PollReplyCurrent},
        {"bootloader reply", golden::bootloaderReply(reply, 8).data(), named, true,
         Route::PollReplyCurrent},
        {"legacy reply", golden::legacyReply(golden::LegacyReply{}).data(), legacyNamed, true,
         Route::PollReplyLegacy},
        {"test announce v4", golden::testAnnounce({}, 4).data(), named, true, Route::TestAnnounce},
        {"test announce v8", golden::testAnnounce({}, 8).data(), named, true, Route::TestAnnounce},
        {"diagnostic", golden::diagnostic({}).data(), named, false, Route::Diagnostic},
        {"random bytes", {1, 2, 3}, named, false, Route::Drop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readInbound(c.bytes).route, c.route) << c.what;
        EXPECT_TRUE(namesItsOwnSender(c.bytes, c.own)) << c.what;
        EXPECT_EQ(namesItsOwnSender(c.bytes, other), !c.namesSomeone) << c.what;
    }
    // A reply cut before the address it names passes from nowhere.
    auto cut = golden::currentReply(reply, 8).data();
    cut.resize(20);
    EXPECT_FALSE(namesItsOwnSender(cut, named));
}

}  // namespace
}  // namespace glintra
