/*
 * Runs a simulator of a fleet of Glintra controllers from the command line. main checks every
 * option, then builds the controller list from a fleet file, from a generated range, or from the
 * built-in default. It marks the controllers that ignore settings or bootloader requests, then
 * either prints the fleet as JSON or hands it to a Fleet that a SimServer serves, with an optional
 * SacnSender alongside. Every invalid option ends the program through fail with status 2 before
 * any socket opens. A server or sender that cannot start ends it with status 1, and otherwise the
 * Qt event loop runs everything.
 */
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

#include "model/Versions.h"
#include "sim/FleetJson.h"
#include "sim/QuitOnSignals.h"
#include "sim/SacnSender.h"
#include "sim/SacnSourceRequest.h"
#include "sim/SimServer.h"

using namespace glintra;
using namespace glintra::sim;

namespace {

// Upper bound for --count; together with the lower bound of 1 it is checked before generatedFleet
// is called.
constexpr int kMaxCount = 65000;

// Prints the message to stderr with the program's prefix and returns 2, the exit status main uses
// for every rejected option or unreadable fleet file, so callers write return fail(...).
int fail(const QString& message) {
    std::cerr << "glintra-sim: " << message.toStdString() << std::endl;
    return 2;
}

// Fills out with the four octets of a dotted IPv4 text and returns false for text QHostAddress
// cannot read or that reads as an IPv6 address; out is left untouched on false.
bool parseIpv4(const QString& text, Ipv4& out) {
    QHostAddress address;
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const quint32 v = address.toIPv4Address();
    out = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
           static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("glintra-sim");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays a fleet of Glintra controllers on UDP port 49150: answers polls, takes "
        "configuration, network, test, identify and bootloader messages, and takes firmware "
        "over TCP while in the bootloader. Every controller answers from its own address, "
        "which must be on a local interface.");
    parser.addHelpOption();
    // Only the long form: -v is --verbose.
    const QCommandLineOption versionOption("version", "Displays version information.");
    const QCommandLineOption fleetOption("fleet", "Play the controllers of this fleet file.",
                                         "FILE");
    const QCommandLineOption countOption("count",
                                         "Play N generated controllers of version 8 instead.", "N");
    const QCommandLineOption baseOption("base-ip", "First address of --count (10.78.0.1).",
                                        "ADDRESS", "10.78.0.1");
    const QCommandLineOption maskOption("mask", "Subnet mask of --count (255.255.0.0).", "MASK",
                                        "255.255.0.0");
    const QCommandLineOption printOption("print-fleet", "Print the fleet file and exit.");
    const QCommandLineOption stateOption(
        "state", "Rewrite this JSON file after every change of a controller.", "FILE");
    const QCommandLineOption stateGapOption(
        "state-gap-ms",
        "Rewrite the state file at most once in MS milliseconds after a change, instead of "
        "before every reply (0).",
        "MS", "0");
    const QCommandLineOption diagOption(
        "diag-every", "Send diagnostic messages of each severity every SECONDS.", "SECONDS");
    const QCommandLineOption cutOption(
        "cut-transfer-after", "Reset every firmware transfer after BYTES bytes of the file.",
        "BYTES");
    const QCommandLineOption ignoreOption(
        "ignore-config",
        "The controller at ADDRESS reads configuration and network messages but keeps none "
        "(repeatable).",
        "ADDRESS");
    const QCommandLineOption ignoreBootloaderOption(
        "ignore-bootloader",
        "The controller at ADDRESS reads the bootloader request but keeps running its firmware "
        "(repeatable).",
        "ADDRESS");
    const QCommandLineOption flashRateOption(
        "flash-rate",
        "A bootloader takes the firmware file no faster than BYTES_PER_SECOND, as a controller "
        "writing its flash.",
        "BYTES_PER_SECOND");
    const QCommandLineOption burstOption(
        "burst", "Datagrams sent back to back before a pause (64; 0: no pauses).", "N", "64");
    const QCommandLineOption gapOption("burst-gap-ms", "Pause between bursts (1 ms).", "MS", "1");
    const QCommandLineOption offOption(
        "switched-off",
        "Controllers whose addresses this file lists (one a line) are switched off; the file "
        "is read again before every batch of datagrams.",
        "FILE");
    const QCommandLineOption lightingOption(
        "receive-lighting",
        "Every controller takes sACN (UDP 5568, its universes' multicast groups and unicast) "
        "and Art-Net (UDP 6454) as its settings say, and the state file shows what each "
        "output would drive and who sends to each universe.");
    const QCommandLineOption sendSacnOption(
        "send-sacn",
        "Also act as an sACN source: send UNIVERSE at PRIORITY (25 frames a second to its "
        "multicast group, every slot the option's number), named NAME, from FROMADDRESS (the "
        "first controller's address unless given; it must be on an interface). The same NAME "
        "is one source; repeatable.",
        "UNIVERSE:PRIORITY[:NAME[:FROMADDRESS]]");
    const QCommandLineOption sendSecondsOption(
        "send-sacn-seconds",
        "Stop the sACN source after SECONDS (three stream-terminated packets a universe); "
        "SIGUSR1 stops it too.",
        "SECONDS");
    const QCommandLineOption verboseOption({"v", "verbose"},
                                           "Log every message taken and every input ignored.");
    parser.addOptions({fleetOption,
                       countOption,
                       baseOption,
                       maskOption,
                       printOption,
                       stateOption,
                       stateGapOption,
                       diagOption,
                       cutOption,
                       ignoreOption,
                       ignoreBootloaderOption,
                       flashRateOption,
                       burstOption,
                       gapOption,
                       offOption,
                       lightingOption,
                       sendSacnOption,
                       sendSecondsOption,
                       verboseOption,
                       versionOption});
    parser.process(app);
    // --version is answered before any fleet file is read or any value is checked, so it works
    // even alongside values that would otherwise be refused.
    if (parser.isSet(versionOption)) {
        std::cout << "glintra-sim " << programVersionText() << std::endl;
        return 0;
    }

