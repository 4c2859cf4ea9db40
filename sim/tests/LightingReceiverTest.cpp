#include "sim/LightingReceiver.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "sim/FleetJson.h"
#include "sim/StateFile.h"

namespace glintra::sim {
namespace {

using Bytes = std::vector<uint8_t>;

const Ipv4 kSacnController{10, 77, 0, 31};   // sACN, one output of 10 pixels at 1/1
const Ipv4 kOtherSacn{10, 77, 0, 32};        // sACN, one output at 2/1
const Ipv4 kArtNetController{10, 77, 0, 33};  // Art-Net, one output of 2 pixels at 0x1245/1
const Ipv4 kConsole{10, 77, 0, 200};
const Ipv4 kSecondConsole{10, 77, 0, 201};

// Art-Net universe 4677 is 0x1245, the port address the Art-Net tests send to.
std::vector<SimController> fleetOfThree() {
    return fleetFromJson(R"({"controllers": [
      {"ip": "10.77.0.31", "Protocol": 0, "NumStrings": 1, "NumNodes": [10], "AdvUniv": [1]},
      {"ip": "10.77.0.32", "Protocol": 0, "NumStrings": 1, "NumNodes": [10], "AdvUniv": [2]},
      {"ip": "10.77.0.33", "Protocol": 1, "NumStrings": 1, "NumNodes": [2], "AdvUniv": [4677]}
    ]})")
        .controllers;
}

// Sources differ only in the last CID byte, which also shows up in the cidText checked in the
// state test.
Cid cid(uint8_t n) {
    Cid c{};
    c[15] = n;
    return c;
}

// 30 slots fill the 10 three-colour pixels of each sACN controller exactly.
Bytes frame(uint8_t level, std::size_t count = 30) {
    return Bytes(count, level);
}

// fleet is declared before receiver, so it is built first and is ready when the receiver is
// constructed from it.
struct Rig {
    Fleet fleet{fleetOfThree()};
    LightingReceiver receiver{fleet};

    bool sacn(uint16_t universe, const Ipv4& to, uint8_t source, uint8_t priority,
              uint8_t sequence, const Bytes& levels, int64_t now = 0, uint8_t options = 0,
              const Ipv4& from = kConsole) {
        const Bytes p = sacnDataPacket(cid(source), "Console " + std::to_string(source),
                                       priority, sequence, options, universe, levels);
        return receiver.takeSacn({p, from, 5568, to}, now);
    }
    bool art(uint16_t port, const Ipv4& to, uint8_t sequence, const Bytes& levels,
             int64_t now = 0, const Ipv4& from = kConsole) {
        // ArtDmx header as in the packet tests: opcode 0x5000 low byte first, version 14, physical
        // 0, port address low byte then high, and length high byte then low.
        Bytes p = {'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50, 0, 14, sequence, 0,
                   static_cast<uint8_t>(port & 0xFF), static_cast<uint8_t>(port >> 8),
                   static_cast<uint8_t>(levels.size() >> 8),
                   static_cast<uint8_t>(levels.size() & 0xFF)};
        p.insert(p.end(), levels.begin(), levels.end());
        return receiver.takeArtNet({p, from, 6454, to}, now);
    }
    const ControllerLighting& of(std::size_t index) const {
        return receiver.controllers()[index];
    }
    // at() throws if the controller has no entry for that universe.
    const UniverseSources& universe(std::size_t index, uint16_t u) const {
        return of(index).universes.at(u);
    }
};

Ipv4 group(uint16_t universe) {
    return sacnGroupOf(universe);
}

