// The glintra command-line tool against glintra-sim on a private virtual network: run through
// netns-run, with the tool's path in GLINTRA_CLI_BIN.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

#include <signal.h>
#include <sys/stat.h>

#include "SimClient.h"
#include "ToolRun.h"
#include "protocol/Header.h"

namespace {

using e2e::describe;
using e2e::glintra;
using e2e::ToolRun;

// Polls the controller at `ip` and waits for its answer: the simulator writes its state file
// before it answers, so afterwards the file shows every message sent to it before.
void settle(const std::string& ip) {
    // Binds a UDP client to the test's own address, polls `ip` and waits for its PollReply. A
    // missing reply is a fatal failure, so callers use ASSERT_NO_FATAL_FAILURE. After it returns,
    // the state file covers all messages sent to `ip` earlier.
    e2e::UdpClient client(e2e::env("GLINTRA_CLIENT_ADDR"));
    client.send(e2e::pollRequest(), ip);
    ASSERT_TRUE(client.receiveFrom(ip, glintra::Opcode::PollReply)) << ip;
}

// Writes `content` as raw bytes with no newline conversion and returns the path. A file that
// cannot be opened is a non-fatal failure; the path is still returned.
QString writeFile(const QTemporaryDir& folder, const QString& name, const std::string& content) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
    return path;
}

// Lower-case hex SHA-256, the form compared against the simulator's firmwareReceived.sha256.
QString sha256(const std::string& content) {
    return QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Sha256)
        .toHex();
}

// A JSON array of `values`, for comparison with arrays in the state file, such as TestModeCols and
// AdvUniv.
QJsonArray numbers(std::initializer_list<int> values) {
    QJsonArray out;
    for (int v : values) out.append(v);
    return out;
}

// The built-in fleet: 10.77.0.11 a version-8 Glintra 16 MkII, 10.77.0.15 in its bootloader.
// The tests that check that nothing was sent use controllers no other test talks to: 10.77.0.12
// (version 7, Glintra 32 MkII) and 10.77.0.13 (version 6).
const char* const kCurrent8 = "10.77.0.11";
const char* const kInBootloader = "10.77.0.15";
const char* const kUntouched7 = "10.77.0.12";
const char* const kUntouched6 = "10.77.0.13";

// The same controller must be found four ways: by IP, by MAC as the fleet lists it, by that MAC in
// upper case, and by its nickname. Each lookup must show the same identity, address and settings.
TEST(CliOnFleet, ShowFindsTheControllerByAddressMacOrNickname) {
    const QJsonObject entry = e2e::controllerAt(kCurrent8);
    const QString mac = entry["mac"].toString();
    const QString nickname = entry["Nickname"].toString();
    ASSERT_FALSE(nickname.isEmpty());
    for (const QString& target : {QString::fromLatin1(kCurrent8), mac, mac.toUpper(), nickname}) {
        SCOPED_TRACE(target.toStdString());
        const ToolRun run = glintra({"show", target, "--json"});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        const QJsonObject shown = QJsonDocument::fromJson(run.out.toUtf8()).object();
        EXPECT_EQ(shown["identity"]["mac"].toString(), mac);
        EXPECT_EQ(shown["reported"]["ip"].toString(), kCurrent8);
        EXPECT_EQ(shown["settings"]["nickname"].toString(), nickname);
        EXPECT_EQ(shown["identity"]["model"].toString(), entry["ModelName"].toString());
        // `settings.pixels` has one entry per output that the controller reports.
        EXPECT_EQ(shown["settings"]["pixels"].toArray().size(),
                  shown["reported"]["outputs"].toInt());
    }
    const ToolRun text = glintra({"show", kCurrent8});
    ASSERT_EQ(text.exitCode, 0) << describe(text);
    EXPECT_TRUE(text.out.contains("mac: " + mac)) << describe(text);

    // A MAC no fleet controller has, with a 300 timeout, exits 1 and says "no controller" on
    // stderr.
    const ToolRun missing = glintra({"show", "02:47:4c:99:99:99", "--timeout", "300"});
    EXPECT_EQ(missing.exitCode, 1) << describe(missing);
    EXPECT_TRUE(missing.err.contains("no controller")) << describe(missing);
}

