// glintra light and glintra listen against glintra-sim --receive-lighting on a private network
// (fleets/lighting.json): what the simulated controllers' outputs drive after a pattern ran,
// and what the monitor reports of several sources. Run through netns-run with the tool's path
// in GLINTRA_CLI_BIN.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include <signal.h>

#include "LightingState.h"
#include "SimClient.h"
#include "protocol/ArtNet.h"
#include "protocol/E131.h"
#include "protocol/Header.h"

namespace {

using e2e::Bytes;

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

std::string describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out.toStdString() +
           "stderr:\n" + run.err.toStdString();
}

// Each console of a test is another installation: its own configuration folder, so its own
// sACN CID.
QProcessEnvironment installation(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", home.path());
    return environment;
}

ToolRun glintra(const QStringList& arguments, const QTemporaryDir& home) {
    QProcess process;
    process.setProcessEnvironment(installation(home));
    process.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), arguments);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Polls the controller and waits for its answer: the simulator writes its state before it
// answers, so the state then shows every frame sent before.
void settle(const std::string& ip) {
    e2e::UdpClient client(e2e::env("GLINTRA_CLIENT_ADDR"));
    client.send(e2e::pollRequest(), ip);
    ASSERT_TRUE(client.receiveFrom(ip, glintra::Opcode::PollReply)) << ip;
}

// Every output the controller lists, with the channels it drove last.
std::vector<Bytes> outputsOf(const std::string& ip) {
    std::vector<Bytes> outputs;
    const QJsonObject state = e2e::stateOf(ip);
    for (const auto& entry : state["lighting"].toObject()["outputs"].toArray()) {
        outputs.push_back(e2e::receivedSlots(state, entry.toObject()["output"].toInt()));
    }
    return outputs;
}

int channelsPerPixel(const std::string& ip) {
    return e2e::stateOf(ip)["lighting"].toObject()["fourColour"].toBool() ? 4 : 3;
}

// The pixels of one output's channels.
std::vector<Bytes> pixelsOf(const Bytes& channels, int perPixel) {
    std::vector<Bytes> pixels;
    for (std::size_t i = 0; i + static_cast<std::size_t>(perPixel) <= channels.size();
         i += static_cast<std::size_t>(perPixel)) {
        pixels.emplace_back(channels.begin() + static_cast<std::ptrdiff_t>(i),
                            channels.begin() + static_cast<std::ptrdiff_t>(i) + perPixel);
    }
    return pixels;
}

bool dark(const Bytes& channels) {
    return std::all_of(channels.begin(), channels.end(), [](uint8_t v) { return v == 0; });
}

std::string hex(const Bytes& bytes) {
    return e2e::hex(bytes).substr(0, 96);
}

enum class Pattern { Outputs, Walk, Solid, Bars };

struct LightCase {
    const char* controller;
    const char* transport;  // what the test calls it
    QStringList options;    // protocol options of the run
};

// What every output of the controller must show after a run of `pattern` with output 1 and
// colour 10,20,30,40.
void expectPattern(const std::string& ip, Pattern pattern) {
    const int perPixel = channelsPerPixel(ip);
    const Bytes colour =
        perPixel == 4 ? Bytes{10, 20, 30, 40} : Bytes{10, 20, 30};
    const std::vector<Bytes> outputs = outputsOf(ip);
    ASSERT_GE(outputs.size(), 2u);
    Bytes previousBar;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        SCOPED_TRACE("output " + std::to_string(o + 1) + ": " + hex(outputs[o]));
        ASSERT_FALSE(outputs[o].empty()) << "no data reached the output";
        ASSERT_EQ(outputs[o].size() % static_cast<std::size_t>(perPixel), 0u);
        const std::vector<Bytes> pixels = pixelsOf(outputs[o], perPixel);
        const auto lit = std::count_if(pixels.begin(), pixels.end(),
                                       [](const Bytes& p) { return !dark(p); });
        switch (pattern) {
            case Pattern::Outputs:
            case Pattern::Solid:
                if (o == 0 || pattern == Pattern::Solid) {
                    for (const Bytes& p : pixels) ASSERT_EQ(p, colour);
                } else {
                    EXPECT_TRUE(dark(outputs[o]));
                }
                break;
            case Pattern::Walk:
                if (o == 0) {
                    EXPECT_EQ(lit, 1);
                    for (const Bytes& p : pixels) {
                        if (!dark(p)) {
                            EXPECT_EQ(p, colour);
                        }
                    }
                } else {
                    EXPECT_TRUE(dark(outputs[o]));
                }
                break;
            case Pattern::Bars:
                // One colour along the whole output, another than the output before.
                EXPECT_EQ(static_cast<std::size_t>(lit), pixels.size());
                for (const Bytes& p : pixels) ASSERT_EQ(p, pixels.front());
                EXPECT_NE(pixels.front(), previousBar);
                previousBar = pixels.front();
                break;
        }
    }
}