TEST(LightingReceiver, DeliversByDestinationProtocolAndUniverse) {
    struct Case {
        const char* what;
        bool sacn;
        uint16_t universe;
        Ipv4 to;
        std::size_t reaches;  // 3: nobody
    };
    // Controller 0 listens on sACN universe 1 and controller 1 on universe 2. sACN is taken only
    // through the universe's multicast group, or by unicast to a controller on that universe, and
    // never by broadcast. Art-Net is taken by unicast, by subnet broadcast and by the limited
    // broadcast, as long as the port address matches exactly.
    const std::vector<Case> cases = {
        {"sACN multicast", true, 1, group(1), 0},
        {"sACN multicast of another universe", true, 2, group(2), 1},
        {"sACN unicast", true, 1, kSacnController, 0},
        {"sACN unicast to a controller not on that universe", true, 1, kOtherSacn, 3},
        {"sACN to the wrong group", true, 1, group(2), 3},
        {"sACN to a broadcast", true, 1, {10, 77, 0, 255}, 3},
        {"sACN on the Art-Net controller's universe", true, 4677, group(4677), 3},
        {"Art-Net unicast", false, 0x1245, kArtNetController, 2},
        {"Art-Net subnet broadcast", false, 0x1245, {10, 77, 0, 255}, 2},
        {"Art-Net limited broadcast", false, 0x1245, kLimitedBroadcast, 2},
        {"Art-Net to an sACN controller's universe", false, 1, kSacnController, 3},
        {"Art-Net port address 1 less", false, 0x1244, kArtNetController, 3},
    };
    for (const auto& c : cases) {
        Rig rig;
        if (c.sacn) {
            rig.sacn(c.universe, c.to, 1, 100, 1, frame(9));
        } else {
            rig.art(c.universe, c.to, 1, frame(9));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            const bool reached = !rig.of(i).levels[0].empty();
            EXPECT_EQ(reached, i == c.reaches) << c.what << ", controller " << i;
        }
        // A packet that reaches no controller adds one to ignored(); a packet that reaches any
        // controller adds nothing.
        EXPECT_EQ(rig.receiver.ignored(), c.reaches == 3 ? 1u : 0u) << c.what;
    }
}

TEST(LightingReceiver, SwitchedOffControllersHearNothing) {
    Rig rig;
    // A switched-off controller neither takes the levels nor records the source.
    rig.fleet.setSwitchedOff(std::vector<Ipv4>{kSacnController});
    rig.sacn(1, group(1), 1, 100, 1, frame(9));
    EXPECT_TRUE(rig.of(0).levels[0].empty());
    EXPECT_TRUE(rig.universe(0, 1).sources.empty());
}

TEST(LightingReceiver, TheHighestPriorityDrivesAndEqualOnesConflict) {
    Rig rig;
    // Source 1 at priority 50 drives alone, then source 2 at 100 takes over, and source 1's later
    // frame changes nothing. A third source at 100 marks a conflict and its frame drives.
    rig.sacn(1, group(1), 1, 50, 1, frame(1));
    EXPECT_EQ(rig.of(0).levels[0], frame(1));
    rig.sacn(1, group(1), 2, 100, 1, frame(2));
    rig.sacn(1, group(1), 1, 50, 2, frame(3));
    EXPECT_EQ(rig.of(0).levels[0], frame(2)) << "the lower priority drives nothing";
    EXPECT_FALSE(rig.universe(0, 1).conflict());
    rig.sacn(1, group(1), 3, 100, 1, frame(4));
    EXPECT_TRUE(rig.universe(0, 1).conflict());
    EXPECT_EQ(rig.of(0).levels[0], frame(4)) << "equal priorities take turns";
    EXPECT_EQ(rig.universe(0, 1).sources.size(), 3u);

    // Both at 100 stop: the remaining source drives at its next frame.
    rig.sacn(1, group(1), 2, 100, 2, frame(5), 0, kSacnOptionTerminated);
    rig.sacn(1, group(1), 3, 100, 2, frame(5), 0, kSacnOptionTerminated);
    // Terminated packets are counted per universe, and their levels are not written to the output.
    EXPECT_EQ(rig.universe(0, 1).terminated, 2u);
    EXPECT_EQ(rig.of(0).levels[0], frame(4)) << "a terminated packet's slots are not used";
    rig.sacn(1, group(1), 1, 50, 3, frame(6));
    EXPECT_EQ(rig.of(0).levels[0], frame(6));
}