    std::vector<SimController> controllers;
    // The two fleet sources exclude each other; with neither given, the built-in default fleet is
    // played.
    if (parser.isSet(fleetOption) && parser.isSet(countOption))
        return fail("use either --fleet or --count");
    if (parser.isSet(fleetOption)) {
        QFile file(parser.value(fleetOption));
        if (!file.open(QIODevice::ReadOnly)) return fail("cannot read " + file.fileName());
        // fleetFromJson reports problems through a non-empty error string; the file name is
        // prefixed so the user sees which file failed.
        auto load = fleetFromJson(file.readAll());
        if (!load.error.empty())
            return fail(file.fileName() + ": " + QString::fromStdString(load.error));
        controllers = std::move(load.controllers);
    } else if (parser.isSet(countOption)) {
        bool ok = false;
        const int count = parser.value(countOption).toInt(&ok);
        // toInt sets ok to false for non-numeric text, so both "abc" and "0" end here.
        if (!ok || count < 1 || count > kMaxCount) return fail("--count takes 1 to 65000");
        Ipv4 base{}, mask{};
        if (!parseIpv4(parser.value(baseOption), base)) return fail("--base-ip is no address");
        if (!parseIpv4(parser.value(maskOption), mask)) return fail("--mask is no mask");
        controllers = generatedFleet(count, base, mask);
    } else {
        controllers = defaultFleet();
    }

    // Returns the first controller whose current address equals the text, or null for unreadable
    // text or an address no controller has. The pointer points into controllers, which is not
    // resized before it is moved into the Fleet, so the pointers used in the two loops below stay
    // valid.
    const auto controllerAt = [&](const QString& text) -> SimController* {
        Ipv4 address{};
        if (!parseIpv4(text, address)) return nullptr;
        const auto found =
            std::find_if(controllers.begin(), controllers.end(),
                         [&](const SimController& c) { return c.rec.CurrentIP == address; });
        return found == controllers.end() ? nullptr : &*found;
    };
    // An address outside the fleet stops the program rather than being skipped; these marks are
    // set before --print-fleet is handled, so a wrong address fails even when only printing.
    for (const QString& text : parser.values(ignoreOption)) {
        SimController* c = controllerAt(text);
        if (!c) return fail("--ignore-config: no controller at " + text);
        c->ignoresSettings = true;
    }
    for (const QString& text : parser.values(ignoreBootloaderOption)) {
        SimController* c = controllerAt(text);
        if (!c) return fail("--ignore-bootloader: no controller at " + text);
        c->ignoresBootloader = true;
    }

    // Prints the chosen fleet as JSON bytes on stdout and exits before any server or socket is
    // created.
    if (parser.isSet(printOption)) {
        const QByteArray json = fleetToJson(controllers);
        std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
        return 0;
    }

