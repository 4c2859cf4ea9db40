// The TCP transfer against bootloaders on the loopback interface, each way a transfer can
// end, each repeated so that a verdict that depends on timing would show.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "FirmwareTestSupport.h"
#include "GuiTestSupport.h"
#include "LoopbackBootloader.h"
#include "link/firmware/FirmwareTransfer.h"
#include "protocol/Header.h"

namespace glintra {

std::ostream& operator<<(std::ostream& os, firmware::TransferResult result) {
    switch (result) {
        case firmware::TransferResult::Sent:
            return os << "Sent";
        case firmware::TransferResult::CannotConnect:
            return os << "CannotConnect";
        case firmware::TransferResult::Failed:
            return os << "Failed";
        case firmware::TransferResult::Interrupted:
            return os << "Interrupted";
    }
    return os << "?";
}

namespace {

using test::LoopbackBootloader;
using Ending = LoopbackBootloader::Ending;
using SenderEnd = LoopbackBootloader::SenderEnd;

const char* const kController = "127.0.0.5";
constexpr int kRepeats = 10;

// No pause: the bootloaders here are ready at once, and the repeats stay quick.
firmware::TransferLimits quick() {
    firmware::TransferLimits limits;
    limits.pauseMs = 0;
    limits.closeMs = 300;
    return limits;
}

class TransferTest : public ::testing::Test {
  protected:
    firmware::TransferResult send(const QByteArray& content,
                                  firmware::TransferLimits limits = quick(),
                                  const char* to = kController) {
        firmware::FirmwareTransfer transfer(limits);
        progress.clear();
        connected = 0;
        QObject::connect(&transfer, &firmware::FirmwareTransfer::progress,
                         [this](qint64 sent, qint64 size) {
                             progress.push_back({sent, size});
                         });
        QObject::connect(&transfer, &firmware::FirmwareTransfer::connected,
                         [this] { ++connected; });
        const firmware::TransferResult result =
            transfer.run(QHostAddress(QString::fromLatin1(to)), kPort, content);
        failure = transfer.failure();
        return result;
    }