TEST(LightingReceiver, LatePacketsAreDroppedWithinTwentyBehind) {
    struct Case {
        uint8_t last, next;
        bool taken;
    };
    // The check takes next minus last as a signed 8-bit difference and drops the packet when that
    // difference is from −19 to 0. So 10→247 is −19 and dropped, 10→246 is −20 and taken, and
    // 255→0 is +1 and taken. Each drop counts one sequence error on the source.
    const std::vector<Case> cases = {
        {10, 11, true}, {10, 10, false}, {10, 5, false},   {10, 247, false},
        {10, 246, true}, {255, 0, true}, {0, 237, false}, {0, 236, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.sacn(1, group(1), 1, 100, c.last, frame(1));
        rig.sacn(1, group(1), 1, 100, c.next, frame(2));
        const auto& source = rig.universe(0, 1).sources.at(0);
        EXPECT_EQ(rig.of(0).levels[0], frame(c.taken ? 2 : 1)) << int(c.last) << " " << int(c.next);
        EXPECT_EQ(source.sequenceErrors, c.taken ? 0u : 1u) << int(c.last) << " " << int(c.next);
    }
    // Art-Net: a sequence of 0 switches the check off.
    Rig rig;
    rig.art(0x1245, kArtNetController, 0, frame(1, 6));
    rig.art(0x1245, kArtNetController, 0, frame(2, 6));
    EXPECT_EQ(rig.of(2).levels[0], frame(2, 6));
    // 9 followed by 8 is a step back, so the second packet is dropped and counted once on the
    // Art-Net source.
    rig.art(0x1245, kArtNetController, 9, frame(3, 6));
    rig.art(0x1245, kArtNetController, 8, frame(4, 6));
    EXPECT_EQ(rig.of(2).levels[0], frame(3, 6));
    EXPECT_EQ(rig.universe(2, 0x1245).sources.at(0).sequenceErrors, 1u);
}

TEST(LightingReceiver, SilentSourcesExpireAfterTheirTimeout) {
    Rig rig;
    rig.sacn(1, group(1), 1, 100, 1, frame(1), 1000);
    rig.art(0x1245, kArtNetController, 1, frame(1), 1000);
    // A source expires only once the time is past its timeout, not at it; expire returns true when
    // it removes something.
    EXPECT_FALSE(rig.receiver.expire(1000 + kSacnSourceTimeoutMs));
    EXPECT_TRUE(rig.receiver.expire(1000 + kSacnSourceTimeoutMs + 1));
    EXPECT_TRUE(rig.universe(0, 1).sources.empty());
    EXPECT_EQ(rig.universe(0, 1).expired, 1u);
    EXPECT_EQ(rig.universe(2, 0x1245).sources.size(), 1u) << "Art-Net keeps a source 10 s";
    EXPECT_TRUE(rig.receiver.expire(1000 + kArtNetSourceTimeoutMs + 1));
    EXPECT_FALSE(rig.receiver.hasSources());
    EXPECT_EQ(rig.of(0).levels[0], frame(1)) << "the outputs hold the last frame";
}

TEST(LightingReceiver, PreviewAndOtherStartCodesKeepASourceButDriveNothing) {
    Rig rig;
    rig.sacn(1, group(1), 1, 100, 1, frame(1));
    // A preview packet, and one whose start code at byte 125 is not 0, still count as frames of
    // the source, which keeps the source alive, but neither one changes the levels.
    rig.sacn(1, group(1), 1, 100, 2, frame(2), 0, kSacnOptionPreview);
    EXPECT_EQ(rig.of(0).levels[0], frame(1));
    Bytes p = sacnDataPacket(cid(1), "Console 1", 100, 3, 0, 1, frame(3));
    p[125] = 0xdd;  // per-slot priorities
    rig.receiver.takeSacn({p, kConsole, 5568, group(1)}, 0);
    EXPECT_EQ(rig.of(0).levels[0], frame(1));
    EXPECT_EQ(rig.universe(0, 1).sources.at(0).frames, 3u);
}

TEST(LightingReceiver, AShortFrameLeavesTheMissingSlotsAtZero) {
    Rig rig;
    rig.sacn(1, group(1), 1, 100, 1, frame(7, 20));
    Bytes expected = frame(7, 20);
    // The frame carries 20 slots, so channels 21 to 30 of the output read as zero.
    expected.resize(30, 0);
    EXPECT_EQ(rig.of(0).levels[0], expected);
}

TEST(LightingReceiver, ANewLayoutStartsAgainAndSourcesAreKeptPerController) {
    Rig rig;
    rig.sacn(1, group(1), 1, 100, 1, frame(1), 0, 0, kConsole);
    rig.sacn(1, group(1), 2, 100, 1, frame(2), 0, 0, kSecondConsole);
    // Each source keeps the address its packets came from, and two consoles with different CIDs
    // are kept as separate entries.
    EXPECT_EQ(rig.universe(0, 1).sources.at(1).address, kSecondConsole);
    // refresh rebuilds from the fleet layout. With the layout unchanged the last levels stay, and
    // sacnUniverses lists universes 1 and 2 of the two sACN controllers.
    rig.receiver.refresh();
    EXPECT_EQ(rig.of(0).levels[0], frame(2)) << "an unchanged layout keeps what it had";
    EXPECT_EQ(rig.receiver.sacnUniverses(), (std::vector<uint16_t>{1, 2}));
}

TEST(LightingReceiver, AnOutputKeepsAndListensToItsFirst8192ChannelsOnly) {
    auto controllers = fleetFromJson(R"({"controllers": [
      {"ip": "10.77.0.31", "Protocol": 0, "LedType": 1, "NumStrings": 1, "NumNodes": [65535],
       "AdvUniv": [1]}]})")
                           .controllers;
    Fleet fleet(std::move(controllers));
    LightingReceiver receiver(fleet);
    const auto universes = receiver.sacnUniverses();
    // 65535 four-colour pixels would need far more channels, but the output is capped at 8192,
    // which at 512 per universe covers universes 1 to 16.
    ASSERT_EQ(universes.size(), 16u) << "8192 channels of 4-colour pixels: 16 universes";
    EXPECT_EQ(universes.back(), 16);
    const Bytes p = sacnDataPacket(cid(1), "x", 100, 1, 0, 16, frame(7, 512));
    // A full frame to universe 16 lands on channels 7681 to 8192, the last ones the output keeps.
    receiver.takeSacn({p, kConsole, 5568, group(16)}, 0);
    ASSERT_EQ(receiver.controllers()[0].levels[0].size(), 8192u);
    EXPECT_EQ(receiver.controllers()[0].levels[0].back(), 7);
}