    ServerOptions options;
    options.statePath = parser.value(stateOption);
    bool gapRead = false;
    // The default "0" always parses, so this rejects only explicit non-numbers and negative
    // values.
    options.stateGapMs = parser.value(stateGapOption).toInt(&gapRead);
    if (!gapRead || options.stateGapMs < 0) return fail("--state-gap-ms takes milliseconds");
    options.verbose = parser.isSet(verboseOption);
    options.switchedOffPath = parser.value(offOption);
    options.receiveLighting = parser.isSet(lightingOption);
    // ok is shared by the checks below; each optional value is parsed only when its option is
    // given, and otherwise the ServerOptions default stays.
    bool ok = true;
    if (parser.isSet(diagOption)) {
        options.diagnosticsEvery = parser.value(diagOption).toDouble(&ok);
        // Zero and negative intervals are refused; fractional seconds such as 0.5 pass.
        if (!ok || options.diagnosticsEvery <= 0) return fail("--diag-every takes seconds > 0");
    }
    if (parser.isSet(cutOption)) {
        options.cutTransferAfter = parser.value(cutOption).toLongLong(&ok);
        if (!ok || options.cutTransferAfter < 0) return fail("--cut-transfer-after takes bytes");
    }
    if (parser.isSet(flashRateOption)) {
        options.flashRate = parser.value(flashRateOption).toLongLong(&ok);
        if (!ok || options.flashRate < 1) return fail("--flash-rate takes bytes per second > 0");
    }
    // --burst and --burst-gap-ms always have values from their defaults (64 and 1), so they are
    // parsed unconditionally, and 0 passes for both.
    options.burst = parser.value(burstOption).toInt(&ok);
    if (!ok || options.burst < 0) return fail("--burst takes a count");
    options.burstGapMs = parser.value(gapOption).toInt(&ok);
    if (!ok || options.burstGapMs < 0) return fail("--burst-gap-ms takes milliseconds");

    std::vector<SacnSourceRequest> sourceRequests;
    // Every --send-sacn text is parsed before the server starts, so one bad text stops the program
    // with the reason parseSacnSource put in why.
    for (const QString& text : parser.values(sendSacnOption)) {
        std::string why;
        const auto request = parseSacnSource(text.toStdString(), why);
        if (!request) return fail("--send-sacn " + text + ": " + QString::fromStdString(why));
        sourceRequests.push_back(*request);
    }
    // Stays 0 when the option is absent; a given value must be positive.
    double sendSeconds = 0;
    if (parser.isSet(sendSecondsOption)) {
        sendSeconds = parser.value(sendSecondsOption).toDouble(&ok);
        if (!ok || sendSeconds <= 0) return fail("--send-sacn-seconds takes seconds > 0");
    }

    // The flag is copied into the logging lambda, so the Fleet's log callback keeps its own value
    // rather than referring to options.
    const bool verbose = options.verbose;
    // controllers is moved into the Fleet here, ending the use of the pointers from controllerAt.
    Fleet fleet(std::move(controllers), [verbose](const std::string& line) {
        if (verbose) std::cerr << "glintra-sim: " << line << std::endl;
    });
    // Constructed before the server and kept until main returns, so it exists for the whole event
    // loop.
    const QuitOnSignals quitOnSignals;
    SimServer server(fleet, options);
    QString error;
    // Start failure returns 1, apart from the 2 used for option errors; error carries the server's
    // reason.
    if (!server.start(error)) {
        std::cerr << "glintra-sim: " << error.toStdString() << std::endl;
        return 1;
    }
    std::cerr << "glintra-sim: playing " << fleet.controllers().size() << " controllers"
              << std::endl;
    // The sender is created only when at least one --send-sacn was given; the unique_ptr keeps it
    // alive until app.exec returns.
    std::unique_ptr<SacnSender> sender;
    if (!sourceRequests.empty()) {
        // The first controller's current address, or a zero-initialized address when the fleet
        // holds no controllers, is passed to sacnStreams with the requests.
        const Ipv4 from =
            fleet.controllers().empty() ? Ipv4{} : fleet.controllers()[0].rec.CurrentIP;
        sender = std::make_unique<SacnSender>(sacnStreams(sourceRequests, from), sendSeconds);
        if (!sender->start(error)) {
            std::cerr << "glintra-sim: " << error.toStdString() << std::endl;
            return 1;
        }
    }
    return app.exec();
}
