// Messages sent until the controller's reply shows them taken, against the simulated fleet: a
// controller that takes its settings at once, one that keeps its old settings (sent again, up to
// the budget), one switched off (polled again, up to the budget), and one controller sent two
// records, each in its turn. Results come back in the order given, whatever order they end in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>

#include "link/ControllerSends.h"
#include "link/PollCollector.h"
#include "link/ops/ConfirmedMessages.h"

namespace glintra {
namespace {

constexpr const char* kTakes = "10.77.0.11";
constexpr const char* kIgnores = "10.77.0.12";  // the simulator runs with --ignore-config
constexpr const char* kOff = "10.77.0.21";

QString nicknameOf(const TGlintraCtrl& record) {
    return QString::fromStdU16String(std::u16string(record.Nickname.data())).trimmed();
}

class ConfirmedSendsOnSim : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(collector.bindTo(QHostAddress(qEnvironmentVariable("GLINTRA_CLIENT_ADDR"))));
        collector.poll(500);
    }

    TGlintraCtrl found(const char* address) {
        for (const TGlintraCtrl& r : collector.replies()) {
            if (destinationOf(r) == QLatin1String(address)) return r;
        }
        ADD_FAILURE() << "no controller at " << address;
        return {};
    }

    static TGlintraCtrl renamed(TGlintraCtrl record, const char16_t* nickname) {
        record.Nickname.fill(0);
        std::u16string_view name(nickname);
        std::copy(name.begin(), name.end(), record.Nickname.begin());
        return record;
    }

    PollCollector collector;
};

TEST_F(ConfirmedSendsOnSim, EachControllerGetsOneResultInTheOrderGiven) {
    const TGlintraCtrl takes = found(kTakes);
    const TGlintraCtrl ignores = found(kIgnores);
    const TGlintraCtrl off = found(kOff);
    {
        QFile switchedOff(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(switchedOff.open(QIODevice::WriteOnly));
        switchedOff.write(QByteArray(kOff) + '\n');
    }
    const std::vector<ops::ConfirmedJob> jobs = {
        {renamed(takes, u"First"), QString::fromLatin1(kTakes)},
        {renamed(ignores, u"Kept"), QString::fromLatin1(kIgnores)},
        {renamed(off, u"Dark"), QString::fromLatin1(kOff)},
        // The same controller again: its second record waits for the first one's result.
        {renamed(takes, u"Second"), QString::fromLatin1(kTakes)},
    };
    const ops::ConfirmedMessage message = ops::configurationMessage([&](const TGlintraCtrl& r) {
        return sendConfiguration(collector.endpoint(), r) == SendOutcome::Sent
                   ? QString()
                   : QStringLiteral("not sent");
    });
    const ops::RetryBudget budget{3, 5, 150};
    std::vector<std::size_t> order;
    const std::vector<ops::ConfirmedResult> results = ops::sendConfirmed(
        collector, jobs, message, 4, budget,
        [&](std::size_t index, const ops::ConfirmedResult&) { order.push_back(index); });

    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
    ASSERT_EQ(results.size(), 4u);
    const struct {
        bool taken;
        int sends;
        const char* failureContains;
    } expected[] = {
        {true, 1, ""},
        // It answers every poll with its old nickname: sent again until the budget is spent.
        {false, 3, "did not take every field after 3 attempts:\n  nickname: sent Kept, reports "},
        // Silent: polled again until the budget is spent, the message never repeated.
        {false, 1, "did not answer after the configuration (1 attempt, 5 poll(s))"},
        {true, 1, ""},
    };
    for (std::size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].taken, expected[i].taken) << results[i].failure.toStdString();
        EXPECT_EQ(results[i].sends, expected[i].sends);
        EXPECT_TRUE(results[i].failure.contains(QString::fromLatin1(expected[i].failureContains)))
            << results[i].failure.toStdString();
        EXPECT_EQ(results[i].record.MAC, jobs[i].record.MAC);
    }
    EXPECT_EQ(results[2].polls, 5);

    collector.poll(500);
    EXPECT_EQ(nicknameOf(found(kTakes)), QStringLiteral("Second"));
    EXPECT_EQ(nicknameOf(found(kIgnores)), nicknameOf(ignores));
}

}  // namespace
}  // namespace glintra

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