TEST(LightingState, ShowsSlotsAndSourcesAndStillReadsBackAsAFleet) {
    Rig rig;
    rig.sacn(1, group(1), 1, 100, 1, frame(0xab));
    rig.sacn(1, group(1), 2, 90, 1, frame(0xcd));
    // stateJson with the receiver adds a lighting object to each controller: slots as lower-case
    // hex with two digits per channel, and sources marked with whether they drive.
    const QByteArray json = stateJson(rig.fleet, &rig.receiver);
    const QJsonObject first =
        QJsonDocument::fromJson(json)["controllers"].toArray()[0].toObject()["lighting"].toObject();
    EXPECT_EQ(first["protocol"].toString(), "sACN");
    const QJsonObject output = first["outputs"].toArray()[0].toObject();
    EXPECT_EQ(output["slots"].toString(), QString("ab").repeated(30));
    EXPECT_EQ(output["channels"].toInt(), 30);
    const QJsonArray sources = first["universes"].toArray()[0].toObject()["sources"].toArray();
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].toObject()["cid"].toString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_TRUE(sources[0].toObject()["drives"].toBool());
    EXPECT_FALSE(sources[1].toObject()["drives"].toBool());
    EXPECT_EQ(sources[1].toObject()["name"].toString(), "Console 2");

    // The added lighting fields do not stop the same JSON from loading back as a fleet of three
    // controllers.
    const auto load = fleetFromJson(json);
    EXPECT_TRUE(load.error.empty()) << load.error;
    EXPECT_EQ(load.controllers.size(), 3u);
    EXPECT_FALSE(stateJson(rig.fleet).contains("lighting")) << "only with the lighting inputs";
}

}  // namespace
}  // namespace glintra::sim
