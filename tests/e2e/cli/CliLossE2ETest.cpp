// The glintra command-line tool on a lossy link: netns-run --drop-every 4 --sim-args
// "--count 20" (controllers 10.78.0.1 to .20, "Sim 1" to "Sim 20"), with the tool's path in
// GLINTRA_CLI_BIN. Every fourth datagram of each flow is lost where it arrives, at each
// controller's turn, so the losses are the same in every run: the first broadcast poll, a
// reply of every controller, and configuration messages, unicast polls and their replies
// alike. (Not every third: a configuration message, the poll right behind it and the poll
// after the settling moment are three datagrams, so every repeat of the message would fall on
// the lost turn again, a loss no real link has.) Each test runs on a network of its own, so the
// count starts afresh.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "SimClient.h"
#include "ToolRun.h"

namespace {

using e2e::describe;
using e2e::glintra;
using e2e::ToolRun;

// Datagrams the namespace's side of the link has dropped so far (netns-run's counter).
qint64 droppedIn(const char* namespaceVariable) {
    QProcess nft;
    nft.start("ip", {"netns", "exec", qEnvironmentVariable(namespaceVariable), "nft", "-j", "list",
                     "counter", "inet", "glintra_loss", "dropped"});
    EXPECT_TRUE(nft.waitForFinished(e2e::kPatience.count()));
    const QJsonArray listed =
        QJsonDocument::fromJson(nft.readAllStandardOutput()).object()["nftables"].toArray();
    for (const QJsonValue& entry : listed) {
        if (entry["counter"].isObject()) return entry["counter"]["packets"].toInteger();
    }
    ADD_FAILURE() << "no counter of dropped datagrams in " << namespaceVariable;
    return -1;
}

// What both sides of the link have dropped.
struct Losses {
    qint64 toControllers = droppedIn("GLINTRA_NETNS_SIM");
    qint64 toProgram = droppedIn("GLINTRA_NETNS_CLIENT");
};

QJsonArray repeated(int value, int times) {
    QJsonArray out;
    for (int i = 0; i < times; ++i) out.append(value);
    return out;
}

QSet<QString> fleetAddresses() {
    QSet<QString> addresses;
    for (const auto& ip : e2e::words(e2e::env("GLINTRA_SIM_ADDRS"))) {
        addresses.insert(QString::fromStdString(ip));
    }
    return addresses;
}

TEST(CliOnLossyLink, DiscoverFindsEveryControllerThoughDatagramsAreLost) {
    QSet<QString> macs;
    for (const QJsonValue& c : e2e::fleet()) macs.insert(c["mac"].toString());
    ASSERT_EQ(macs.size(), 20);
    const Losses before;
    // Each search moves every controller's turn on: three searches meet all three turns.
    for (int search = 1; search <= 3; ++search) {
        SCOPED_TRACE(search);
        const ToolRun run = glintra({"discover", "--json"});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        QSet<QString> listedAddresses, listedMacs;
        for (const QJsonValue& row : QJsonDocument::fromJson(run.out.toUtf8()).array()) {
            listedAddresses.insert(row["ip"].toString());
            listedMacs.insert(row["mac"].toString());
        }
        EXPECT_EQ(listedAddresses, fleetAddresses()) << describe(run);
        EXPECT_EQ(listedMacs, macs);
    }
    const Losses after;
    EXPECT_GT(after.toControllers, before.toControllers);
    EXPECT_GT(after.toProgram, before.toProgram);
}

// One controller or several, found by address, MAC or nickname: each set ends only once the
// controller's reply shows the settings, and the controller holds them.
TEST(CliOnLossyLink, SetEndsOnlyWhenTheControllersHoldTheSettings) {
    const QString mac7 = e2e::controllerAt("10.78.0.7")["mac"].toString();
    const struct {
        QStringList arguments;
        QStringList addresses;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {{"10.78.0.1", "nickname=Lossy one"}, {"10.78.0.1"}, "Nickname", "Lossy one"},
        {{"10.78.0.2", "nickname=Lossy two"}, {"10.78.0.2"}, "Nickname", "Lossy two"},
        {{"10.78.0.3", "brightness=75"}, {"10.78.0.3"}, "Brightness", repeated(75, 16)},
        {{mac7, "nickname=By MAC"}, {"10.78.0.7"}, "Nickname", "By MAC"},
        {{"Sim 8", "brightness=40"}, {"10.78.0.8"}, "Brightness", repeated(40, 16)},
        {{"10.78.0.4", "10.78.0.5", "10.78.0.6", "brightness=60", "--parallel", "3"},
         {"10.78.0.4", "10.78.0.5", "10.78.0.6"},
         "Brightness",
         repeated(60, 16)},
    };
    const Losses before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = glintra(QStringList{"set"} + c.arguments);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        for (const QString& ip : c.addresses) {
            EXPECT_EQ(e2e::stateOf(ip.toStdString())[c.key], c.value) << ip.toStdString();
        }
    }
    const Losses after;
    EXPECT_GT(after.toControllers, before.toControllers);
    EXPECT_GT(after.toProgram, before.toProgram);
}