const std::pair<Pattern, const char*> kPatterns[] = {
    {Pattern::Outputs, "outputs"},
    {Pattern::Walk, "walk"},
    {Pattern::Solid, "solid"},
    {Pattern::Bars, "bars"},
};

// 10.77.0.31: sACN, simple layout, 3 colours, grouping 2 on output 2. 10.77.0.35: legacy,
// simple from universe 20, 4 colours. 10.77.0.32: sACN, per-output, 4 colours, grouping 5 on
// output 2. 10.77.0.33: Art-Net, per-output, 3 colours, output 2 running into the next
// universe.
const LightCase kCases[] = {
    {"10.77.0.31", "sACN multicast", {}},
    {"10.77.0.35", "sACN multicast", {}},
    {"10.77.0.32", "sACN unicast", {"--unicast"}},
    {"10.77.0.33", "Art-Net", {}},
};

TEST(CliLight, EveryPatternReachesTheOutputsThePatchSays) {
    QTemporaryDir home;
    for (const LightCase& c : kCases) {
        for (const auto& [pattern, name] : kPatterns) {
            SCOPED_TRACE(std::string(c.controller) + " over " + c.transport + ", " + name);
            QStringList arguments{"light",     c.controller, "--pattern", name,
                                  "--output",  "1",          "--colour",  "10,20,30,40",
                                  "--seconds", "1",          "--fps",     "20",
                                  "--timeout", "300"};
            arguments += c.options;
            const ToolRun run = glintra(arguments, home);
            ASSERT_EQ(run.exitCode, 0) << describe(run);
            EXPECT_TRUE(run.out.contains("Stopped after")) << describe(run);
            settle(c.controller);
            expectPattern(c.controller, pattern);
        }
    }
}

TEST(CliLight, SeveralTargetsAtOnceOverTheirOwnProtocols) {
    QTemporaryDir home;
    // 10.77.0.31 listens to sACN, 10.77.0.33 to Art-Net: one run feeds both.
    const ToolRun run = glintra({"light", "10.77.0.31", "10.77.0.33", "--pattern", "solid",
                                 "--colour", "10,20,30,40", "--seconds", "1", "--fps", "20",
                                 "--timeout", "300"},
                                home);
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.contains("over sACN multicast")) << describe(run);
    EXPECT_TRUE(run.out.contains("over Art-Net")) << describe(run);
    for (const char* ip : {"10.77.0.31", "10.77.0.33"}) {
        SCOPED_TRACE(ip);
        settle(ip);
        expectPattern(ip, Pattern::Solid);
    }
}

TEST(CliLight, UsageAndControllersItCannotLight) {
    QTemporaryDir home;
    const ToolRun noPattern = glintra({"light", "10.77.0.31"}, home);
    EXPECT_EQ(noPattern.exitCode, 2) << describe(noPattern);
    const ToolRun wrongOutput =
        glintra({"light", "10.77.0.31", "--pattern", "walk", "--output", "9", "--timeout", "300"},
                home);
    EXPECT_EQ(wrongOutput.exitCode, 1) << describe(wrongOutput);
    EXPECT_TRUE(wrongOutput.err.contains("has 3 output(s), not 9")) << describe(wrongOutput);
    // 10.77.0.34 listens to BNM.
    const ToolRun bnm =
        glintra({"light", "10.77.0.34", "--pattern", "solid", "--timeout", "300"}, home);
    EXPECT_EQ(bnm.exitCode, 1) << describe(bnm);
    EXPECT_TRUE(bnm.err.contains("neither sACN nor Art-Net")) << describe(bnm);
}