TEST(CliOnFleet, IdentifyAndTestReachTheController) {
    const QString mac = e2e::controllerAt(kCurrent8)["mac"].toString();

    // identify takes a MAC here and an IP below; --off turns identification back off.
    ToolRun run = glintra({"identify", mac});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(e2e::waitForState(kCurrent8,
                                [](const QJsonObject& s) {
                                    return s["identify"].toObject()["on"] == true;
                                })["identify"]
                  .toObject()["on"],
              true);
    run = glintra({"identify", kCurrent8, "--off"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(e2e::waitForState(kCurrent8,
                                [](const QJsonObject& s) {
                                    return s["identify"].toObject()["on"] == false;
                                })["identify"]
                  .toObject()["on"],
              false);

    // A test pattern is given by name ("green", "Set Color") or by number ("0"). Each must reach
    // the controller as the TestMode value checked: 3, 6 and 0.
    run = glintra({"test", kCurrent8, "green"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(e2e::waitForState(
                  kCurrent8, [](const QJsonObject& s) { return s["TestMode"] == 3; })["TestMode"],
              3);

    // The four --colour values go to the controller unchanged as TestModeCols.
    run = glintra({"test", kCurrent8, "Set Color", "--colour", "255,200,255,7"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    const QJsonObject state =
        e2e::waitForState(kCurrent8, [](const QJsonObject& s) { return s["TestMode"] == 6; });
    EXPECT_EQ(state["TestMode"], 6);
    EXPECT_EQ(state["TestModeCols"], numbers({255, 200, 255, 7}));

    run = glintra({"test", kCurrent8, "0"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(e2e::waitForState(
                  kCurrent8, [](const QJsonObject& s) { return s["TestMode"] == 0; })["TestMode"],
              0);
}

TEST(CliOnFleet, FirmwareReachesTheControllerByteExact) {
    QTemporaryDir folder;
    // One controller waits in its bootloader; the other is switched into it by the command.
    for (const char* ip : {kInBootloader, kCurrent8}) {
        SCOPED_TRACE(ip);
        const std::string file = e2e::intelHexFile(1500);
        const QString path = writeFile(folder, QStringLiteral("Glintra_MkII_%1.hex").arg(ip), file);
        const ToolRun run = glintra({"firmware", ip, path});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_TRUE(run.out.contains("Update sent")) << describe(run);
        // Not a terminal: plain progress lines, no bar.
        EXPECT_TRUE(run.out.contains("(100%)")) << describe(run);
        // With stdout a pipe, progress is plain lines; a carriage return would mean a redrawn bar.
        EXPECT_FALSE(run.out.contains('\r')) << describe(run);

        const QJsonObject state = e2e::waitForState(
            ip, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
        const QJsonObject received = state["firmwareReceived"].toObject();
        EXPECT_EQ(received["size"].toInteger(), static_cast<qint64>(file.size()));
        EXPECT_EQ(received["sha256"].toString(), sha256(file));
        EXPECT_TRUE(state["lastTransfer"].toObject()["complete"].toBool());
    }
}

// Ctrl+C during a transfer ends it as a failure; the controller keeps waiting in its
// bootloader and takes nothing.
TEST(CliOnFleet, InterruptedTransferFailsAndTheControllerTakesNothing) {
    QTemporaryDir folder;
    // A larger file than in the other firmware tests.
    const QString path =
        writeFile(folder, QStringLiteral("Glintra_MkII_big.hex"), e2e::intelHexFile(20000));
    const int updatesBefore = e2e::stateOf(kInBootloader)["firmwareUpdates"].toInt();
    QProcess process;
    process.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), {"firmware", kInBootloader, path});
    QByteArray out;
    // Reads stdout until the tool says it connected, or until no output arrives for kPatience's
    // count in milliseconds.
    while (!out.contains("Connected to") && process.waitForReadyRead(e2e::kPatience.count())) {
        out += process.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("Connected to")) << out.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(e2e::kPatience.count()));
    // NormalExit with code 1 means the tool handled the signal and failed the command; a process
    // killed by the signal would show a CrashExit.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    out += process.readAllStandardOutput();
    EXPECT_FALSE(out.contains("Update sent")) << out.toStdString();
    EXPECT_TRUE(process.readAllStandardError().contains("interrupted"));

    // Waits until the simulator has recorded a transfer that did not complete.
    const QJsonObject state = e2e::waitForState(kInBootloader, [](const QJsonObject& s) {
        return s.contains("lastTransfer") && !s["lastTransfer"].toObject()["complete"].toBool();
    });
    EXPECT_FALSE(state["lastTransfer"].toObject()["complete"].toBool());
    EXPECT_EQ(state["firmwareUpdates"].toInt(), updatesBefore);
    // The controller still reports its bootloader as firmware, so it is still waiting for an
    // update.
    EXPECT_EQ(state["Firmware"].toString().left(10), "Bootloader");
}

TEST(CliOnFleet, FirmwareThatLooksWrongOrIsMissingIsNotSent) {
    QTemporaryDir folder;
    const QString firstGeneration =
        writeFile(folder, QStringLiteral("Glintra16_v2.0.hex"), e2e::intelHexFile(10));
    const QString notHex = writeFile(folder, QStringLiteral("Glintra_MkII.bin"), "x");
    // Files whose content is checked before the controller is asked to start its bootloader.
    std::string damaged = e2e::intelHexFile(10);
    const std::size_t secondLineEnd = damaged.find("\r\n", damaged.find("\r\n") + 2);
    damaged[secondLineEnd - 1] = damaged[secondLineEnd - 1] == '0' ? '1' : '0';
    const QString badChecksum = writeFile(folder, QStringLiteral("Glintra_MkII_bad.hex"), damaged);
    const QString empty = writeFile(folder, QStringLiteral("Glintra_MkII_empty.hex"), "");
    const std::string whole = e2e::intelHexFile(10);
    const QString cutShort = writeFile(folder, QStringLiteral("Glintra_MkII_cut.hex"),
                                       whole.substr(0, whole.size() - 5));
    const QString fifo = folder.filePath(QStringLiteral("Glintra_MkII_fifo.hex"));
    // A named pipe with no writer; reading from it would wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The windows' words, then the file and the particulars.
    const auto notIntelHex = [](const QString& path, const char* fault) {
        return QStringLiteral(
                   "The firmware file is not a valid Intel HEX file, so nothing was sent. %1: %2")
            .arg(path, QLatin1String(fault));
    };
    const QString absent = folder.filePath(QStringLiteral("absent_MkII.hex"));
    // Each pair is a file and a piece of text its error must contain. The absent file's expected
    // text stops at ": ", the point where the system's reason follows.
    const std::pair<QString, QString> refused[] = {
        // The other generation's file, without --yes and without a terminal to ask on.
        {firstGeneration, "--yes sends anyway"},
        {notHex, "not a firmware file"},
        {absent, QStringLiteral("Cannot read the firmware file. %1: ").arg(absent)},
        {badChecksum, notIntelHex(badChecksum, "line 2: the checksum is ")},
        {empty, notIntelHex(empty, "the file is empty")},
        {cutShort, notIntelHex(cutShort, "line 12: ")},
        // Never waited on: a FIFO without a writer is refused at once.
        {fifo, "It is not a regular file"},
    };
    for (const auto& [path, why] : refused) {
        SCOPED_TRACE(path.toStdString());
        const ToolRun run = glintra({"firmware", kUntouched7, path});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(why)) << describe(run);
    }
    // A good file for controllers of two models: refused for both, in the windows' words.
    const QString mk2 =
        writeFile(folder, QStringLiteral("Glintra_MkII.hex"), e2e::intelHexFile(10));
    // --yes does not overcome the mixed models; the two models are named in the message.
    const ToolRun mixed = glintra({"firmware", kUntouched7, kUntouched6, mk2, "--yes"});
    EXPECT_EQ(mixed.exitCode, 1) << describe(mixed);
    EXPECT_TRUE(mixed.err.contains(
        "The controllers are of several models (Glintra 32 MkII, Glintra 4 MkII): a firmware "
        "file goes to controllers of one model at a time."))
        << describe(mixed);
    // After each poll reply, neither controller has a bootloader request or a firmware update
    // recorded.
    for (const char* ip : {kUntouched7, kUntouched6}) {
        ASSERT_NO_FATAL_FAILURE(settle(ip));
        const QJsonObject state = e2e::stateOf(ip);
        EXPECT_FALSE(state["received"].toObject().contains("bootloader")) << ip;
        EXPECT_EQ(state["firmwareUpdates"].toInt(), 0) << ip;
    }
}

TEST(CliOnFleet, UsageErrorsExitTwoAndSendNothing) {
    const QStringList cases[] = {
        {},
        {"bogus"},
        {"show"},
        {"show", kUntouched6, "extra"},
        {"discover", "--json", "--csv"},
        {"discover", "--timeout", "0"},
        {"discover", "--timeout"},
        {"discover", "--adapter", "10.9.9.9"},
        {"identify", kUntouched6, "--bogus"},
        {"identify", kUntouched6, "--off=1"},
        {"test", kUntouched6, "purple"},
        {"test", kUntouched6, "red", "--colour", "300,0,0"},
        {"test", kUntouched6, "red", "--colour", "1,2"},
        {"firmware", kUntouched6},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = glintra(arguments);
        EXPECT_EQ(run.exitCode, 2) << describe(run);
        EXPECT_TRUE(run.out.isEmpty()) << describe(run);
        EXPECT_FALSE(run.err.isEmpty());
    }
    // An empty `received` means the simulator recorded no message of any kind from these runs.
    ASSERT_NO_FATAL_FAILURE(settle(kUntouched6));
    EXPECT_EQ(e2e::stateOf(kUntouched6)["received"].toObject(), QJsonObject());

    // Each command's --help exits 0 and begins "Usage: glintra " with the command's name.
    for (const char* command : {"discover", "show", "identify", "test", "firmware"}) {
        const ToolRun help = glintra({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << describe(help);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: glintra %1").arg(command)));
    }
}

// netns-run --fleet twins-fleet.json: two controllers share the nickname "Twin".
TEST(CliOnTwins, AmbiguousNicknameIsAnErrorListingTheMatches) {
    // Two controllers match "Twin", so the command stops, lists both addresses and identifies
    // neither.
    const ToolRun run = glintra({"identify", "Twin"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("10.77.0.31")) << describe(run);
    EXPECT_TRUE(run.err.contains("10.77.0.32")) << describe(run);
    for (const char* ip : {"10.77.0.31", "10.77.0.32"}) {
        ASSERT_NO_FATAL_FAILURE(settle(ip));
        EXPECT_FALSE(e2e::stateOf(ip)["received"].toObject().contains("identify")) << ip;
    }
    // A nickname that matches one controller is accepted.
    const ToolRun solo = glintra({"identify", "Solo"});
    EXPECT_EQ(solo.exitCode, 0) << describe(solo);
}

// netns-run --sim-args "--count 200".
// The patch of a fleet whose porch controller shares universe 14 with "Stage left".
TEST(CliPatch, ConflictsArePrintedAfterThePatchAndExitWithOne) {
    // The patch and the conflicts are one CSV stream, separated by an empty line, so splitting on
    // "\r\n\r\n" must give exactly two parts.
    const ToolRun run = glintra({"patch", "--csv"});
    ASSERT_EQ(run.exitCode, 1) << describe(run);
    const QStringList sections = run.out.split("\r\n\r\n");
    ASSERT_EQ(sections.size(), 2) << describe(run);
    const QStringList patch = sections[0].split("\r\n");
    EXPECT_TRUE(patch[0].startsWith("Model,Nickname,Address,MAC,Output,Protocol"))
        << patch[0].toStdString();
    // One header line, then one row for each output of each controller: 16 + 32 + 4 + 16 + 16 + 4
    // outputs, or 89 lines.
    EXPECT_EQ(patch.size(), 1 + 16 + 32 + 4 + 16 + 16 + 4);
    // The conflicts header and the single overlap on universe 14.
    const QStringList conflicts = sections[1].split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(conflicts.size(), 2) << describe(run);
    EXPECT_EQ(conflicts[0], "Conflict,First,Second,Description");
    EXPECT_TRUE(conflicts[1].startsWith("Universe overlap,")) << conflicts[1].toStdString();
    EXPECT_TRUE(run.err.contains("1 conflict(s)")) << describe(run);
}

// --map draws the universe map without any display: the SVG parses and names every
// controller, the PNG is a picture; a file of another kind is a usage error, found before any
// search.
TEST(CliPatch, MapIsDrawnWithoutADisplay) {
    QTemporaryDir folder;
    // Runs the tool with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, so it has no
    // display setting to use. A crash is reported as exit code -1.
    const auto run = [](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), arguments);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
        return ToolRun{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                       QString::fromUtf8(process.readAllStandardOutput()),
                       QString::fromUtf8(process.readAllStandardError())};
    };
    const QString svgPath = folder.filePath("map.svg");
    const ToolRun svg = run({"patch", "--map", svgPath});
    // The map is written besides the CSV patch on stdout; the exit code still reports the overlap.
    EXPECT_EQ(svg.exitCode, 1) << describe(svg);  // the fleet's overlap
    EXPECT_TRUE(svg.out.startsWith("Model,Nickname,Address,MAC,Output,Protocol")) << describe(svg);
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << describe(svg);
    QXmlStreamReader xml(&file);
    QString texts;
    // Collects the text of every SVG `text` element, one per line.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("text")) {
            texts += xml.readElementText(QXmlStreamReader::IncludeChildElements) + "\n";
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Every controller but the one in its bootloader, which reports no outputs, has lanes.
    const QStringList addresses = qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ');
    // Counts the fleet addresses that appear in parentheses in the map's texts; the controller in
    // its bootloader is the one expected to be missing.
    const auto named = std::count_if(addresses.begin(), addresses.end(), [&](const QString& a) {
        return texts.contains("(" + a + ")");
    });
    EXPECT_EQ(named, addresses.size() - 1) << texts.toStdString();
    EXPECT_TRUE(texts.contains("Stage left")) << texts.toStdString();

    const QString pngPath = folder.filePath("map.png");
    const ToolRun png = run({"patch", "--map", pngPath});
    EXPECT_EQ(png.exitCode, 1) << describe(png);
    QFile picture(pngPath);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    // A PNG file starts with this 8-byte signature.
    EXPECT_TRUE(picture.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));

    // An extension other than .svg or .png is a usage error: exit 2, and no patch is printed.
    const ToolRun gif = run({"patch", "--map", folder.filePath("map.gif")});
    EXPECT_EQ(gif.exitCode, 2) << describe(gif);
    EXPECT_TRUE(gif.err.contains(".svg or .png")) << describe(gif);
    EXPECT_TRUE(gif.out.isEmpty()) << describe(gif);

    // A copy of the program with no SVG module beside it says so and writes no file.
    const QString alone = folder.filePath("alone");
    // A copy of the tool, alone in a new folder.
    ASSERT_TRUE(QDir().mkpath(alone));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("GLINTRA_CLI_BIN"), alone + "/glintra"));
    const QString noSvg = folder.filePath("nosvg.svg");
    QProcess process;
    process.start(alone + "/glintra", {"patch", "--map", noSvg});
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("could not write the map") &&
                err.contains("SVG output is not available"))
        << err.toStdString();
    // The failed map leaves no file behind.
    EXPECT_FALSE(QFile::exists(noSvg));
}

TEST(CliPatchClean, NoConflictExitsWithZero) {
    // With no conflict, the output ends with the conflicts header and nothing after it, and the
    // tool exits 0.
    const ToolRun run = glintra({"patch"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.endsWith("\r\nConflict,First,Second,Description\r\n")) << describe(run);
}

// netns-run --sim-args "--count 12": factory universes overlap on every output, 1056 pairs.
TEST(CliPatchCut, ALongConflictListEndsSayingItWasCut) {
    // The list stops at 1000 overlaps, followed by a closing "More conflicts" record; with the
    // header that makes more than 1001 lines.
    const ToolRun run = glintra({"patch", "--csv"});
    ASSERT_EQ(run.exitCode, 1) << describe(run);
    const QStringList sections = run.out.split("\r\n\r\n");
    ASSERT_EQ(sections.size(), 2) << describe(run);
    const QStringList conflicts = sections[1].split("\r\n", Qt::SkipEmptyParts);
    ASSERT_GT(conflicts.size(), 1001);
    const auto overlaps =
        std::count_if(conflicts.begin(), conflicts.end(),
                      [](const QString& line) { return line.startsWith("Universe overlap,"); });
    EXPECT_EQ(overlaps, 1000);
    EXPECT_EQ(conflicts.last(),
              "More conflicts,,,There are more conflicts than listed; this list stops here");
    // All lines but the header and the closing record are listed conflicts. With 1000 overlaps,
    // stderr must say "1000 conflicts listed; there are more".
    const int listed = static_cast<int>(conflicts.size()) - 2;  // without header and last record
    EXPECT_TRUE(run.err.contains(QStringLiteral("%1 conflicts listed; there are more").arg(listed)))
        << describe(run);
}

// A fleet behind a router answers the unicast polls of --poll, and of the saved setting.
TEST(CliRouted, ExtraPollAddressesReachTheRoutedSubnet) {
    // Through the transit adapter, a plain broadcast search reaches no controller: the CSV holds
    // only its header line.
    const QString transit = qEnvironmentVariable("GLINTRA_CLIENT2_ADDR");
    const ToolRun plain = glintra({"discover", "--csv", "--adapter", transit});
    ASSERT_EQ(plain.exitCode, 0) << describe(plain);
    EXPECT_EQ(plain.out.split('\n', Qt::SkipEmptyParts).size(), 1) << describe(plain);

    const ToolRun polled =
        glintra({"discover", "--csv", "--adapter", transit, "--poll", "10.20.30.255"});
    ASSERT_EQ(polled.exitCode, 0) << describe(polled);
    EXPECT_TRUE(polled.out.contains(",10.20.30.5,") && polled.out.contains(",10.20.30.6,"))
        << describe(polled);

    const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/glintra-config";
    ASSERT_TRUE(QDir().mkpath(settings));
    QFile file(settings + "/poll-addresses.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("10.20.30.5\n");
    file.close();
    const ToolRun saved = glintra({"discover", "--csv", "--adapter", transit});
    ASSERT_EQ(saved.exitCode, 0) << describe(saved);
    EXPECT_TRUE(saved.out.contains(",10.20.30.5,")) << describe(saved);

    // An incomplete address for --poll is a usage error.
    const ToolRun wrong = glintra({"discover", "--adapter", transit, "--poll", "10.20.30"});
    EXPECT_EQ(wrong.exitCode, 2) << describe(wrong);
}

TEST(CliOnGeneratedFleet, DiscoverListsEveryController) {
    QSet<QString> addresses, macs;
    // The expected addresses come from GLINTRA_SIM_ADDRS and the MACs from the simulator's fleet,
    // so both lists are checked as sets, whatever order the controllers answer in.
    for (const auto& ip : e2e::words(e2e::env("GLINTRA_SIM_ADDRS"))) {
        addresses.insert(QString::fromStdString(ip));
    }
    for (const QJsonValue& c : e2e::fleet()) macs.insert(c["mac"].toString());
    ASSERT_EQ(addresses.size(), 200);

    const ToolRun json = glintra({"discover", "--json"});
    ASSERT_EQ(json.exitCode, 0) << describe(json);
    const QJsonArray listed = QJsonDocument::fromJson(json.out.toUtf8()).array();
    QSet<QString> listedAddresses, listedMacs;
    for (const QJsonValue& row : listed) {
        listedAddresses.insert(row["ip"].toString());
        listedMacs.insert(row["mac"].toString());
    }
    EXPECT_EQ(listed.size(), 200);
    EXPECT_EQ(listedAddresses, addresses);
    EXPECT_EQ(listedMacs, macs);

    const ToolRun csv = glintra({"discover", "--csv"});
    ASSERT_EQ(csv.exitCode, 0) << describe(csv);
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    // The CSV header plus one line for each of the 200 controllers.
    ASSERT_EQ(lines.size(), 201);
    EXPECT_EQ(lines[0], "Model,Nickname,IP,MAC,Firmware,Temperature");
}

// netns-run --second-sim-args "--count 3 --base-ip 10.79.0.1 ...": the client has two adapters.
TEST(CliOnTwoAdapters, TheAdapterMustBeChosenAndOnlyItsFleetAnswers) {
    const QString first = QString::fromStdString(e2e::env("GLINTRA_CLIENT_ADDR"));
    const QString second = QString::fromStdString(e2e::env("GLINTRA_CLIENT2_ADDR"));
    // With two adapters and none chosen, discover stops as a usage error that names both
    // addresses.
    const ToolRun unchosen = glintra({"discover"});
    EXPECT_EQ(unchosen.exitCode, 2) << describe(unchosen);
    EXPECT_TRUE(unchosen.err.contains(first) && unchosen.err.contains(second))
        << describe(unchosen);

    // Each adapter is paired with the variable that lists its own fleet. An exact set match shows
    // that no controller of the other fleet answered.
    const std::pair<QString, const char*> adapters[] = {{first, "GLINTRA_SIM_ADDRS"},
                                                        {second, "GLINTRA_SIM2_ADDRS"}};
    for (const auto& [adapter, variable] : adapters) {
        SCOPED_TRACE(adapter.toStdString());
        const ToolRun run = glintra({"discover", "--adapter", adapter, "--json"});
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        QSet<QString> expected, listed;
        for (const auto& ip : e2e::words(e2e::env(variable))) {
            expected.insert(QString::fromStdString(ip));
        }
        for (const QJsonValue& row : QJsonDocument::fromJson(run.out.toUtf8()).array()) {
            listed.insert(row["ip"].toString());
        }
        EXPECT_EQ(listed, expected);
    }
}

// A controller's entry in the state file as its settings stand: what it received and how
// its transfers went left out.
QJsonObject settingsOf(const char* ip) {
    // The state file's entry without the keys that record messages and transfers, so two snapshots
    // compare equal only when the settings match.
    QJsonObject entry = e2e::stateOf(ip);
    for (const char* key : {"received", "lastRejected", "identify", "lastTransfer",
                            "firmwareReceived", "firmwareUpdates"}) {
        entry.remove(key);
    }
    return entry;
}

// A value of `show --json`'s settings as `set` takes it.
QString setText(const QJsonValue& value) {
    // Arrays become comma-joined lists, recursing into each entry, so [255, 200, 255, 7] becomes
    // "255,200,255,7". Booleans become true or false, numbers are written as integers, and
    // anything else as its string.
    if (value.isArray()) {
        QStringList entries;
        for (const QJsonValue& entry : value.toArray()) entries << setText(entry);
        return entries.join(',');
    }
    if (value.isBool()) return value.toBool() ? "true" : "false";
    if (value.isDouble()) return QString::number(value.toInteger());
    return value.toString();
}

// One vocabulary: every setting `show` prints, given back to `set` as printed, sends the
// controller exactly its configuration: nothing changes. Current controllers of versions 8 and
// 7 (32 outputs) and legacy ones of versions 4 and 3.
TEST(CliShowSet, EverySettingShownIsTakenBackBySetUnchanged) {
    // Versions 8 and 7 (the second with 32 outputs) and the legacy versions 4 and 3.
    for (const char* ip : {"10.77.0.11", "10.77.0.12", "10.77.0.21", "10.77.0.22"}) {
        SCOPED_TRACE(ip);
        const QJsonObject before = settingsOf(ip);
        const ToolRun json = glintra({"show", ip, "--json"});
        ASSERT_EQ(json.exitCode, 0) << describe(json);
        const QJsonObject settings =
            QJsonDocument::fromJson(json.out.toUtf8()).object()["settings"].toObject();
        ASSERT_FALSE(settings.isEmpty()) << describe(json);
        QStringList fromJson;
        // One NAME=VALUE argument for each key of the JSON settings.
        for (auto it = settings.begin(); it != settings.end(); ++it) {
            fromJson << it.key() + '=' + setText(it.value());
        }

        // The text form prints the same settings, one NAME=VALUE line each.
        const ToolRun text = glintra({"show", ip});
        ASSERT_EQ(text.exitCode, 0) << describe(text);
        QStringList fromText;
        // Settings lines end at the "# Read-only" heading; other comment lines and blank lines are
        // skipped.
        for (const QString& line : text.out.split('\n')) {
            if (line.startsWith("# Read-only")) break;
            if (!line.isEmpty() && !line.startsWith('#')) fromText << line;
        }
        // Both lists are sorted, since the text form and the JSON object need not list the
        // settings in the same order.
        QStringList sortedJson = fromJson;
        sortedJson.sort();
        fromText.sort();
        EXPECT_EQ(fromText, sortedJson);

        // Every name is documented where a user looks for it.
        const ToolRun help = glintra({"help", "fields"});
        ASSERT_EQ(help.exitCode, 0) << describe(help);
        for (const QString& name : settings.keys()) {
            // Each name must appear in the field help indented by two spaces and followed by a
            // space.
            EXPECT_TRUE(help.out.contains("  " + name + ' ')) << name.toStdString();
        }

        // Giving back everything shown must be verified, must reach the controller as a config
        // message, and must leave every setting as it was before.
        const ToolRun set = glintra(QStringList{"set", ip} + fromJson);
        ASSERT_EQ(set.exitCode, 0) << describe(set);
        EXPECT_TRUE(set.out.contains("Verified")) << describe(set);
        ASSERT_NO_FATAL_FAILURE(settle(ip));
        EXPECT_TRUE(e2e::stateOf(ip)["received"].toObject().contains("config"));
        EXPECT_EQ(settingsOf(ip), before);
    }
}

// The built-in fleet, fresh: back up everything, change several controllers of both
// generations with set, and restore.
TEST(CliBackupRestore, RestoreBringsBackWhatSetChanged) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("fleet.json"));
    const char* const changed[] = {"10.77.0.11", "10.77.0.12", "10.77.0.14", "10.77.0.21"};
    std::map<std::string, QJsonObject> before;
    for (const char* ip : changed) before[ip] = settingsOf(ip);

    // Backs up all controllers found into one file.
    const ToolRun backup = glintra({"backup", "--all", "-o", file});
    ASSERT_EQ(backup.exitCode, 0) << describe(backup);
    // The controller in its bootloader reports no configuration: left out, and said so.
    EXPECT_TRUE(backup.err.contains(kInBootloader)) << describe(backup);
    const QJsonObject document = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    EXPECT_EQ(document["controllers"].toArray().size(), 6);

    // Changes to controllers of both generations. brightness[2] sets one element of an array
    // setting, and "on" is accepted for a boolean.
    const QStringList sets[] = {
        {"set", "10.77.0.11", "nickname=Changed", "pixels=100", "gammaRed=25"},
        {"set", "10.77.0.12", "brightness[2]=40", "holdLastFrame=on"},
        {"set", "10.77.0.14", "protocol=1", "startUniverse=7"},
        {"set", "10.77.0.21", "nickname=Porch two", "pixels=50"},
    };
    for (const QStringList& arguments : sets) {
        const ToolRun run = glintra(arguments);
        ASSERT_EQ(run.exitCode, 0) << describe(run);
        EXPECT_TRUE(run.out.contains("Verified")) << describe(run);
    }
    for (const char* ip : changed) EXPECT_NE(settingsOf(ip), before[ip]) << ip;

    // A dry run prints each change from the current value to the backup's value and sends nothing:
    // the settings stay changed.
    const ToolRun dryRun = glintra({"restore", file, "--dry-run"});
    ASSERT_EQ(dryRun.exitCode, 0) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("nickname: Changed -> ")) << describe(dryRun);
    for (const char* ip : changed) EXPECT_NE(settingsOf(ip), before[ip]) << ip;

    // Each restored controller is polled before its state is read, so the restore's messages are
    // recorded.
    const ToolRun restore = glintra({"restore", file, "--yes"});
    ASSERT_EQ(restore.exitCode, 0) << describe(restore);
    for (const char* ip : changed) {
        ASSERT_NO_FATAL_FAILURE(settle(ip));
        EXPECT_EQ(settingsOf(ip), before[ip]) << ip;
    }
}

TEST(CliBackupRestore, RestoreOntoAnotherModelIsRefusedAndNothingSent) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("one.json"));
    // A backup of one Glintra 16 MkII.
    ASSERT_EQ(glintra({"backup", kCurrent8, "-o", file}).exitCode, 0);

    // 10.77.0.13 is a Glintra 4 MkII; the backup holds a Glintra 16 MkII.
    const ToolRun run = glintra({"restore", file, "--to", kUntouched6, "--yes"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains(kUntouched6)) << describe(run);
    ASSERT_NO_FATAL_FAILURE(settle(kUntouched6));
    EXPECT_FALSE(e2e::stateOf(kUntouched6)["received"].toObject().contains("config"));

    // A file that is not a backup is refused before anything is looked for.
    const QString broken = writeFile(folder, QStringLiteral("broken.json"), "{\"format\": ");
    const ToolRun bad = glintra({"restore", broken, "--yes"});
    EXPECT_EQ(bad.exitCode, 1) << describe(bad);
    EXPECT_FALSE(bad.err.isEmpty());
}

