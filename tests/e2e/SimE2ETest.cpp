// The simulator on a private network, seen by a bare client in the client namespace of
// netns-run. Each suite expects the simulator arguments its ctest entry gives.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <map>
#include <set>

#include "SimClient.h"
#include "protocol/ByteWriter.h"
#include "protocol/Header.h"

namespace e2e {
namespace {

using glintra::ByteWriter;
using glintra::writeHeader;
namespace Opcode = glintra::Opcode;

// The limited-broadcast address reaches every controller on the client's network. The other
// constants are the fleet's controller addresses, which tests also use to look up fleet entries.
const std::string kBroadcast = "255.255.255.255";
const std::string kCurrent8 = "10.77.0.11";
const std::string kCurrent7 = "10.77.0.12";
const std::string kCurrent6 = "10.77.0.13";
const std::string kCurrent5 = "10.77.0.14";
const std::string kInBootloader = "10.77.0.15";
const std::string kLegacyLR = "10.77.0.21";
const std::string kLegacyPro = "10.77.0.22";
const std::string kSpare = "10.77.0.99";  // netns-run --spare-addr

// Polls one controller and returns its reply. Since the simulator handles datagrams in
// order and writes its state before handling the next, the state file then shows the effect
// of everything sent before.
Datagram pollOne(UdpClient& client, const std::string& ip) {
    client.send(pollRequest(), ip);
    auto reply = client.receiveFrom(ip, Opcode::PollReply);
    // The exception escapes the test body, and gtest reports it as a failure of that test.
    if (!reply) throw std::runtime_error("no poll reply from " + ip);
    return *reply;
}

std::map<std::string, Datagram> pollAll(UdpClient& client, std::size_t expected) {
    client.send(pollRequest(), kBroadcast);
    std::map<std::string, Datagram> replies;
    // Stops at the first kPatience without a poll reply. Because a duplicate overwrites its
    // earlier entry, it raises no count; callers compare the map's size with expected.
    while (replies.size() < expected) {
        auto d = client.receiveFrom("", Opcode::PollReply);
        if (!d) break;
        // A controller answering one broadcast twice is a failure, but collecting goes on.
        EXPECT_EQ(replies.count(d->from), 0u) << "second reply from " << d->from;
        replies[d->from] = *d;
    }
    return replies;
}

// The current configuration message for a fleet entry, with a new nickname and brightness.
Bytes currentConfig(const QJsonObject& c, const std::string& nickname, uint8_t brightness) {
    const uint8_t v = static_cast<uint8_t>(c["QuorvaneProtVer"].toInt());
    const int n = c["NumStrings"].toInt(), d = c["DMXOutputs"].toInt();
    // Reads entry i of a per-output array in the fleet entry; a missing array or index reads as 0.
    auto list = [&](const char* key, int i) { return c[key].toArray()[i].toInt(); };
    ByteWriter out;
    writeHeader(out, Opcode::Config, v);
    out.bytes(macOf(c));
    out.u8(static_cast<uint8_t>(c["DHCP"].toInt()));
    out.bytes(ipv4Of(c["StaticIP"].toString()));
    out.bytes(ipv4Of(c["SM"].toString()));
    out.u8(static_cast<uint8_t>(c["Protocol"].toInt()));
    out.u8(static_cast<uint8_t>(c["HoldLastFrame"].toInt()));
    out.u8(static_cast<uint8_t>(c["SimpleConfig"].toInt()));
    for (const char* key : {"NumNodes", "AdvUniv", "AdvChan"})
        for (int i = 0; i < n; ++i) out.u16(static_cast<uint16_t>(list(key, i)));
    for (int i = 0; i < n; ++i) out.u8(static_cast<uint8_t>(list("AdvNull", i)));
    for (int i = 0; i < n; ++i) out.u16(static_cast<uint16_t>(list("AdvZig", i)));
    for (int i = 0; i < n; ++i) out.u8(static_cast<uint8_t>(list("AdvReverse", i)));
    for (int i = 0; i < n; ++i) out.u8(static_cast<uint8_t>(list("AdvRgbOrder", i)));
    for (int i = 0; i < n; ++i) out.u16(static_cast<uint16_t>(list("Grouping", i)));
    // The new brightness replaces the entry's value on every one of the n strings.
    for (int i = 0; i < n; ++i) out.u8(brightness);
    for (int j = 0; j < d; ++j) out.u8(static_cast<uint8_t>(list("DmxOutOn", j)));
    for (int j = 0; j < d; ++j) out.u16(static_cast<uint16_t>(list("DmxOutUniv", j)));
    for (const char* key : {"DriverChip", "LedType", "ProtocolSpeed", "CondensedMode"})
        out.u8(static_cast<uint8_t>(c[key].toInt()));
    // Versions 6 and later carry four gamma bytes, earlier ones three, matching the length
    // expectedReplyLength assumes.
    for (int g = 0; g < (v >= 6 ? 4 : 3); ++g) out.u8(static_cast<uint8_t>(list("Gamma", g)));
    // The nickname is cut or zero-padded to exactly 40 bytes, so a name of 40 characters or more
    // carries no terminating zero.
    for (std::size_t k = 0; k < 40; ++k) out.u8(k < nickname.size() ? nickname[k] : 0);
    out.u8(static_cast<uint8_t>(c["FanTemp"].toInt()));
    return out.take();
}

Bytes withMac(uint16_t opcode, uint8_t version, const std::array<uint8_t, 6>& mac) {
    ByteWriter out;
    writeHeader(out, opcode, version);
    out.bytes(mac);
    return out.take();
}

// The text of a current reply's nickname: it ends 40 bytes before the live-state tail.
std::string nicknameIn(const Bytes& reply, std::size_t tail) {
    // The reply must be at least tail + 40 bytes long. The text stops at the first zero, or keeps
    // all 40 bytes when there is none.
    const auto start = reply.begin() + static_cast<long>(reply.size() - tail - 40);
    std::string text(start, start + 40);
    return text.substr(0, text.find('\0'));
}

class FleetOnTheWire : public ::testing::Test {
  protected:
    // Each test gets a fresh socket bound to the client address from the harness, and the socket
    // is closed when the test ends.
    UdpClient client{env("GLINTRA_CLIENT_ADDR")};
};

TEST_F(FleetOnTheWire, BroadcastPollIsAnsweredByEveryControllerInItsLayout) {
    // The controllers as they stand now, whatever other tests changed.
    const auto controllers = readState()["controllers"].toArray();
    const auto replies = pollAll(client, static_cast<std::size_t>(controllers.size()));
    ASSERT_EQ(replies.size(), static_cast<std::size_t>(controllers.size()));
    for (const auto& value : controllers) {
        const auto c = value.toObject();
        const std::string ip = c["ip"].toString().toStdString();
        ASSERT_EQ(replies.count(ip), 1u) << ip;
        const Bytes& reply = replies.at(ip).bytes;
        // Lengths come from the current state rather than the fleet file, so a controller in its
        // bootloader or with new firmware is measured as it now stands.
        EXPECT_EQ(reply.size(), expectedReplyLength(c)) << ip;
        EXPECT_EQ(reply[11], c["QuorvaneProtVer"].toInt()) << ip;
        EXPECT_EQ(addressIn(reply, addressOffset(c)), ip);
    }
}

TEST_F(FleetOnTheWire, UnicastPollIsAnsweredByTheAddressedControllerOnly) {
    client.send(pollRequest(), kLegacyPro);
    const auto first = client.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->from, kLegacyPro);
    EXPECT_EQ(first->bytes.size(), 383u);
    // After 300 ms with no second datagram, no other controller has answered the unicast poll.
    EXPECT_FALSE(client.receive(std::chrono::milliseconds(300)));
}

TEST_F(FleetOnTheWire, ConfigurationChangesTheNextReplyAndTheState) {
    const auto c = controllerAt(kCurrent7);
    const Bytes message = currentConfig(c, "Renamed truss", 42);
    // Each of 32 outputs takes 14 bytes: three u16s, a u8, a u16, two u8s, a u16 and the
    // brightness u8. The fixed 79 bytes then leave no room for DMX outputs, which take 3 bytes
    // each.
    ASSERT_EQ(message.size(), 79u + 14 * 32);
    client.send(message, kCurrent7);
    // The tail of a version-7 reply after the nickname: temperature, fan, banks, test mode and
    // colours.
    const std::size_t tail = 2 + 1 + 1 + 2 * c["NumBanks"].toInt() + 1 + 4;
    EXPECT_EQ(nicknameIn(pollOne(client, kCurrent7).bytes, tail), "Renamed truss");
    const auto state = stateOf(kCurrent7);
    EXPECT_EQ(state["Nickname"].toString(), "Renamed truss");
    // Index 31 is the last of the 32 outputs, showing that the brightness reached every one.
    EXPECT_EQ(state["Brightness"].toArray()[31].toInt(), 42);
    EXPECT_EQ(state["received"].toObject()["config"].toString().toStdString(), hex(message));
    EXPECT_EQ(state["lastRejected"].toString(), "");

    // A message for another MAC is recorded but not taken.
    Bytes foreign = message;
    // Byte 17 lies in the MAC that follows the header, so the message no longer names this
    // controller.
    foreign[17] ^= 0xFF;
    client.send(foreign, kCurrent7);
    // The poll is only a barrier here; its reply is not checked.
    pollOne(client, kCurrent7);
    EXPECT_TRUE(stateOf(kCurrent7)["lastRejected"].toString().startsWith("config: MAC"));
}

Bytes legacyConfig(const std::string& model, std::size_t length = 338) {
    Bytes message = header(Opcode::Config, 2);
    // Zeros pad the message to the legacy length, and the model name then overwrites the bytes
    // right after the header.
    message.resize(length, 0);
    std::copy(model.begin(), model.end(), message.begin() + 12);
    return message;
}

TEST_F(FleetOnTheWire, LegacyConfigurationIsTakenByAddress) {
    Bytes message = legacyConfig("Glintra 4");
    const std::string nickname = "Back porch";
    std::copy(nickname.begin(), nickname.end(), message.begin() + 33);
    // This is kLegacyPro's own address, so the controller stays where pollOne asks for it.
    message[108] = 10, message[109] = 77, message[110] = 0, message[111] = 22;  // static address
    message[112] = message[113] = message[114] = 255;
    message[335] = 50;  // fan
    client.send(message, kLegacyPro);
    const auto reply = pollOne(client, kLegacyPro).bytes;
    EXPECT_EQ(std::string(reply.begin() + 38, reply.begin() + 48), nickname);
    EXPECT_EQ(reply[373], 50);
    EXPECT_EQ(stateOf(kLegacyPro)["received"].toObject()["config"].toString().toStdString(),
              hex(message));
}

TEST_F(FleetOnTheWire, LegacyConfigurationOfAnotherModelOrLengthIsIgnored) {
    // The 16-output "Glintra 16 LR" takes only "Glintra 16", in exactly 338 bytes.
    const QJsonObject before = stateOf(kLegacyLR);
    const struct {
        Bytes message;
        const char* why;
    } cases[] = {
        {legacyConfig("Glintra 4"), "config: legacy configuration for model \"Glintra 4\""},
        {legacyConfig("Glintra 16 LR"), "config: legacy configuration for model \"Glintra 16 LR\""},
        {legacyConfig("Glintra 16", 337), "config: legacy configuration of 337 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // pollOne after each message makes sure the simulator has handled it before the state is
        // read. The message is recorded whole, but nickname, nodes and fan must keep their earlier
        // values.
        client.send(c.message, kLegacyLR);
        pollOne(client, kLegacyLR);
        const QJsonObject state = stateOf(kLegacyLR);
        EXPECT_TRUE(state["lastRejected"].toString().startsWith(QString::fromUtf8(c.why)))
            << state["lastRejected"].toString().toStdString();
        EXPECT_EQ(state["received"].toObject()["config"].toString().toStdString(), hex(c.message));
        EXPECT_EQ(state["Nickname"], before["Nickname"]);
        EXPECT_EQ(state["NumNodes"], before["NumNodes"]);
        EXPECT_EQ(state["FanTemp"], before["FanTemp"]);
    }
}

TEST_F(FleetOnTheWire, TestModeIsAnsweredWithAnAnnounceOfTheControllersVersion) {
    ByteWriter current;
    writeHeader(current, Opcode::TestSet, 8);
    current.bytes(macOf(controllerAt(kCurrent8)));
    current.u8(8);  // single pixel
    current.bytes(std::array<uint8_t, 4>{255, 255, 255, 255});
    current.u8(2);
    current.u16(300);
    client.send(current.take(), kCurrent8);
    // Other datagrams arriving meanwhile are dropped by receiveFrom.
    auto announce = client.receiveFrom(kCurrent8, Opcode::TestAnnounce);
    ASSERT_TRUE(announce);
    ASSERT_EQ(announce->bytes.size(), 30u);
    EXPECT_EQ(addressIn(announce->bytes, 18), kCurrent8);
    EXPECT_EQ(announce->bytes[22], 8);
    EXPECT_EQ(announce->bytes[27], 2);
    // The announce echoes the last two request fields, with the u16 read big-endian as written.
    EXPECT_EQ(announce->bytes[28] << 8 | announce->bytes[29], 300);

    // The program holds version 0 for a legacy controller; the announce carries the
    // controller's own version.
    Bytes legacy = header(Opcode::TestSet, 0);
    // A legacy test request is the bare header plus four bytes, with no MAC.
    for (uint8_t b : {2, 255, 0, 0}) legacy.push_back(b);
    client.send(legacy, kLegacyLR);
    announce = client.receiveFrom(kLegacyLR, Opcode::TestAnnounce);
    ASSERT_TRUE(announce);
    ASSERT_EQ(announce->bytes.size(), 20u);
    // The announce carries version 4, the controller's own, although the request's header said 0.
    EXPECT_EQ(announce->bytes[11], 4);
    EXPECT_EQ(addressIn(announce->bytes, 12), kLegacyLR);
    EXPECT_EQ(announce->bytes[16], 2);
    EXPECT_EQ(stateOf(kLegacyLR)["TestMode"].toInt(), 2);
}

TEST_F(FleetOnTheWire, IdentifyStartsByMacAndStopsForEveryone) {
    Bytes on = withMac(Opcode::IdentifyOrDiagnostic, 8, macOf(controllerAt(kCurrent8)));
    on.push_back(0);
    // It goes out by broadcast, so only the MAC decides which controller starts identifying; the
    // bootloader controller must stay off.
    client.send(on, kBroadcast);
    pollOne(client, kCurrent8);
    EXPECT_TRUE(stateOf(kCurrent8)["identify"].toObject()["on"].toBool());
    EXPECT_FALSE(stateOf(kInBootloader)["identify"].toObject()["on"].toBool());

    Bytes off = withMac(Opcode::IdentifyOrDiagnostic, 8, {});
    off.push_back(0);
    client.send(off, kBroadcast);
    pollOne(client, kCurrent8);
    const auto state = stateOf(kCurrent8);
    EXPECT_FALSE(state["identify"].toObject()["on"].toBool());
    // The off message is recorded as received, as well as taking effect.
    EXPECT_EQ(state["received"].toObject()["identify"].toString().toStdString(), hex(off));
}

TEST_F(FleetOnTheWire, NetworkSettingsMoveAControllerToItsStaticAddress) {
    ByteWriter out;
    writeHeader(out, Opcode::NetworkConfig, 6);
    out.bytes(macOf(controllerAt(kCurrent6)));
    out.u8(0);
    out.bytes(ipv4Of(QString::fromStdString(kSpare)));
    out.bytes(std::array<uint8_t, 4>{255, 255, 255, 0});
    // It is broadcast and matched by MAC, because the controller's new address is not yet in use.
    client.send(out.take(), kBroadcast);

    const auto moved = pollOne(client, kSpare);
    EXPECT_EQ(addressIn(moved.bytes, addressOffset(controllerAt(kCurrent6))), kSpare);
    // Nobody answers at the old address: the reply of the next controller asked comes first.
    client.send(pollRequest(), kCurrent6);
    client.send(pollRequest(), kCurrent8);
    const auto next = client.receiveFrom("", Opcode::PollReply);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->from, kCurrent8);
    // The fleet file still lists the controller under its old address, so its MAC is looked up
    // there and compared with the state at the new one.
    EXPECT_EQ(stateOf(kSpare)["mac"], controllerAt(kCurrent6)["mac"]);
}

TEST_F(FleetOnTheWire, FirmwareUpdateThroughTheBootloader) {
    const auto c = controllerAt(kCurrent5);
    // Outside its bootloader the controller refuses TCP, so the connect fails.
    EXPECT_EQ(connectTcp(kCurrent5), -1);  // only a bootloader takes firmware

    client.send(withMac(Opcode::Bootloader, 5, macOf(c)), kCurrent5);
    const auto reply = pollOne(client, kCurrent5).bytes;
    // This matches expectedReplyLength's bootloader case for version 5: 72 + L + a fixed 20-byte
    // firmware field.
    EXPECT_EQ(reply.size(), 72u + c["ModelName"].toString().size() + 20);
    // The firmware text sits 3 bytes after the model name and its following byte, inside the
    // version-5 layout that addressOffset also sums.
    const std::size_t firmware = 12 + 6 + 1 + c["ModelName"].toString().size() + 1 + 3;
    EXPECT_EQ(std::string(reply.begin() + static_cast<long>(firmware),
                          reply.begin() + static_cast<long>(firmware) + 10),
              "Bootloader");

    const std::string file = intelHexFile(400);
    const int fd = connectTcp(kCurrent5);
    ASSERT_GE(fd, 0);
    // One text line precedes the hex records; the size and hash checked below cover only the hex
    // file, not this line.
    Bytes stream{'F', 'i', 'r', 'm', 'w', 'a', 'r', 'e', ' ',  'G', 'l',
                 'i', 'n', 't', 'r', 'a', ' ', '1', '6', '\r', '\n'};
    stream.insert(stream.end(), file.begin(), file.end());
    EXPECT_TRUE(writeAll(fd, stream));
    close(fd);

    // Closing the socket produces no reply to wait for, so the state file is polled until the
    // update is counted.
    const auto state = waitForState(
        kCurrent5, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
    const auto received = state["firmwareReceived"].toObject();
    EXPECT_EQ(received["size"].toInt(), static_cast<int>(file.size()));
    EXPECT_EQ(received["sha256"].toString(),
              QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Sha256)
                  .toHex());
    EXPECT_EQ(state["Firmware"].toString(), "V2.0.8");
    const auto after = pollOne(client, kCurrent5).bytes;
    // Once out of the bootloader, the reply again has the non-bootloader length computed from the
    // fleet entry.
    EXPECT_EQ(after.size(), expectedReplyLength(controllerAt(kCurrent5)));
}

TEST_F(FleetOnTheWire, LegacyBootloaderRequestIsTheBareHeader) {
    client.send(header(Opcode::Bootloader, 2), kLegacyLR);
    const auto reply = pollOne(client, kLegacyLR).bytes;
    // A legacy bootloader request is the bare version-2 header, with no MAC; the reply is checked
    // only by length and by the text at byte 78.
    ASSERT_EQ(reply.size(), 388u);
    EXPECT_EQ(std::string(reply.begin() + 78, reply.begin() + 88), "Bootloader");
    EXPECT_EQ(stateOf(kLegacyLR)["AppFirmware"].toString(), "V1.4.11");
}

TEST_F(FleetOnTheWire, MalformedInputIsIgnored) {
    const int ignoredBefore = readState()["ignoredDatagrams"].toInt();
    // 8000 bytes of one value, far longer than any message built here.
    Bytes big(8000, 0x5A);
    const Bytes garbage[] = {
        {},
        {'V', 'o', 'r', 'n'},
        {'V', 'o', 'r', 'n', 'e', 't', 'i', 'x', 1, 0, 1, 8},
        header(0x0003, 8),
        header(Opcode::PollReply, 8),
        header(Opcode::Config, 8),
        header(Opcode::TestSet, 8),
        big,
    };
    for (const auto& bytes : garbage) {
        client.send(bytes, kCurrent8);
        client.send(bytes, kBroadcast);
    }
    // Each of the 8 inputs is sent twice, so 16 are expected. Each broadcast copy must therefore
    // count once in the simulator's total, not once per controller.
    const int sent = 2 * static_cast<int>(std::size(garbage));
    // Every controller still answering a broadcast poll also serves as a barrier, so all the
    // garbage has been handled before the counter is read.
    EXPECT_EQ(pollAll(client, static_cast<std::size_t>(fleet().size())).size(),
              static_cast<std::size_t>(fleet().size()));
    EXPECT_EQ(readState()["ignoredDatagrams"].toInt() - ignoredBefore, sent);

    // A TCP stream that is not a firmware transfer leaves the bootloader waiting.
    const int fd = connectTcp(kInBootloader);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(writeAll(fd, {'G', 'E', 'T', ' ', '/', '\r', '\n', 0, 1, 2}));
    close(fd);
    // The transfer record appears even though the stream was not a firmware file, and the
    // controller must stay in its bootloader.
    const auto state = waitForState(
        kInBootloader, [](const QJsonObject& s) { return s.contains("lastTransfer"); });
    EXPECT_FALSE(state["lastTransfer"].toObject()["complete"].toBool());
    EXPECT_TRUE(state["Firmware"].toString().startsWith("Bootloader"));
    EXPECT_EQ(pollOne(client, kInBootloader).bytes.size(),
              expectedReplyLength(controllerAt(kInBootloader)));
}

// netns-run --sim-args "--cut-transfer-after 1000"
TEST(CutTransfer, ConnectionIsResetAndTheControllerStaysInItsBootloader) {
    // 2000 records of hex text run well past the 1000 bytes after which the simulator is told to
    // cut the stream.
    const std::string file = intelHexFile(2000);
    const int fd = connectTcp(kInBootloader);
    ASSERT_GE(fd, 0);
    Bytes stream{'F', 'i', 'r', 'm', 'w', 'a', 'r', 'e', ' ',  'G', 'l',
                 'i', 'n', 't', 'r', 'a', ' ', '1', '6', '\r', '\n'};
    stream.insert(stream.end(), file.begin(), file.end());
    // The result is ignored, because the reset may come while the stream is still being written.
    writeAll(fd, stream);
    // The controller never writes: the read ends with the reset.
    char byte = 0;
    // Clearing errno first ensures an older value cannot satisfy the ECONNRESET check.
    errno = 0;
    EXPECT_EQ(recv(fd, &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
    close(fd);
    const auto state = waitForState(
        kInBootloader, [](const QJsonObject& s) { return s.contains("lastTransfer"); });
    const auto transfer = state["lastTransfer"].toObject();
    EXPECT_FALSE(transfer["complete"].toBool());
    // fileBytes matches the --cut-transfer-after value the ctest entry passes.
    EXPECT_EQ(transfer["fileBytes"].toInt(), 1000);
    EXPECT_TRUE(transfer["error"].toString().startsWith("connection cut off"));
    EXPECT_EQ(state["Firmware"].toString(), "Bootloader");
    EXPECT_EQ(state["firmwareUpdates"].toInt(), 0);
}

// netns-run --sim-args "--count 1000"
TEST(ThousandControllers, EveryOneAnswersABroadcastPollOnce) {
    const auto addresses = words(env("GLINTRA_SIM_ADDRS"));
    ASSERT_EQ(addresses.size(), 1000u);
    UdpClient client(env("GLINTRA_CLIENT_ADDR"));
    const auto replies = pollAll(client, addresses.size());
    EXPECT_EQ(replies.size(), addresses.size());
    // The test requires every controller's reply to have the length computed from the first fleet
    // entry.
    const auto length = expectedReplyLength(fleet()[0].toObject());
    for (const auto& ip : addresses) {
        ASSERT_EQ(replies.count(ip), 1u) << ip;
        EXPECT_EQ(replies.at(ip).bytes.size(), length) << ip;
    }
}

// netns-run --second-sim-args "--count 3 --base-ip 10.79.0.1 --mask 255.255.255.0"
TEST(TwoFleets, EachAdapterReachesItsOwnFleet) {
    for (const auto& [client, fleetAddresses] :
         {std::pair{"GLINTRA_CLIENT_ADDR", "GLINTRA_SIM_ADDRS"},
          std::pair{"GLINTRA_CLIENT2_ADDR", "GLINTRA_SIM2_ADDRS"}}) {
        const auto expected = words(env(fleetAddresses));
        // A socket bound to each adapter's address in turn; each is closed before the next binds.
        UdpClient socket(env(client));
        auto replies = pollAll(socket, expected.size());
        std::set<std::string> from;
        for (const auto& [ip, reply] : replies) from.insert(ip);
        // The set of repliers must equal that adapter's fleet exactly, with none from the other
        // fleet.
        EXPECT_EQ(from, std::set<std::string>(expected.begin(), expected.end())) << client;
        // Anything from the other fleet would arrive before this controller's answer.
        socket.send(pollRequest(), expected.front());
        const auto next = socket.receiveFrom("", Opcode::PollReply);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->from, expected.front()) << client;
    }
}

// netns-run --sim-args "--diag-every 0.2"
TEST(Diagnostics, EveryControllerReportsEachSeverityToThePoller) {
    UdpClient client(env("GLINTRA_CLIENT_ADDR"));
    const auto addresses = words(env("GLINTRA_SIM_ADDRS"));
    // Polling first lets every controller know this client, so their periodic diagnostics are sent
    // to it.
    pollAll(client, addresses.size());
    std::set<std::pair<std::string, int>> seen;
    while (seen.size() < 3 * addresses.size()) {
        const auto d = client.receiveFrom("", Opcode::IdentifyOrDiagnostic);
        ASSERT_TRUE(d) << "diagnostics stopped after " << seen.size();
        ASSERT_GE(d->bytes.size(), 86u);
        EXPECT_EQ(addressIn(d->bytes, 18), d->from);
        // Byte 22 gives the name length, capped at 31. With a name of 10 and text of 20, severity
        // is at 93, the text length at 94–95, and the datagram is 86 + 10 + 20 = 116 bytes.
        const std::size_t name = std::min<std::size_t>(d->bytes[22], 31);
        const int severity = d->bytes[83 + name];
        const std::size_t text = d->bytes[84 + name] << 8 | d->bytes[85 + name];
        // The text is capped at 368 bytes, so longer stated lengths still give a datagram of at
        // most 86 + name + 368.
        EXPECT_EQ(d->bytes.size(), 86 + name + std::min<std::size_t>(text, 368));
        seen.insert({d->from, severity});
    }
    std::set<std::pair<std::string, int>> expected;
    for (const auto& ip : addresses)
        for (int severity : {0, 1, 2}) expected.insert({ip, severity});
    // Each address must have reported each of severities 0, 1 and 2 at least once.
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace e2e