TEST(CliLight, CtrlCBeforeSecondsRanOutFailsAndStillEndsTheStreams) {
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(installation(home));
    process.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                  {"light", "10.77.0.36", "--pattern", "solid", "--seconds", "600", "--timeout",
                   "300"});
    process.closeWriteChannel();
    QByteArray out;
    while (!out.contains("Lighting") && process.waitForReadyRead(e2e::kPatience.count())) {
        out += process.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("Lighting")) << out.toStdString();
    ASSERT_GT(process.processId(), 0);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(e2e::kPatience.count()));
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("interrupted before 600 s"));
    EXPECT_TRUE(out.contains("stream-terminated sent to 3 sACN universe(s)")) << out.toStdString();
}

// A console that runs until it is stopped.
class Console {
  public:
    Console(const QString& controller, const QStringList& more = {}) {
        process_.setProcessEnvironment(installation(home_));
        process_.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                       QStringList{"light", controller, "--pattern", "solid", "--timeout", "300"} +
                           more);
        process_.closeWriteChannel();
        waitFor(process_, "Lighting");
    }
    // Ctrl+C, as a user ends a run without --seconds: stream-terminated and exit 0.
    ToolRun stop() {
        interrupt(process_);
        EXPECT_TRUE(process_.waitForFinished(e2e::kPatience.count()));
        return {process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1,
                QString::fromUtf8(process_.readAllStandardOutput()),
                QString::fromUtf8(process_.readAllStandardError())};
    }
    // Ctrl+C to a process that still runs (never to pid 0, which is the whole group).
    static void interrupt(QProcess& process) {
        if (process.state() == QProcess::Running && process.processId() > 0) {
            ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        }
    }
    static void waitFor(QProcess& process, const char* text) {
        QByteArray seen;
        while (!seen.contains(text) && process.waitForReadyRead(e2e::kPatience.count())) {
            seen += process.readAllStandardOutput();
        }
        ASSERT_TRUE(seen.contains(text))
            << seen.toStdString() << process.readAllStandardError().toStdString();
    }

  private:
    QTemporaryDir home_;
    QProcess process_;
};

QJsonObject universeIn(const QJsonObject& report, const QString& protocol, int universe) {
    for (const auto& entry : report["universes"].toArray()) {
        const QJsonObject u = entry.toObject();
        if (u["protocol"].toString() == protocol && u["universe"].toInt() == universe) return u;
    }
    return {};
}

TEST(CliListen, TwoSourcesAtOnePriorityAreAConflictAndSilentPatchUniversesAreFlagged) {
    // Two consoles light 10.77.0.36 (universes 30 to 32) at the default priority.
    Console first("10.77.0.36");
    Console second("10.77.0.36");
    QTemporaryDir home;
    const ToolRun listen =
        glintra({"listen", "--seconds", "2", "--json", "--timeout", "300"}, home);
    EXPECT_EQ(listen.exitCode, 1) << describe(listen);
    const QJsonObject report = QJsonDocument::fromJson(listen.out.toUtf8()).object();
    for (int universe : {30, 31, 32}) {
        SCOPED_TRACE(universe);
        const QJsonObject u = universeIn(report, "sacn", universe);
        EXPECT_TRUE(u["inPatch"].toBool()) << describe(listen);
        EXPECT_TRUE(u["conflict"].toBool()) << describe(listen);
        const QJsonArray sources = u["sources"].toArray();
        ASSERT_EQ(sources.size(), 2) << describe(listen);
        EXPECT_NE(sources[0].toObject()["cid"], sources[1].toObject()["cid"]);
        for (const auto& s : sources) {
            EXPECT_EQ(s.toObject()["priority"].toInt(), 100);
            EXPECT_TRUE(s.toObject()["name"].toString().startsWith("glintra-config on "));
            EXPECT_EQ(s.toObject()["address"].toString().toStdString(),
                      e2e::env("GLINTRA_CLIENT_ADDR"));
            EXPECT_EQ(s.toObject()["sequenceErrors"].toInt(), 0);
        }
    }
    // Nobody sends to the other controllers' universes.
    const QJsonObject silent = universeIn(report, "sacn", 1);
    EXPECT_TRUE(silent["inPatch"].toBool()) << describe(listen);
    EXPECT_TRUE(silent["silent"].toBool()) << describe(listen);
    EXPECT_TRUE(universeIn(report, "artnet", 5)["silent"].toBool()) << describe(listen);
    bool seen30 = false;
    for (const auto& entry : report["conflictsSeen"].toArray()) {
        seen30 = seen30 || entry.toObject()["universe"].toInt() == 30;
    }
    EXPECT_TRUE(seen30) << describe(listen);
    EXPECT_TRUE(listen.err.contains("! sACN universe 30: conflict")) << describe(listen);

    EXPECT_EQ(first.stop().exitCode, 0);
    EXPECT_EQ(second.stop().exitCode, 0);
}