// One controller of the backup that cannot be restored does not hold back the others: it is
// named with the reason and sent nothing, the others are restored and checked, and the exit
// status still says that not every controller was restored.
TEST(CliBackupRestore, ARefusedControllerIsNamedAndTheOthersAreStillRestored) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("two.json"));
    ASSERT_EQ(glintra({"backup", kCurrent8, kUntouched6, "-o", file}).exitCode, 0);
    // The backup now says the controller at 10.77.0.13 is of another model.
    QFile backup(file);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    QJsonObject document = QJsonDocument::fromJson(backup.readAll()).object();
    backup.close();
    QJsonArray controllers = document["controllers"].toArray();
    const QString otherMac = e2e::controllerAt(kUntouched6)["mac"].toString();
    int edited = 0;
    for (QJsonValueRef entry : controllers) {
        QJsonObject controller = entry.toObject();
        QJsonObject identity = controller["identity"].toObject();
        // The backup's MAC is compared with '-' turned into ':' and case ignored, so either
        // spelling matches the fleet's MAC.
        const QString mac = identity["mac"].toString().replace(QLatin1Char('-'), QLatin1Char(':'));
        if (mac.compare(otherMac, Qt::CaseInsensitive) != 0) continue;
        identity["model"] = "Glintra 99";
        controller["identity"] = identity;
        entry = controller;
        ++edited;
    }
    ASSERT_EQ(edited, 1);
    document["controllers"] = controllers;
    writeFile(folder, QStringLiteral("two.json"), QJsonDocument(document).toJson().toStdString());

    const QJsonValue nickname = e2e::stateOf(kCurrent8)["Nickname"];
    ASSERT_EQ(glintra({"set", kCurrent8, "nickname=Before restore"}).exitCode, 0);

    // The dry run already exits 1 because of the refused controller, yet still prints the change
    // for the other.
    const ToolRun dryRun = glintra({"restore", file, "--dry-run"});
    EXPECT_EQ(dryRun.exitCode, 1) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("nickname: Before restore -> ")) << describe(dryRun);

    const ToolRun run = glintra({"restore", file, "--yes"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    for (const ToolRun* r : {&dryRun, &run}) {
        EXPECT_TRUE(r->err.contains(QStringLiteral("refused for ")) &&
                    r->err.contains(QStringLiteral(" at %1 (").arg(kUntouched6)) &&
                    r->err.contains("\"Glintra 99\""))
            << describe(*r);
    }
    // The other controller is restored and verified, and the summary on stderr counts one failure
    // out of two.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Restored and verified ")) &&
                run.out.contains(QStringLiteral(" at %1 (").arg(kCurrent8)))
        << describe(run);
    EXPECT_TRUE(run.err.contains("1 of 2 controller(s) failed")) << describe(run);
    ASSERT_NO_FATAL_FAILURE(settle(kCurrent8));
    EXPECT_EQ(e2e::stateOf(kCurrent8)["Nickname"], nickname);
    ASSERT_NO_FATAL_FAILURE(settle(kUntouched6));
    EXPECT_FALSE(e2e::stateOf(kUntouched6)["received"].toObject().contains("config"));
}

