/*
 * Tests Fleet by feeding it datagrams built with ByteWriter and the test helpers, then checking
 * the Effects it returns and the controller records it changes. The tests cover which controllers
 * answer polls by destination address, and which input is dropped and counted as ignored. They
 * also cover test, network and bootloader messages, firmware transfers through finishTransfer,
 * diagnostics, and switching controllers off with setSwitchedOff. The last test checks the JSON
 * state file written from a fleet. Controllers are picked by their index in defaultFleet and by
 * the addresses below.
 */
#include "sim/Fleet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <set>

#include "model/ControllerRules.h"
#include "protocol/ByteWriter.h"
#include "sim/FleetJson.h"
#include "sim/StateFile.h"
#include "sim/tests/SimTestSupport.h"

namespace glintra::sim {
namespace {

using testing::bytesOf;
using testing::header;
using testing::text;

// The poller every reply is expected to go back to.
const Ipv4 kPoller{10, 77, 0, 254};
const Ipv4 kFirst{10, 77, 0, 11};  // version 8
// Controller 4 of the default fleet, which starts in its bootloader.
const Ipv4 kBootloader{10, 77, 0, 15};
// Controller 5 of the default fleet, the legacy "Glintra 16 LR".
const Ipv4 kLegacy{10, 77, 0, 21};

// Hands one datagram to Fleet::handle as if it arrived on port 49150, from the poller unless
// another sender is given, and returns the resulting Effects.
Effects send(Fleet& fleet, const std::vector<uint8_t>& bytes, const Ipv4& to,
             const Ipv4& from = kPoller) {
    return fleet.handle({bytes, from, 49150, to});
}

// Collects the source address of every reply, and fails the calling test if any reply is not
// addressed to the poller on port 49150.
std::set<Ipv4> repliers(const Effects& effects) {
    std::set<Ipv4> from;
    for (const auto& out : effects.send) {
        EXPECT_EQ(out.to, kPoller);
        EXPECT_EQ(out.port, 49150);
        from.insert(out.from);
    }
    return from;
}

std::set<Ipv4> fleetAddresses(const Fleet& fleet) {
    std::set<Ipv4> all;
    for (const auto& c : fleet.controllers()) all.insert(c.rec.CurrentIP);
    return all;
}

TEST(Fleet, PollIsAnsweredByWhomItIsAddressedTo) {
    Fleet fleet(defaultFleet());
    const auto poll = header(Opcode::PollRequest, 8);
    EXPECT_EQ(repliers(send(fleet, poll, kLimitedBroadcast)), fleetAddresses(fleet));
    EXPECT_EQ(repliers(send(fleet, poll, {10, 77, 0, 255})), fleetAddresses(fleet));
    EXPECT_EQ(repliers(send(fleet, poll, kLegacy)), std::set<Ipv4>{kLegacy});
    EXPECT_TRUE(send(fleet, poll, {10, 77, 0, 99}).send.empty());
    // Every reply is a poll reply of its controller's version.
    for (const auto& out : send(fleet, poll, kLimitedBroadcast).send) {
        // Byte 10 is read as the opcode and byte 11 as the protocol version, as in the other tests
        // here.
        EXPECT_EQ(out.bytes[10], 0x02);
        EXPECT_LE(out.bytes[11], 8);
    }
}

TEST(Fleet, IgnoresForeignInputAndItsOwnBroadcasts) {
    Fleet fleet(defaultFleet());
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"short", bytesOf("Vornetix")},
        {"no zero byte", bytesOf("Vornetix\x01\x00\x01\x08")},
        {"a poll reply", header(Opcode::PollReply, 8)},
        {"unknown opcode", header(0x0003, 8)},
        {"configuration of the wrong length", header(Opcode::Config, 8)},
    };
    uint64_t ignored = 0;
    // Every case must add exactly one to ignoredDatagrams and produce no reply.
    for (const auto& [what, bytes] : cases) {
        const auto effects = send(fleet, bytes, kFirst);
        EXPECT_TRUE(effects.send.empty()) << what;
        EXPECT_EQ(fleet.ignoredDatagrams(), ++ignored) << what;
    }
    // The wrong-length configuration went to kFirst, controller 0, which keeps the reason with a
    // "config: " prefix.
    EXPECT_EQ(fleet.controllers()[0].lastRejected.rfind("config: ", 0), 0u);
    // A diagnostic a controller broadcast comes back to the simulator: not an identify.
    const auto echo = fleet.diagnostics(1).front();
    EXPECT_TRUE(send(fleet, echo.bytes, kLimitedBroadcast, echo.from).send.empty());
    EXPECT_FALSE(fleet.controllers()[0].identifyOn);
    EXPECT_EQ(fleet.ignoredDatagrams(), ignored);
}