// The system refuses every multicast group (net.ipv4.igmp_max_memberships 0 in this
// namespace): the universes not watched are named and the run fails, however short.
TEST(CliListen, UniversesTheSystemWillNotLetItWatchAreNamedAndFailTheRun) {
    const char* const limitFile = "/proc/sys/net/ipv4/igmp_max_memberships";
    QFile limit(QString::fromLatin1(limitFile));
    ASSERT_TRUE(limit.open(QIODevice::ReadWrite)) << limitFile;
    const QByteArray before = limit.readAll();
    limit.seek(0);
    ASSERT_GT(limit.write("0\n"), 0);
    limit.close();
    QTemporaryDir home;
    const ToolRun listen = glintra(
        {"listen", "--seconds", "1", "--universe", "1000,1001,1002,1005", "--timeout", "300"},
        home);
    ASSERT_TRUE(limit.open(QIODevice::WriteOnly));
    limit.write(before);
    limit.close();
    EXPECT_EQ(listen.exitCode, 1) << describe(listen);
    EXPECT_TRUE(listen.err.contains("not watched")) << describe(listen);
    EXPECT_TRUE(listen.err.contains("1000-1002, 1005")) << describe(listen);
}

TEST(CliListen, ADifferentPriorityIsNoConflictAndStreamTerminatedEndsTheSourceAtOnce) {
    QTemporaryDir home;
    QProcess listen;
    listen.setProcessEnvironment(installation(home));
    listen.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), {"listen", "--timeout", "300"});
    listen.closeWriteChannel();
    Console::waitFor(listen, "Listening on");
    {
        Console main("10.77.0.36", {"--priority", "120"});
        Console backup("10.77.0.36", {"--priority", "90"});
        const ToolRun stopped = backup.stop();
        EXPECT_EQ(stopped.exitCode, 0) << describe(stopped);
        EXPECT_TRUE(stopped.out.contains("stream-terminated sent to 3 sACN universe(s)"))
            << describe(stopped);
        EXPECT_EQ(main.stop().exitCode, 0);
    }
    QByteArray seen;
    // Both consoles end their streams on every universe: six lines, none of a timeout.
    while (seen.count("ended its stream") < 6 && listen.waitForReadyRead(e2e::kPatience.count())) {
        seen += listen.readAllStandardOutput();
    }
    EXPECT_EQ(seen.count("ended its stream"), 6) << seen.toStdString();
    EXPECT_FALSE(seen.contains("fell silent")) << seen.toStdString();
    Console::interrupt(listen);
    ASSERT_TRUE(listen.waitForFinished(e2e::kPatience.count()));
    seen += listen.readAllStandardOutput();
    EXPECT_EQ(listen.exitCode(), 0) << seen.toStdString()
                                    << listen.readAllStandardError().toStdString();
    EXPECT_FALSE(seen.contains("CONFLICT")) << seen.toStdString();
}