// A device or a pipe given as the backup is refused at once, never read forever.
TEST(CliBackupRestore, ADeviceOrAPipeIsRefusedInsteadOfRead) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /dev/zero never ends and the pipe has no writer; both must be refused as "not a file", with
    // their path named.
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(path.toStdString());
        const ToolRun run = glintra({"restore", path, "--dry-run"});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains("Cannot read " + path)) << describe(run);
        EXPECT_TRUE(run.err.contains("not a file")) << describe(run);
    }
}

// netns-run --fleet fleets/mac-twice.json: 02:47:4c:00:00:51 answers from 10.77.0.51 and
// 10.77.0.52, 10.77.0.53 is another controller.
TEST(CliMacTwice, BackupStopsNamingTheMacAndBothAddressesUnlessOneIsKept) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("fleet.json"));
    // Backing up all, or naming all three addresses, both meet the MAC at two addresses. Each
    // stops with both addresses named, suggests --only, and writes no file.
    for (const QStringList& arguments :
         {QStringList{"backup", "--all", "-o", file},
          QStringList{"backup", "10.77.0.51", "10.77.0.52", "10.77.0.53", "-o", file}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun refused = glintra(arguments);
        EXPECT_EQ(refused.exitCode, 1) << describe(refused);
        EXPECT_TRUE(
            refused.err.contains("02:47:4c:00:00:51 answers from two addresses, "
                                 "10.77.0.51 and 10.77.0.52"))
            << describe(refused);
        EXPECT_TRUE(refused.err.contains("--only")) << describe(refused);
        EXPECT_FALSE(QFile::exists(file));
    }

    const ToolRun kept = glintra({"backup", "--all", "--only", "10.77.0.52", "-o", file});
    ASSERT_EQ(kept.exitCode, 0) << describe(kept);
    EXPECT_TRUE(kept.out.contains("Backed up 2 controller(s)")) << describe(kept);
    const QJsonArray saved = [&] {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).object()["controllers"].toArray();
    }();
    ASSERT_EQ(saved.size(), 2);
    QStringList nicknames;
    // The nicknames are sorted, since the file's order is not checked.
    for (const QJsonValue& c : saved) nicknames << c["settings"]["nickname"].toString();
    nicknames.sort();
    EXPECT_EQ(nicknames, (QStringList{"Cloned", "Other"}));

    // The file reads back; the twin is restored onto the address named, never onto whichever
    // of its addresses answered first.
    const ToolRun ambiguous = glintra({"restore", file, "--dry-run"});
    EXPECT_EQ(ambiguous.exitCode, 1) << describe(ambiguous);
    EXPECT_TRUE(
        ambiguous.err.contains("02:47:4c:00:00:51 answers from two addresses, "
                               "10.77.0.51 and 10.77.0.52"))
        << describe(ambiguous);
    EXPECT_FALSE(ambiguous.err.contains("appears twice")) << describe(ambiguous);
    const ToolRun dryRun = glintra(
        {"restore", file, "--dry-run", "--only", "02:47:4c:00:00:51", "--to", "10.77.0.52"});
    EXPECT_EQ(dryRun.exitCode, 0) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("10.77.0.52")) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("nothing changes")) << describe(dryRun);

    // An incomplete address for --only is a usage error.
    const ToolRun bad = glintra({"backup", "--all", "--only", "10.77.0", "-o", file});
    EXPECT_EQ(bad.exitCode, 2) << describe(bad);
}