    std::vector<std::pair<qint64, qint64>> progress;
    int connected = 0;
    firmware::TransferFailure failure;
};

TEST_F(TransferTest, CompleteTransferIsTheLineThenTheFileAndIsSentEveryTime) {
    for (const qint64 size : {1, 100, 70000, 3000000}) {
        SCOPED_TRACE(size);
        const QByteArray content = test::patternBytes(size);
        LoopbackBootloader bootloader(kController);
        ASSERT_TRUE(bootloader.listening());
        for (int i = 0; i < kRepeats; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(send(content), firmware::TransferResult::Sent);
            EXPECT_EQ(bootloader.connections, i + 1);
            EXPECT_EQ(bootloader.received.size(), 21 + size);
            EXPECT_TRUE(bootloader.received == test::announceLine() + content);
            EXPECT_EQ(bootloader.senderEnd, SenderEnd::Closed);
            EXPECT_EQ(connected, 1);
            ASSERT_FALSE(progress.empty());
            EXPECT_EQ(progress.back(), (std::pair<qint64, qint64>{size, size}));
            EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        }
    }
}

// The controller resets the connection part way, or just before the last byte: with a small
// file every byte is already written when that happens, yet it is a failure.
TEST_F(TransferTest, TransferCutOffIsFailedEveryTime) {
    const struct {
        qint64 size;
        qint64 cutAfter;
    } cases[] = {
        {100, 0}, {100, 50}, {100, 99}, {3000000, 0}, {3000000, 1000000}, {3000000, 2999999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, cut after " << c.cutAfter);
        const QByteArray content = test::patternBytes(c.size);
        LoopbackBootloader bootloader(kController,
                                      {.ending = Ending::ResetAfter, .cutAfter = c.cutAfter});
        ASSERT_TRUE(bootloader.listening());
        for (int i = 0; i < kRepeats; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(send(content), firmware::TransferResult::Failed);
            EXPECT_EQ(bootloader.connections, i + 1);
        }
    }
}

// A controller that reads the whole file but never closes: once its TCP has acknowledged
// every byte, that is all there is to know.
TEST_F(TransferTest, ControllerThatNeverClosesHasTheFileOnceEveryByteIsAcknowledged) {
    const QByteArray content = test::patternBytes(20000);
    LoopbackBootloader bootloader(kController, {.ending = Ending::KeepOpen});
    EXPECT_EQ(send(content), firmware::TransferResult::Sent);
    EXPECT_TRUE(bootloader.received == test::announceLine() + content);
    EXPECT_EQ(bootloader.senderEnd, SenderEnd::Closed);
}

// A controller that stops reading: the file cannot get through, and the transfer ends
// instead of waiting for ever.
TEST_F(TransferTest, ControllerThatStopsReadingIsFailed) {
    LoopbackBootloader bootloader(kController,
                                  {.ending = Ending::NeverRead, .receiveBuffer = 4096});
    firmware::TransferLimits limits = quick();
    limits.stallMs = 500;
    EXPECT_EQ(send(test::patternBytes(32 << 20), limits), firmware::TransferResult::Failed);
    EXPECT_EQ(bootloader.connections, 1);
}

// Nothing of the file went out; the controller sees the line, then a reset rather than the
// end of a (empty) file.
TEST_F(TransferTest, EmptyFileIsFailedAndTheControllerSeesAReset) {
    LoopbackBootloader bootloader(kController);
    EXPECT_EQ(send(QByteArray()), firmware::TransferResult::Failed);
    ASSERT_TRUE(test::waitFor([&] { return bootloader.senderEnd != SenderEnd::Open; }));
    EXPECT_EQ(bootloader.received, test::announceLine());
    EXPECT_EQ(bootloader.senderEnd, SenderEnd::Reset);
    EXPECT_EQ(connected, 1);
}

// The pause between the line and the file is the bootloader's time to get ready: measured on
// the controller's side, from the moment the connection was made, it is never shorter than
// asked, whatever the timers' slack.
TEST_F(TransferTest, PauseBeforeTheFileIsNeverCutShort) {
    const QByteArray content = test::patternBytes(100);
    LoopbackBootloader bootloader(kController);
    ASSERT_TRUE(bootloader.listening());
    for (const int pauseMs : {1, 40, 250, 700}) {
        SCOPED_TRACE(pauseMs);
        firmware::TransferLimits limits = quick();
        limits.pauseMs = pauseMs;
        firmware::FirmwareTransfer transfer(limits);
        std::chrono::steady_clock::time_point connectedAt;
        QObject::connect(&transfer, &firmware::FirmwareTransfer::connected,
                         [&] { connectedAt = std::chrono::steady_clock::now(); });
        ASSERT_EQ(transfer.run(QHostAddress(QString::fromLatin1(kController)), kPort, content),
                  firmware::TransferResult::Sent);
        ASSERT_TRUE(bootloader.fileStartedAt.has_value());
        EXPECT_GE(*bootloader.fileStartedAt - connectedAt, std::chrono::milliseconds(pauseMs));
    }
}

// Each way a transfer fails says why, with how much of the file went out, so that the
// technician knows what to try next.
TEST_F(TransferTest, FailureSaysWhyAndHowMuchWentOut) {
    using Cause = firmware::TransferFailure::Cause;
    const struct {
        const char* what;
        qint64 size;
        std::optional<LoopbackBootloader::Options> bootloader;
        int pauseMs;
        firmware::TransferResult result;
        Cause cause;
        std::optional<qint64> sent;  // when it is known exactly
        int limitMs;
        const char* detail;
    } cases[] = {
        {"reset during the file", 3000000,
         LoopbackBootloader::Options{.ending = Ending::ResetAfter, .cutAfter = 1000000}, 0,
         firmware::TransferResult::Failed, Cause::Reset, std::nullopt, 0,
         "The controller reset the connection after "},
        {"reset once the file was written", 100,
         LoopbackBootloader::Options{.ending = Ending::ResetAfter, .cutAfter = 50}, 0,
         firmware::TransferResult::Failed, Cause::Reset, 100, 0,
         "The controller reset the connection after 100 of 100 bytes were sent."},
        {"ended during the pause", 100,
         LoopbackBootloader::Options{.ending = Ending::ResetAfter, .cutAfter = 0}, 300,
         firmware::TransferResult::Failed, Cause::ClosedBeforeFile, 0, 0,
         "The controller ended the connection before the file began (0 of 100 bytes sent)."},
        {"stopped reading", 32 << 20,
         LoopbackBootloader::Options{.ending = Ending::NeverRead, .receiveBuffer = 4096}, 0,
         firmware::TransferResult::Failed, Cause::Stalled, std::nullopt, 500,
         "(none taken for 0.5 s)"},
        {"never confirmed the end", 2000,
         LoopbackBootloader::Options{.ending = Ending::NeverRead, .receiveBuffer = 1024}, 0,
         firmware::TransferResult::Failed, Cause::Unconfirmed, 2000, 300,
         "2000 of 2000 bytes were sent, but the controller never answered the end of the file "
         "(waited 0.3 s)."},
        {"empty file", 0, LoopbackBootloader::Options{}, 0, firmware::TransferResult::Failed,
         Cause::EmptyFile, 0, 0, "The file is empty: there was nothing to send."},
        {"nothing listening", 100, std::nullopt, 0, firmware::TransferResult::CannotConnect,
         Cause::Refused, 0, 0,
         "The controller refused the connection: its bootloader is not running."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<LoopbackBootloader> bootloader;
        if (c.bootloader) {
            bootloader = std::make_unique<LoopbackBootloader>(kController, *c.bootloader);
            ASSERT_TRUE(bootloader->listening());
        }
        firmware::TransferLimits limits = quick();
        limits.pauseMs = c.pauseMs;
        limits.stallMs = 500;
        EXPECT_EQ(send(test::patternBytes(c.size), limits), c.result);
        EXPECT_EQ(failure.cause, c.cause);
        EXPECT_EQ(failure.fileSize, c.size);
        EXPECT_LE(failure.sent, c.size);
        if (c.sent) {
            EXPECT_EQ(failure.sent, *c.sent);
        }
        EXPECT_EQ(failure.limitMs, c.limitMs);
        EXPECT_TRUE(firmware::failureDetail(failure).contains(QString::fromUtf8(c.detail)))
            << firmware::failureDetail(failure).toStdString();
    }
}

// Connection requests that fill a never-accepting listener's queue, so that further requests go
// unanswered; closed when it goes.
struct FullListenQueue {
    std::vector<int> fds;
    FullListenQueue() {
        for (int i = 0; i < 2; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_port = htons(kPort);
            inet_pton(AF_INET, kController, &at.sin_addr);
            ::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at);
            fds.push_back(fd);
        }
    }
    ~FullListenQueue() {
        for (int fd : fds) ::close(fd);
    }
};

// A connection that is never answered says how long it was waited for.
TEST_F(TransferTest, UnansweredConnectionSaysHowLongItWaited) {
    LoopbackBootloader bootloader(kController, {.ending = Ending::NeverAccept});
    const FullListenQueue queue;
    firmware::TransferLimits limits = quick();
    limits.connectMs = 300;
    EXPECT_EQ(send(test::patternBytes(10), limits), firmware::TransferResult::CannotConnect);
    EXPECT_EQ(failure.cause, firmware::TransferFailure::Cause::NoAnswer);
    EXPECT_EQ(firmware::failureDetail(failure),
              "The controller never answered the connection (waited 0.3 s).");
}

TEST_F(TransferTest, NoControllerListeningCannotConnect) {
    EXPECT_EQ(send(test::patternBytes(10)), firmware::TransferResult::CannotConnect);
    EXPECT_EQ(connected, 0);
}

// A controller that never answers the connection: the attempt gives up at its limit rather
// than the system's, which takes minutes.
TEST_F(TransferTest, ControllerThatNeverAnswersCannotConnectWithinTheLimit) {
    LoopbackBootloader bootloader(kController, {.ending = Ending::NeverAccept});
    ASSERT_TRUE(bootloader.listening());
    const FullListenQueue queue;
    firmware::TransferLimits limits = quick();
    limits.connectMs = 300;
    EXPECT_EQ(send(test::patternBytes(10), limits), firmware::TransferResult::CannotConnect);
    EXPECT_EQ(connected, 0);
}

}  // namespace
}  // namespace glintra