// Sends one datagram from the client's address to its own port `port` (the monitor there
// takes what this machine sends to the adapter's address).
void sendToClient(const Bytes& datagram, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    inet_pton(AF_INET, e2e::env("GLINTRA_CLIENT_ADDR").c_str(), &to.sin_addr);
    EXPECT_EQ(::sendto(fd, datagram.data(), datagram.size(), 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to),
              static_cast<ssize_t>(datagram.size()));
    ::close(fd);
}

// Short, malformed and hostile packets are refused and list no source; the one good packet
// among them is listed.
TEST(CliListen, PacketsThatFailTheChecksListNoSource) {
    QTemporaryDir home;
    QProcess listen;
    listen.setProcessEnvironment(installation(home));
    listen.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                 {"listen", "--seconds", "3", "--json", "--timeout", "300"});
    listen.closeWriteChannel();
    // With --json the running lines go to stderr.
    listen.setReadChannel(QProcess::StandardError);
    QByteArray lines;
    while (!lines.contains("Listening on") && listen.waitForReadyRead(e2e::kPatience.count())) {
        lines += listen.readAllStandardError();
    }
    ASSERT_TRUE(lines.contains("Listening on")) << lines.toStdString();

    glintra::e131::DataPacket good;
    good.cid.fill(0x5a);
    good.sourceName = "good";
    good.universe = 77;
    good.levels.assign(12, 9);
    const Bytes valid = glintra::e131::encodeData(good);
    auto altered = [&](std::size_t at, uint8_t value) {
        Bytes bad = valid;
        bad[at] = value;
        return bad;
    };
    const std::vector<Bytes> sacnBad = {
        Bytes(valid.begin(), valid.begin() + 50),            // cut inside the framing layer
        Bytes(valid.begin(), valid.end() - 1),               // one slot short of its count
        altered(4, 'X'),                                     // not the ACN packet identifier
        altered(glintra::e131::kPriorityOffset, 201),       // priority above 200
        altered(glintra::e131::kUniverseOffset, 0xFF),      // universe 65xxx
        altered(glintra::e131::kFramingPduOffset, 0x10),    // wrong flags
        Bytes(2000, 0xFF),                                   // noise
        {},                                                  // empty
    };
    glintra::artnet::Dmx dmx;
    dmx.portAddress = 9;
    dmx.data.assign(10, 1);
    Bytes artBad = glintra::artnet::encodeDmx(dmx);
    artBad[glintra::artnet::kOpcodeOffset] = 0x51;  // no such opcode
    Bytes artShort = glintra::artnet::encodeDmx(dmx);
    artShort.resize(glintra::artnet::kDmxHeaderLength + 4);  // shorter than its length says
    for (const Bytes& bad : sacnBad) sendToClient(bad, glintra::e131::kPort);
    sendToClient(artBad, glintra::artnet::kPort);
    sendToClient(artShort, glintra::artnet::kPort);
    sendToClient(valid, glintra::e131::kPort);

    ASSERT_TRUE(listen.waitForFinished(e2e::kPatience.count()));
    const QByteArray out = listen.readAllStandardOutput();
    const QJsonObject report = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(listen.exitCode(), 0) << out.toStdString();
    EXPECT_EQ(report["refusedPackets"].toInt(), static_cast<int>(sacnBad.size()) + 2)
        << out.toStdString();
    // The good packet's source came (and, silent for 2.5 s, went before the report); no other.
    lines += listen.readAllStandardError();
    EXPECT_EQ(lines.count("\n+ "), 1) << lines.toStdString();
    EXPECT_TRUE(lines.contains("+ sACN universe 77: \"good\"")) << lines.toStdString();
    for (const auto& entry : report["universes"].toArray()) {
        EXPECT_TRUE(entry.toObject()["sources"].toArray().isEmpty()) << out.toStdString();
    }
}