// netns-run --fleet twins-fleet.json: two controllers of one model.
TEST(CliClone, CloneKeepsTheTargetsAddressAndNameUnlessAsked) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("source.json"));
    // Gives the source a nickname and a red gamma to carry over, then backs it up.
    ASSERT_EQ(glintra({"set", "10.77.0.31", "nickname=Source", "gammaRed=25"}).exitCode, 0);
    ASSERT_EQ(glintra({"backup", "10.77.0.31", "-o", file}).exitCode, 0);

    // Restored onto another controller, the settings carry over (Gamma[0] becomes 25), while the
    // target keeps its own nickname "Twin" and its address; the output says so.
    ToolRun run = glintra({"restore", file, "--to", "10.77.0.32", "--yes"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.contains("keeps its own")) << describe(run);
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.32"));
    QJsonObject target = e2e::stateOf("10.77.0.32");
    EXPECT_EQ(target["Gamma"].toArray()[0], 25);
    EXPECT_EQ(target["Nickname"], "Twin");
    EXPECT_EQ(target["ip"], "10.77.0.32");

    // --with-name also takes the source's nickname.
    run = glintra({"restore", file, "--to", "10.77.0.32", "--with-name", "--yes"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.32"));
    EXPECT_EQ(e2e::stateOf("10.77.0.32")["Nickname"], "Source");
}

// netns-run --spare-addr 10.77.0.99: a controller given a new static address answers from it,
// and the check finds it there by its MAC. A legacy controller with the shortest reply (no
// LED type in it) is checked on what its reply carries.
TEST(CliMove, SetFindsAMovedControllerByItsMac) {
    // Switches DHCP off and moves the controller to the spare address. The check afterwards still
    // reports Verified.
    ToolRun run = glintra({"set", kCurrent8, "dhcp=false", "staticIp=10.77.0.99"});
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_TRUE(run.out.contains("Verified")) << describe(run);
    const QJsonArray listed =
        QJsonDocument::fromJson(glintra({"discover", "--json"}).out.toUtf8()).array();
    QStringList addresses;
    for (const QJsonValue& row : listed) addresses << row["ip"].toString();
    EXPECT_TRUE(addresses.contains("10.77.0.99")) << addresses.join(' ').toStdString();
    EXPECT_FALSE(addresses.contains(kCurrent8)) << addresses.join(' ').toStdString();

    run = glintra({"set", "10.77.0.22", "nickname=Porch two"});
    EXPECT_EQ(run.exitCode, 0) << describe(run);
}

// netns-run --sim-args "--ignore-config 10.77.0.12": that controller keeps none of its settings.
TEST(CliVerify, SettingsTheControllerDoesNotKeepFailTheCommand) {
    // The controller receives the config but keeps none of it. The failure names each setting with
    // the value sent, and the command exits 1.
    const ToolRun run = glintra({"set", kUntouched7, "nickname=Ignored", "gammaRed=27"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.err.contains("nickname: sent Ignored")) << describe(run);
    EXPECT_TRUE(run.err.contains("gammaRed: sent 27")) << describe(run);
    EXPECT_TRUE(e2e::stateOf(kUntouched7)["received"].toObject().contains("config"));

    // A controller that keeps its settings still passes the check in the same fleet.
    const ToolRun kept = glintra({"set", kCurrent8, "nickname=Kept"});
    EXPECT_EQ(kept.exitCode, 0) << describe(kept);
}

// netns-run --sim-args "--ignore-bootloader 10.77.0.11": that controller reads the bootloader
// request but keeps running its firmware.
TEST(CliStuck, FirmwareToAControllerThatDoesNotSwitchSendsNothing) {
    QTemporaryDir folder;
    const QString path =
        writeFile(folder, QStringLiteral("Glintra_MkII.hex"), e2e::intelHexFile(100));
    const ToolRun run = glintra({"firmware", kCurrent8, path});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    // Asked again while it answers from its firmware: the request may have been lost.
    EXPECT_TRUE(run.err.contains("did not start its bootloader after 3 requests")) << describe(run);
    // No transfer was started, since the controller never answered from its bootloader.
    EXPECT_FALSE(run.out.contains("Connected to")) << describe(run);
    ASSERT_NO_FATAL_FAILURE(settle(kCurrent8));
    const QJsonObject state = e2e::stateOf(kCurrent8);
    // The bootloader request arrived, but no transfer began and no update was taken.
    EXPECT_TRUE(state["received"].toObject().contains("bootloader"));
    EXPECT_FALSE(state.contains("lastTransfer"));
    EXPECT_EQ(state["firmwareUpdates"].toInt(), 0);
}

// netns-run --fleet same-model.json: three controllers of one model, 10.77.0.41 to .43.
TEST(CliFleetFirmware, SeveralAtATimeEachReportedAndSummedUp) {
    QTemporaryDir folder;
    const std::string file = e2e::intelHexFile(300);
    const QString path = writeFile(folder, QStringLiteral("Glintra16_MkII_v3.3.0.hex"), file);
    const QString off = qEnvironmentVariable("GLINTRA_SIM_OFF");
    // Rewrites the list of switched-off addresses, truncating it each time; an empty text turns
    // every controller back on.
    const auto switchOff = [&](const char* text) {
        QFile list(off);
        ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(text);
    };
    // The middle one has lost its power; the others go on after it fails.
    ASSERT_NO_FATAL_FAILURE(switchOff("10.77.0.42\n"));
    // Two at a time, with --keep-going so one failure does not stop the others, and --timeout 500
    // for the controller that does not answer.
    ToolRun run = glintra({"firmware", "10.77.0.41", "10.77.0.42", "10.77.0.43", path, "--parallel",
                           "2", "--keep-going", "--timeout", "500"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.out.contains("2 updated, 1 failed.")) << describe(run);
    // One "Update sent to" line for each controller updated, and the silent controller named on
    // stderr.
    EXPECT_EQ(run.out.count("Update sent to"), 2) << describe(run);
    EXPECT_TRUE(run.err.contains("10.77.0.42")) << describe(run);
    for (const char* ip : {"10.77.0.41", "10.77.0.43"}) {
        const QJsonObject state = e2e::waitForState(
            ip, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
        EXPECT_EQ(state["firmwareReceived"].toObject()["sha256"].toString(), sha256(file)) << ip;
    }

    // Back on, it takes the file; the two done are not sent it again.
    ASSERT_NO_FATAL_FAILURE(switchOff(""));
    run = glintra({"firmware", "10.77.0.42", path});
    EXPECT_EQ(run.exitCode, 0) << describe(run);
    EXPECT_EQ(e2e::waitForState("10.77.0.42",
                                [](const QJsonObject& s) {
                                    return s["firmwareUpdates"].toInt() == 1;
                                })["firmwareUpdates"]
                  .toInt(),
              1);

    // --parallel takes 1 to 16.
    for (const char* wrong : {"0", "17", "two"}) {
        run = glintra({"firmware", "10.77.0.41", path, "--parallel", wrong});
        EXPECT_EQ(run.exitCode, 2) << describe(run);
    }
    EXPECT_EQ(e2e::stateOf("10.77.0.41")["firmwareUpdates"].toInt(), 1);
}

// netns-run --sim-args "--cut-transfer-after 1000".
TEST(CliCutOff, CutOffTransferExitsOne) {
    QTemporaryDir folder;
    const QString path =
        writeFile(folder, QStringLiteral("Glintra_MkII.hex"), e2e::intelHexFile(2000));
    // The simulator drops the connection after 1000 file bytes; the tool reports the reset and
    // exits 1.
    const ToolRun run = glintra({"firmware", kInBootloader, path});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_FALSE(run.out.contains("Update sent")) << describe(run);
    EXPECT_TRUE(run.err.contains("error sending")) << describe(run);
    EXPECT_TRUE(run.err.contains("The controller reset the connection after")) << describe(run);
    // The recorded transfer stops at exactly 1000 bytes, is not complete, and no update is
    // counted.
    const QJsonObject state = e2e::waitForState(kInBootloader, [](const QJsonObject& s) {
        return s["lastTransfer"].toObject()["fileBytes"].toInt() == 1000;
    });
    EXPECT_FALSE(state["lastTransfer"].toObject()["complete"].toBool());
    EXPECT_EQ(state["firmwareUpdates"].toInt(), 0);
}

// netns-run --fleet fleets/xlights.json: 10.77.0.61 simple from universe 1 (16 outputs),
// 10.77.0.62 simple from universe 17 (4 outputs), 10.77.0.63 Art-Net per output on universes
// 40, 41, 45 and 46, 10.77.0.64 on BNM.
QString readText(const QString& path) {
    // The file's text as UTF-8. An open failure is a non-fatal failure and yields an empty string.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// The file with the universe of one network element of the controller at `ip` changed.
QString withUniverse(QString text, const QString& ip, int from, int to) {
    const QString old = QStringLiteral("ComPort=\"%1\" BaudRate=\"%2\"").arg(ip).arg(from);
    EXPECT_TRUE(text.contains(old)) << old.toStdString();
    return text.replace(old, QStringLiteral("ComPort=\"%1\" BaudRate=\"%2\"").arg(ip).arg(to));
}

// Polls first, so any config sent earlier is already in the state file.
bool receivedConfig(const char* ip) {
    settle(ip);
    return e2e::stateOf(ip)["received"].toObject().contains("config");
}

// AdvUniv holds the controller's universes, one per entry.
QJsonArray universesOf(const QJsonObject& settings) {
    return settings["AdvUniv"].toArray();
}

TEST(CliXLights, ExportThenImportChangesOnlyWhatTheFileChanged) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("xlights_networks.xml"));
    const ToolRun exported = glintra({"xlights", "export", "-o", file});
    ASSERT_EQ(exported.exitCode, 0) << describe(exported);
    EXPECT_TRUE(exported.out.contains("Exported 3 controller(s)")) << describe(exported);
    EXPECT_TRUE(exported.err.contains("10.77.0.64") && exported.err.contains("BNM"))
        << describe(exported);
    const QString text = readText(file);
    EXPECT_EQ(text.count("<Controller "), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(R"(Name="Right")") && text.contains(R"(Protocol="ArtNet")"))
        << text.toStdString();

    // The same fleet already has what the file gives it: nothing to change, nothing sent.
    const ToolRun same = glintra({"xlights", "import", file, "--yes"});
    // Each of the three is reported as Unchanged.
    ASSERT_EQ(same.exitCode, 0) << describe(same);
    EXPECT_EQ(same.out.count("Unchanged "), 3) << describe(same);
    for (const char* ip : {"10.77.0.61", "10.77.0.62", "10.77.0.63"}) {
        EXPECT_FALSE(receivedConfig(ip)) << ip;
    }

    // Two controllers' universes changed: a simple start moved, and two per-output universes.
    QString changed = text;
    for (int u = 17; u <= 20; ++u) changed = withUniverse(changed, "10.77.0.62", u, u + 100);
    changed = withUniverse(changed, "10.77.0.63", 45, 50);
    changed = withUniverse(changed, "10.77.0.63", 46, 51);
    const QString edited = writeFile(folder, QStringLiteral("edited.xml"), changed.toStdString());
    const QJsonObject before62 = settingsOf("10.77.0.62");
    const QJsonObject before63 = settingsOf("10.77.0.63");

    // The dry run prints each universe list before and after, and sends neither controller
    // anything.
    const ToolRun dryRun = glintra({"xlights", "import", edited, "--dry-run"});
    ASSERT_EQ(dryRun.exitCode, 0) << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("startUniverse: 17,18,19,20 -> 117,118,119,120"))
        << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("startUniverse: 40,41,45,46 -> 40,41,50,51"))
        << describe(dryRun);
    EXPECT_FALSE(receivedConfig("10.77.0.62"));
    EXPECT_FALSE(receivedConfig("10.77.0.63"));

    const ToolRun import = glintra({"xlights", "import", edited, "--yes"});
    ASSERT_EQ(import.exitCode, 0) << describe(import);
    EXPECT_EQ(import.out.count("Configured and verified "), 2) << describe(import);
    EXPECT_FALSE(receivedConfig("10.77.0.61"));
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.62"));
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.63"));
    QJsonObject after62 = settingsOf("10.77.0.62");
    QJsonObject after63 = settingsOf("10.77.0.63");
    EXPECT_EQ(universesOf(after62), numbers({117, 118, 119, 120}));
    EXPECT_EQ(universesOf(after63), numbers({40, 41, 50, 51}));
    // Nothing else changed on either.
    after62["AdvUniv"] = before62["AdvUniv"];
    after63["AdvUniv"] = before63["AdvUniv"];
    EXPECT_EQ(after62, before62);
    EXPECT_EQ(after63, before63);
}

TEST(CliXLights, BadFilesAreRefusedAndNothingIsSent) {
    QTemporaryDir folder;
    const QString good = folder.filePath(QStringLiteral("good.xml"));
    ASSERT_EQ(glintra({"xlights", "export", "-o", good}).exitCode, 0);
    // Every bad file would otherwise move 10.77.0.61, which nothing else here changes.
    const QString moved = withUniverse(readText(good), "10.77.0.61", 1, 501);
    const std::string whole = moved.toStdString();
    QString twice = moved;
    // The first Controller element, from "<Controller " to one character past its closing tag, is
    // copied, renamed "Left again" and inserted right after the original. The file then names the
    // same IP twice.
    const qsizetype start = twice.indexOf("<Controller ");
    const qsizetype end = twice.indexOf("</Controller>") + 14;
    twice.insert(
        end,
        QString(twice.mid(start, end - start)).replace(R"(Name="Left")", R"(Name="Left again")"));
    // Text that is not XML, the first half of a good file, and 17 MiB of spaces over the tool's
    // size limit: each is refused as a whole.
    const struct {
        const char* name;
        std::string content;
        const char* error;
    } cases[] = {
        {"not XML", "Controller,IP\nLeft,10.77.0.61\n", "not an XML file"},
        {"cut short", whole.substr(0, whole.size() / 2), "cut short"},
        {"huge", std::string(17 * 1024 * 1024, ' '), "it is larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(folder, QStringLiteral("bad.xml"), c.content);
        const ToolRun run = glintra({"xlights", "import", path, "--yes"});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.error))) << describe(run);
        EXPECT_TRUE(run.err.contains("nothing sent")) << describe(run);
    }
    // The same IP twice is one controller to xLights' older shows: here both give the same
    // universes, so that IP alone is refused, naming both.
    const QString path = writeFile(folder, QStringLiteral("twice.xml"), twice.toStdString());
    const ToolRun run = glintra({"xlights", "import", path, "--yes"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    // The two entries are joined into one name "Left + Left again", and only this controller is
    // refused.
    EXPECT_TRUE(run.out.contains(R"(Refused xLights "Left + Left again" (10.77.0.61) for )"))
        << describe(run);
    EXPECT_TRUE(run.out.contains(": xLights gives universe 2 twice")) << describe(run);
    EXPECT_EQ(run.out.count("Refused "), 1) << describe(run);
    EXPECT_FALSE(receivedConfig("10.77.0.61"));

    // A merge keeps the other controllers and the old file beside it.
    const QString merged = writeFile(folder, QStringLiteral("show.xml"),
                                     R"(<?xml version="1.0" encoding="UTF-8"?>
<Networks computer="show-pc">
  <Controller Id="1" Name="Left" Type="Ethernet" IP="10.77.0.99" Protocol="DDP"/>
  <Controller Id="2" Name="Old" Type="Ethernet" IP="10.77.0.61" Protocol="E131"/>
</Networks>
)");
    const ToolRun merge = glintra({"xlights", "export", "--merge", merged});
    ASSERT_EQ(merge.exitCode, 0) << describe(merge);
    const QString after = readText(merged);
    EXPECT_TRUE(after.contains(R"(IP="10.77.0.99")")) << after.toStdString();
    EXPECT_FALSE(after.contains(R"(Name="Old")")) << after.toStdString();
    EXPECT_TRUE(after.contains(R"(Name="Left_2")")) << after.toStdString();
    EXPECT_TRUE(readText(merged + ".bak").contains(R"(Name="Old")"));
}

// An xLights controller that is refused does not hold back the others: it is named with the
// reason and sent nothing, the others are configured, and the exit status says that not every
// xLights controller was taken.
TEST(CliXLights, ARefusedControllerIsNamedAndTheOthersAreStillConfigured) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("xlights_networks.xml"));
    ASSERT_EQ(glintra({"xlights", "export", "-o", file}).exitCode, 0);
    QString changed = readText(file);
    const QJsonArray centre = universesOf(settingsOf("10.77.0.62"));
    QJsonArray moved;
    for (const QJsonValue& u : centre) {
        changed = withUniverse(changed, "10.77.0.62", u.toInt(), u.toInt() + 200);
        moved.append(u.toInt() + 200);
    }
    const QString artNet = R"(IP="10.77.0.63" Protocol="ArtNet")";
    ASSERT_TRUE(changed.contains(artNet)) << changed.toStdString();
    changed.replace(artNet, R"(IP="10.77.0.63" Protocol="DDP")");
    const QString edited = writeFile(folder, QStringLiteral("edited.xml"), changed.toStdString());
    const QJsonObject right = settingsOf("10.77.0.63");

    const ToolRun run = glintra({"xlights", "import", edited, "--yes"});
    EXPECT_EQ(run.exitCode, 1) << describe(run);
    EXPECT_TRUE(run.out.contains(R"(Refused xLights "Right" (10.77.0.63))")) << describe(run);
    EXPECT_EQ(run.out.count("Configured and verified "), 1) << describe(run);
    EXPECT_TRUE(run.err.contains("1 xLights controller(s) not taken")) << describe(run);
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.62"));
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.63"));
    EXPECT_EQ(universesOf(settingsOf("10.77.0.62")), moved);
    EXPECT_EQ(settingsOf("10.77.0.63"), right);
}