TEST(Fleet, TestSetIsAnsweredWithAnAnnounceAndRecorded) {
    Fleet fleet(defaultFleet());
    ByteWriter out;
    // The body is controller 0's MAC, test mode 2, four further bytes, a zero byte and a 16-bit
    // value; afterwards only the mode and the raw bytes kept under "test" are checked.
    writeHeader(out, Opcode::TestSet, 8);
    out.bytes(fleet.controllers()[0].rec.MAC);
    out.u8(2);
    out.bytes(std::array<uint8_t, 4>{255, 0, 0, 0});
    out.u8(0);
    out.u16(0x0100);
    const auto message = out.take();
    const auto effects = send(fleet, message, kFirst);
    ASSERT_EQ(effects.send.size(), 1u);
    EXPECT_EQ(effects.send[0].from, kFirst);
    // The reply is a 30-byte message with opcode 0x09, sent from the controller's own address.
    EXPECT_EQ(effects.send[0].bytes.size(), 30u);
    EXPECT_EQ(effects.send[0].bytes[10], 0x09);
    EXPECT_EQ(fleet.controllers()[0].rec.TestMode, 2);
    EXPECT_EQ(fleet.controllers()[0].received.at("test"), message);
}

TEST(Fleet, NetworkSettingsMoveAControllerToItsNewAddress) {
    Fleet fleet(defaultFleet());
    ByteWriter out;
    // The controller is chosen by the MAC in the body, not by the destination, so a limited
    // broadcast with version 0 in the header reaches only controller 5.
    writeHeader(out, Opcode::NetworkConfig, 0);
    out.bytes(fleet.controllers()[5].rec.MAC);  // the legacy "Glintra 16 LR"
    out.u8(0);
    out.bytes(Ipv4{10, 77, 0, 99});
    out.bytes(Ipv4{255, 255, 255, 0});
    const auto effects = send(fleet, out.take(), kLimitedBroadcast);
    EXPECT_TRUE(effects.changed);
    EXPECT_EQ(fleet.controllers()[5].received.count("network"), 1u);
    EXPECT_EQ(fleet.controllers()[0].received.count("network"), 0u);

    const auto poll = header(Opcode::PollRequest, 8);
    // Afterwards the old address is silent and the new one answers, so replies follow the record's
    // CurrentIP.
    EXPECT_TRUE(send(fleet, poll, kLegacy).send.empty());
    EXPECT_EQ(repliers(send(fleet, poll, {10, 77, 0, 99})), (std::set<Ipv4>{{10, 77, 0, 99}}));
}