// How many attempts a failure message says were made; 0 when it says none.
int attemptsIn(const QString& err) {
    const QRegularExpressionMatch m = QRegularExpression(R"((\d+) attempts?)").match(err);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// netns-run --sim-args "... --ignore-config 10.78.0.9": that controller answers with its old
// settings whatever it is sent. Losses do not hide that: it fails, after its attempts, alone.
TEST(CliOnLossyIgnoringFleet, SettingsNeverTakenFailAfterEveryAttempt) {
    const ToolRun alone = glintra({"set", "10.78.0.9", "nickname=Ignored"});
    EXPECT_EQ(alone.exitCode, 1) << describe(alone);
    EXPECT_GE(attemptsIn(alone.err), 2) << describe(alone);
    EXPECT_TRUE(alone.err.contains("nickname")) << describe(alone);
    const QJsonObject ignoring = e2e::stateOf("10.78.0.9");
    EXPECT_TRUE(ignoring["received"].toObject().contains("config"));
    EXPECT_EQ(ignoring["Nickname"], "Sim 9");

    const ToolRun several = glintra(
        {"set", "10.78.0.10", "10.78.0.9", "10.78.0.11", "brightness=55", "--parallel", "3"});
    EXPECT_EQ(several.exitCode, 1) << describe(several);
    EXPECT_GE(attemptsIn(several.err), 2) << describe(several);
    EXPECT_TRUE(several.err.contains("10.78.0.9") || several.err.contains("Sim 9"))
        << describe(several);
    EXPECT_EQ(e2e::stateOf("10.78.0.9")["Brightness"],
              e2e::controllerAt("10.78.0.9")["Brightness"]);
    for (const char* ip : {"10.78.0.10", "10.78.0.11"}) {
        EXPECT_EQ(e2e::stateOf(ip)["Brightness"], repeated(55, 16)) << ip;
    }
}

// The controller at `ip` moved to universes 100 × its last number + 1 and on: each one's own.
int movedStart(const QString& ip) {
    return 100 * ip.section('.', 3).toInt() + 1;
}

QString withEveryControllerMoved(const QString& exported) {
    QString moved;
    const QRegularExpression element(R"re(ComPort="([0-9.]+)" BaudRate="([0-9]+)")re");
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : element.globalMatch(exported)) {
        const int universe = movedStart(m.captured(1)) + m.captured(2).toInt() - 1;
        moved += exported.mid(done, m.capturedStart() - done) +
                 QStringLiteral(R"(ComPort="%1" BaudRate="%2")").arg(m.captured(1)).arg(universe);
        done = m.capturedEnd();
    }
    return moved + exported.mid(done);
}

// The addresses of the controllers a text names "at ADDRESS", in its order.
QStringList addressesIn(const QString& text, const QString& prefix) {
    QStringList addresses;
    const QRegularExpression line("^" + QRegularExpression::escape(prefix) + R"(.* at ([0-9.]+) )",
                                  QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch& m : line.globalMatch(text)) addresses << m.captured(1);
    return addresses;
}

// netns-run --sim-args "... --ignore-config 10.78.0.17". Twenty controllers configured eight
// at a time from one xLights file, one of them switched off and one that does not keep its
// settings: the others are done and listed in the file's order, those two are named.
TEST(CliOnLossyIgnoringFleet, BulkImportConfiguresAllButTheControllersThatCannotTakeIt) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("xlights_networks.xml"));
    const ToolRun exported = glintra({"xlights", "export", "-o", file});
    ASSERT_EQ(exported.exitCode, 0) << describe(exported);
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(read.readAll());
    QStringList order;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(R"re(<Controller [^>]* IP="([0-9.]+)")re").globalMatch(text)) {
        order << m.captured(1);
    }
    ASSERT_EQ(QSet<QString>(order.begin(), order.end()), fleetAddresses()) << text.toStdString();
    QFile edited(folder.filePath(QStringLiteral("moved.xml")));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(withEveryControllerMoved(text).toUtf8());
    edited.close();

    const QString off = QStringLiteral("10.78.0.13");
    const QString ignoring = QStringLiteral("10.78.0.17");
    QFile offList(qEnvironmentVariable("GLINTRA_SIM_OFF"));
    ASSERT_TRUE(offList.open(QIODevice::WriteOnly | QIODevice::Truncate));
    offList.write((off + '\n').toUtf8());
    offList.close();

    const ToolRun run = glintra({"xlights", "import", edited.fileName(), "--yes"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    QStringList expected = order;
    expected.removeAll(off);
    expected.removeAll(ignoring);
    EXPECT_EQ(addressesIn(run.out, "Configured and verified "), expected) << describe(run);
    EXPECT_TRUE((run.out + run.err).contains(off)) << describe(run);
    EXPECT_TRUE(run.err.contains(ignoring)) << describe(run);
    EXPECT_GE(attemptsIn(run.err), 2) << describe(run);
    for (const QString& ip : expected) {
        QJsonArray universes;
        for (int u = 0; u < 16; ++u) universes.append(movedStart(ip) + u);
        EXPECT_EQ(e2e::stateOf(ip.toStdString())["AdvUniv"], universes) << ip.toStdString();
    }
    EXPECT_FALSE(e2e::stateOf(off.toStdString())["received"].toObject().contains("config"));
    for (const QString& ip : {off, ignoring}) {
        EXPECT_EQ(e2e::stateOf(ip.toStdString())["AdvUniv"],
                  e2e::controllerAt(ip.toStdString())["AdvUniv"])
            << ip.toStdString();
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // The tool reads its extra poll addresses from the user's configuration: a scratch one.
    qputenv("XDG_CONFIG_HOME", qgetenv("GLINTRA_WORK_DIR") + "/config");
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