// netns-run --hosts cli/xlights-hosts: centre.show is 10.77.0.62, right.show 10.77.0.63, and
// no other name resolves. A show that names controllers by host name reaches them at the
// address the resolver finds, and says which; a name that does not resolve refuses that
// controller only.
TEST(CliXLightsHostNames, AControllerNamedByHostNameIsMatchedAtTheAddressFound) {
    QTemporaryDir folder;
    const QString exported = folder.filePath(QStringLiteral("xlights_networks.xml"));
    ASSERT_EQ(glintra({"xlights", "export", "-o", exported}).exitCode, 0);
    QString named = readText(exported);
    for (int u = 17; u <= 20; ++u) named = withUniverse(named, "10.77.0.62", u, u + 300);
    for (const auto& [address, name] :
         {std::pair{"10.77.0.62", "centre.show"}, std::pair{"10.77.0.63", "right.show"}}) {
        const QString ip = QStringLiteral(R"(IP="%1")").arg(address);
        ASSERT_TRUE(named.contains(ip)) << named.toStdString();
        named.replace(ip, QStringLiteral(R"(IP="%1")").arg(name));
    }
    // A copy that also has a controller whose host name does not resolve.
    const QString unknown = QString(named).replace(
        "</Networks>",
        R"(  <Controller Id="90" Name="Shed" Type="Ethernet" ActiveState="Active" IP="shed.show" Protocol="E131">
    <network ComPort="shed.show" BaudRate="900" NetworkType="E131" MaxChannels="510"/>
  </Controller>
</Networks>)");
    const QString withNames = writeFile(folder, QStringLiteral("named.xml"), named.toStdString());
    const QString withUnknown =
        writeFile(folder, QStringLiteral("unknown.xml"), unknown.toStdString());

    const ToolRun dryRun = glintra({"xlights", "import", withUnknown, "--dry-run"});
    EXPECT_EQ(dryRun.exitCode, 1) << describe(dryRun);
    EXPECT_TRUE(
        dryRun.out.contains(R"(as xLights "Centre" (centre.show, resolved to 10.77.0.62): )"))
        << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains("startUniverse: 17,18,19,20 -> 317,318,319,320"))
        << describe(dryRun);
    EXPECT_TRUE(
        dryRun.out.contains(R"(as xLights "Right" (right.show, resolved to 10.77.0.63): it )"
                            R"(already has what xLights gives it)"))
        << describe(dryRun);
    EXPECT_TRUE(dryRun.out.contains(
        R"(Refused xLights "Shed" (shed.show): its host name "shed.show" does not resolve)"))
        << describe(dryRun);
    EXPECT_TRUE(dryRun.err.contains("1 xLights controller(s) not taken")) << describe(dryRun);
    EXPECT_FALSE(receivedConfig("10.77.0.62"));

    // Without Shed the import exits 0; one controller is configured, and its universes become 317
    // to 320.
    const ToolRun import = glintra({"xlights", "import", withNames, "--yes"});
    ASSERT_EQ(import.exitCode, 0) << describe(import);
    EXPECT_EQ(import.out.count("Configured and verified "), 1) << describe(import);
    ASSERT_NO_FATAL_FAILURE(settle("10.77.0.62"));
    EXPECT_EQ(universesOf(settingsOf("10.77.0.62")), numbers({317, 318, 319, 320}));
}

}  // namespace

int main(int argc, char* argv[]) {
    // The tool reads its extra poll addresses from the user's configuration: a scratch one.
    qputenv("XDG_CONFIG_HOME", qgetenv("GLINTRA_WORK_DIR") + "/config");
    // A console application: the tool runs as a separate process, and the tests need no widgets.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