TEST(Fleet, ControllerThatIgnoresSettingsRecordsThemAndKeepsNone) {
    const auto moveTo99 = [](const MacAddress& mac) {
        ByteWriter out;
        writeHeader(out, Opcode::NetworkConfig, 8);
        out.bytes(mac);
        out.u8(0);
        out.bytes(Ipv4{10, 77, 0, 99});
        out.bytes(Ipv4{255, 255, 255, 0});
        return out.take();
    };
    std::vector<SimController> controllers = defaultFleet();
    controllers[0].ignoresSettings = true;
    Fleet ignoring(controllers);
    const TGlintraCtrl before = ignoring.controllers()[0].rec;
    // The message is still read and stored under "network", but the record stays equal to the copy
    // taken before, and the controller keeps answering at its old address.
    send(ignoring, moveTo99(before.MAC), kLimitedBroadcast);

    const SimController& after = ignoring.controllers()[0];
    EXPECT_EQ(after.rec, before);
    EXPECT_EQ(after.received.count("network"), 1u);
    EXPECT_EQ(after.lastRejected, "network: settings are ignored (--ignore-config)");
    EXPECT_EQ(repliers(send(ignoring, header(Opcode::PollRequest, 8), kFirst)),
              (std::set<Ipv4>{kFirst}));

    // The same message moves a controller that keeps its settings.
    Fleet keeping(defaultFleet());
    send(keeping, moveTo99(before.MAC), kLimitedBroadcast);
    EXPECT_EQ(keeping.controllers()[0].rec.CurrentIP, (Ipv4{10, 77, 0, 99}));
}

// Prefixes a firmware file with the announcement line a transfer stream must start with.
std::vector<uint8_t> transfer(const std::string& file) {
    return bytesOf("Firmware Glintra 16\r\n" + file);
}

// A two-line file finishTransfer accepts; the "bad checksum" case below differs from it only in
// the first line's last character.
const std::string kHexFile = ":0400000001020304F2\n:00000001FF\n";

TEST(Fleet, BootloaderTransferUpdatesTheFirmware) {
    Fleet fleet(defaultFleet());
    ByteWriter request;
    writeHeader(request, Opcode::Bootloader, 8);
    request.bytes(fleet.controllers()[0].rec.MAC);
    const auto into = send(fleet, request.take(), kFirst);
    // intoBootloader lists the index of each controller that entered its bootloader.
    EXPECT_EQ(into.intoBootloader, std::vector<std::size_t>{0});
    EXPECT_TRUE(isInBootloader(fleet.controllers()[0].rec.Firmware));

    // A stream cut off, one without the announcement line and a damaged file leave the
    // controller in its bootloader.
    const std::tuple<const char*, std::vector<uint8_t>, bool, const char*> failures[] = {
        {"cut", transfer(kHexFile.substr(0, 10)), true, "connection cut off after 10"},
        {"no line", bytesOf(kHexFile), false, "stream does not start"},
        {"bad checksum", transfer(":0400000001020304F3\n:00000001FF\n"), false, "not a valid"},
        {"empty", transfer(""), false, "not a valid"},
    };
    // Each failure is checked by error prefix and must leave firmwareUpdates at 0, so a failed
    // transfer does not count as an update.
    for (const auto& [what, stream, cut, error] : failures) {
        const auto effects = fleet.finishTransfer(0, stream, cut);
        const auto& c = fleet.controllers()[0];
        EXPECT_TRUE(effects.outOfBootloader.empty()) << what;
        EXPECT_FALSE(c.lastTransfer.complete) << what;
        EXPECT_EQ(c.lastTransfer.error.rfind(error, 0), 0u) << what << ": " << c.lastTransfer.error;
        EXPECT_TRUE(isInBootloader(c.rec.Firmware)) << what;
        EXPECT_EQ(c.firmwareUpdates, 0) << what;
    }

    const auto done = fleet.finishTransfer(0, transfer(kHexFile), false);
    const auto& c = fleet.controllers()[0];
    EXPECT_EQ(done.outOfBootloader, std::vector<std::size_t>{0});
    EXPECT_TRUE(c.lastTransfer.complete);
    // The size counts the file alone, without the announcement line that transfer prepends.
    EXPECT_EQ(c.firmwareSize, kHexFile.size());
    // sha256sum of the two-line file above
    EXPECT_EQ(c.firmwareSha256, "e01b381491bcc4f1714fa44786f72da1a4948d7af1e3be28507fc42843adbc76");
    EXPECT_EQ(c.rec.Firmware, text("V3.2.2"));
}