// netns-run --sim-args "--send-sacn 1099:100:Desk": one console on universe 1099, the last of
// a hundred watched, far past the twenty groups Linux lets one socket join.
TEST(CliListenToManyUniverses, EveryUniverseAskedForIsWatched) {
    QTemporaryDir home;
    QStringList universes;
    for (int u = 1000; u < 1100; ++u) universes << QString::number(u);
    const ToolRun report = glintra({"listen", "--seconds", "2", "--json", "--universe",
                                    universes.join(','), "--timeout", "300"},
                                   home);
    EXPECT_EQ(report.exitCode, 0) << describe(report);
    const QJsonObject json = QJsonDocument::fromJson(report.out.toUtf8()).object();
    const QJsonObject groups = json["multicastGroups"].toObject();
    EXPECT_EQ(groups["joined"].toInt(), groups["wanted"].toInt()) << describe(report);
    EXPECT_GE(groups["wanted"].toInt(), 101) << describe(report);  // and discovery's group
    EXPECT_FALSE(groups.contains("problem")) << describe(report);
    const QJsonArray sources = universeIn(json, "sacn", 1099)["sources"].toArray();
    ASSERT_EQ(sources.size(), 1) << describe(report);
    EXPECT_EQ(sources[0].toObject()["name"].toString(), "Desk");
    EXPECT_TRUE(universeIn(json, "sacn", 1098)["sources"].toArray().isEmpty());
}

// The simulator as two consoles (glintra-sim --send-sacn): DeskA and DeskB on universe 31 (of
// 10.77.0.36) at priority 100, DeskA also on universe 40, which no controller listens to.
TEST(CliListenToSimulatedConsoles, ConflictUnheardUniverseAndStreamTerminated) {
    QTemporaryDir home;
    const ToolRun report =
        glintra({"listen", "--seconds", "2", "--json", "--universe", "40", "--timeout", "300"}, home);
    EXPECT_EQ(report.exitCode, 1) << describe(report);
    const QJsonObject json = QJsonDocument::fromJson(report.out.toUtf8()).object();
    const QJsonObject fought = universeIn(json, "sacn", 31);
    EXPECT_TRUE(fought["conflict"].toBool()) << describe(report);
    std::set<QString> names;
    for (const auto& s : fought["sources"].toArray()) {
        names.insert(s.toObject()["name"].toString());
        EXPECT_EQ(s.toObject()["priority"].toInt(), 100);
        EXPECT_TRUE(s.toObject()["cid"].toString().startsWith("676c736d-0000-4000-8000-"));
    }
    EXPECT_EQ(names, (std::set<QString>{"DeskA", "DeskB"})) << describe(report);
    const QJsonObject unheard = universeIn(json, "sacn", 40);
    EXPECT_TRUE(unheard["unheard"].toBool()) << describe(report);
    EXPECT_FALSE(unheard["inPatch"].toBool()) << describe(report);
    EXPECT_FALSE(unheard["conflict"].toBool()) << describe(report);
    EXPECT_TRUE(universeIn(json, "sacn", 30)["silent"].toBool()) << describe(report);

    // The consoles stop (three stream-terminated packets each universe): every source ends at
    // once, none by the timeout.
    QProcess listen;
    listen.setProcessEnvironment(installation(home));
    listen.start(qEnvironmentVariable("GLINTRA_CLI_BIN"),
                 {"listen", "--universe", "40", "--timeout", "300"});
    listen.closeWriteChannel();
    // Every source listed (both on 31, one on 40) before the consoles stop.
    QByteArray listed;
    while (!(listed.contains("conflict") && listed.contains("universe 40")) &&
           listen.waitForReadyRead(e2e::kPatience.count())) {
        listed += listen.readAllStandardOutput();
    }
    ASSERT_TRUE(listed.contains("conflict") && listed.contains("universe 40")) << listed.toStdString();
    const pid_t sim = static_cast<pid_t>(std::stol(e2e::env("GLINTRA_SIM_PID")));
    ASSERT_GT(sim, 0);
    ::kill(sim, SIGUSR1);
    QByteArray seen;
    while (seen.count("ended its stream") < 3 && listen.waitForReadyRead(e2e::kPatience.count())) {
        seen += listen.readAllStandardOutput();
    }
    EXPECT_EQ(seen.count("ended its stream"), 3) << seen.toStdString();
    EXPECT_FALSE(seen.contains("fell silent")) << seen.toStdString();
    Console::interrupt(listen);
    ASSERT_TRUE(listen.waitForFinished(e2e::kPatience.count()));
    // The conflict was seen while it lasted.
    EXPECT_EQ(listen.exitCode(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