TEST(Fleet, ControllerThatStartsInItsBootloaderReturnsToItsNamedFirmware) {
    Fleet fleet(defaultFleet());
    // Controller 4 starts in its bootloader; its poll reply length includes its model text and the
    // bootloader text.
    const auto reply = send(fleet, header(Opcode::PollRequest, 8), kBootloader).send.at(0).bytes;
    EXPECT_EQ(reply.size(), 74u + 14 + 10);  // "Glintra 8 MkII", "Bootloader"
    fleet.finishTransfer(4, transfer(kHexFile), false);
    // Controller 4 reports V3.1.1 after a successful transfer, where controller 0 above reported
    // V3.2.2.
    EXPECT_EQ(fleet.controllers()[4].rec.Firmware, text("V3.1.1"));
}

TEST(Fleet, DiagnosticsGoToTheLastPollerInEverySeverity) {
    Fleet fleet(defaultFleet());
    // Before any poll no poller is known, so diagnostics go to the limited broadcast.
    for (const auto& out : fleet.diagnostics(1)) {
        EXPECT_EQ(out.to, kLimitedBroadcast);
        EXPECT_EQ(out.port, 49150);
    }
    send(fleet, header(Opcode::PollRequest, 8), kLimitedBroadcast, {10, 77, 0, 200});
    const auto messages = fleet.diagnostics(2);
    ASSERT_EQ(messages.size(), 3 * fleet.controllers().size());
    std::set<std::pair<Ipv4, uint8_t>> seen;
    for (const auto& out : messages) {
        EXPECT_EQ(out.to, (Ipv4{10, 77, 0, 200}));
        EXPECT_EQ(out.bytes[10], 0x0A);
        // Byte 22 is read as a name length capped at 31, and the severity byte sits at 83 plus
        // that length; a 14-character name puts it at byte 97.
        const std::size_t name = std::min<std::size_t>(out.bytes[22], 31);
        seen.insert({out.from, out.bytes[83 + name]});
    }
    EXPECT_EQ(seen.size(), messages.size());  // each controller, each severity, once
}

TEST(Fleet, SwitchedOffControllersHearNothingUntilSwitchedOnAgain) {
    Fleet fleet(defaultFleet());
    const auto poll = header(Opcode::PollRequest, 8);
    const std::vector<Ipv4> off{kFirst, kLegacy};
    // setSwitchedOff reports only indices whose state changed: here 0 and 5 go off and none come
    // on.
    const auto change = fleet.setSwitchedOff(off);
    EXPECT_EQ(change.off, (std::vector<std::size_t>{0, 5}));
    EXPECT_TRUE(change.on.empty());

    std::set<Ipv4> on = fleetAddresses(fleet);
    on.erase(kFirst);
    on.erase(kLegacy);
    EXPECT_EQ(repliers(send(fleet, poll, kLimitedBroadcast)), on);
    EXPECT_EQ(repliers(send(fleet, poll, {10, 77, 0, 255})), on);
    EXPECT_TRUE(send(fleet, poll, kFirst).send.empty());
    // A message for a switched-off controller is lost, not taken and not counted as refused.
    ByteWriter identify;
    writeHeader(identify, Opcode::IdentifyOrDiagnostic, 8);
    identify.bytes(fleet.controllers()[0].rec.MAC);
    identify.u8(3);
    send(fleet, identify.take(), kLimitedBroadcast);
    EXPECT_FALSE(fleet.controllers()[0].identifyOn);
    const uint64_t ignored = fleet.ignoredDatagrams();
    ByteWriter test;
    writeHeader(test, Opcode::TestSet, 8);
    test.bytes(fleet.controllers()[0].rec.MAC);
    test.u8(2);
    test.bytes(std::array<uint8_t, 4>{255, 0, 0, 0});
    test.u8(0);
    test.u16(0x0100);
    // The test message gets no reply, leaves TestMode at 0 and does not raise the ignored count.
    EXPECT_TRUE(send(fleet, test.take(), kFirst).send.empty());
    EXPECT_EQ(fleet.controllers()[0].rec.TestMode, 0);
    EXPECT_EQ(fleet.ignoredDatagrams(), ignored);
    // Switched-off controllers also send no diagnostics.
    for (const auto& out : fleet.diagnostics(1)) {
        EXPECT_NE(out.from, kFirst);
        EXPECT_NE(out.from, kLegacy);
    }

    // Setting the same list again changes nothing; a shorter list switches the rest on.
    const auto same = fleet.setSwitchedOff(off);
    EXPECT_TRUE(same.off.empty() && same.on.empty());
    const std::vector<Ipv4> onlyLegacy{kLegacy};
    // Dropping kFirst from the list switches only controller 0 back on; the empty list then
    // switches on controller 5.
    EXPECT_EQ(fleet.setSwitchedOff(onlyLegacy).on, std::vector<std::size_t>{0});
    EXPECT_EQ(repliers(send(fleet, poll, kFirst)), std::set<Ipv4>{kFirst});
    EXPECT_EQ(fleet.setSwitchedOff({}).on, std::vector<std::size_t>{5});
    EXPECT_EQ(repliers(send(fleet, poll, kLimitedBroadcast)), fleetAddresses(fleet));
}

TEST(StateFile, HoldsRecordsReceivedMessagesAndTransfers) {
    Fleet fleet(defaultFleet());
    ByteWriter identify;
    writeHeader(identify, Opcode::IdentifyOrDiagnostic, 8);
    identify.bytes(fleet.controllers()[0].rec.MAC);
    identify.u8(3);
    send(fleet, identify.take(), kLimitedBroadcast);
    fleet.finishTransfer(4, transfer(kHexFile), false);
    const std::vector<Ipv4> off{kLegacy};
    fleet.setSwitchedOff(off);

    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    ASSERT_TRUE(writeStateFile(path, fleet));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto state = QJsonDocument::fromJson(file.readAll()).object();
    const auto controllers = state["controllers"].toArray();
    ASSERT_EQ(controllers.size(), 7);
    const auto first = controllers[0].toObject();
    EXPECT_EQ(first["ip"].toString(), "10.77.0.11");
    EXPECT_TRUE(first["identify"].toObject()["on"].toBool());
    // The duration 3 is the last byte of the identify message sent above.
    EXPECT_EQ(first["identify"].toObject()["duration"].toInt(), 3);
    // The received message is stored as lowercase hex of its raw bytes, split here into header,
    // controller 0's MAC and the duration byte.
    EXPECT_EQ(first["received"].toObject()["identify"].toString(),
              "566f726e6574697800000a08"
              "02474c000011"
              "03");
    const auto updated = controllers[4].toObject();
    EXPECT_EQ(updated["Firmware"].toString(), "V3.1.1");
    EXPECT_EQ(updated["firmwareReceived"].toObject()["size"].toInt(),
              static_cast<int>(kHexFile.size()));
    EXPECT_TRUE(updated["lastTransfer"].toObject()["complete"].toBool());
    EXPECT_EQ(state["ignoredDatagrams"].toInt(), 0);
    // toBool(true) returns true when the key is missing, so this requires the key to be present
    // and false.
    EXPECT_FALSE(first["switchedOff"].toBool(true));
    EXPECT_TRUE(controllers[5].toObject()["switchedOff"].toBool());
    // The state file reads back as a fleet.
    file.seek(0);
    EXPECT_EQ(fleetFromJson(file.readAll()).error, "");
}

}  // namespace
}  // namespace glintra::sim
