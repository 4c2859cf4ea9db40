/*
 * Tests the sACN data-packet reader and encoder and the Art-Net ArtDmx reader against packets
 * written out byte by byte. One field at a time is then spoiled to check that each reader refuses
 * the packet and gives the reason. A read returns ok, a frame of decoded fields and a why string;
 * the tests match part of why, not the whole text. The last test checks the sACN multicast group
 * address and the text form of a CID.
 */
#include "sim/LightingPackets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace glintra::sim {
namespace {

using Bytes = std::vector<uint8_t>;

const Cid kCid = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                  0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x10};

// A data packet of 3 slots written out field by field.
Bytes goldenSacn() {
    // Byte offsets the spoiling tests rely on: root flags and length at 16–17, root vector 18–21,
    // CID 22–37, framing length 38–39, framing vector 40–43, source name 44–107, priority 108,
    // sequence 111, options 112, universe 113–114, DMP length 115–116, DMP vector 117, address
    // type 118, first address 119–120, increment 121–122, count 123–124, start code 125, and slots
    // from 126.
    Bytes p = {
        0x00, 0x10,                                                  // preamble size
        0x00, 0x00,                                                  // post-amble size
        'A',  'S',  'C',  '-',  'E',  '1',  '.',  '1',  '7',  0, 0, 0,  // ACN packet identifier
        0x70, 0x71,                                                  // root: flags, 113 bytes
        0x00, 0x00, 0x00, 0x04,                                      // root vector: data
    };
    for (uint8_t b : kCid) p.push_back(b);                           // CID
    const Bytes framing = {0x70, 0x5b,                               // framing: 91 bytes
                           0x00, 0x00, 0x00, 0x02};                  // framing vector
    p.insert(p.end(), framing.begin(), framing.end());
    Bytes name(64, 0);                                               // source name
    name[0] = 'D';
    name[1] = 'e';
    name[2] = 's';
    name[3] = 'k';
    p.insert(p.end(), name.begin(), name.end());
    const Bytes rest = {
        150,                     // priority
        0x00, 0x00,              // synchronization address
        7,                       // sequence
        0x00,                    // options
        0x01, 0x2c,              // universe 300
        0x70, 0x0e,              // DMP: flags, 14 bytes
        0x02,                    // DMP vector: set property
        0xa1,                    // address and data type
        0x00, 0x00,              // first property address
        0x00, 0x01,              // address increment
        0x00, 0x04,              // property value count: start code + 3 slots
        0x00,                    // start code
        10, 20, 30,              // slots
    };
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}

TEST(SacnData, ReadsEveryFieldOfAGoldenPacket) {
    const Bytes p = goldenSacn();
    // 126 header bytes plus 3 slots make 129. Each layer length is counted from that layer's flags
    // to the end of the packet: root 129 − 16 = 113, framing 129 − 38 = 91, DMP 129 − 115 = 14.
    ASSERT_EQ(p.size(), 129u);
    const auto read = readSacnData(p);
    ASSERT_TRUE(read.ok) << read.why;
    EXPECT_EQ(read.frame.cid, kCid);
    EXPECT_EQ(read.frame.sourceName, "Desk");
    EXPECT_EQ(read.frame.priority, 150);
    EXPECT_EQ(read.frame.sequence, 7);
    EXPECT_EQ(read.frame.universe, 300);
    EXPECT_FALSE(read.frame.terminated());
    EXPECT_EQ(Bytes(read.frame.levels.begin(), read.frame.levels.end()), (Bytes{10, 20, 30}));
}

TEST(SacnData, ANameWithoutItsTerminatingZeroIsReadWhole) {
    Bytes p = goldenSacn();
    // Fills all 64 name bytes with no zero, so the reader must stop at the end of the field rather
    // than search for a terminator.
    std::fill(p.begin() + 44, p.begin() + 108, uint8_t{'n'});
    const auto read = readSacnData(p);
    ASSERT_TRUE(read.ok) << read.why;
    EXPECT_EQ(read.frame.sourceName, std::string(64, 'n'));
}

TEST(SacnData, TheSourcesEncoderWritesTheGoldenPacket) {
    const Bytes levels = {10, 20, 30};
    // Encoding the same fields must reproduce the hand-written packet byte for byte, which ties
    // the encoder to the layout the reader is tested against.
    EXPECT_EQ(sacnDataPacket(kCid, "Desk", 150, 7, 0, 300, levels), goldenSacn());
}

TEST(SacnData, EncoderRoundTripsOneAndAFullUniverse) {
    // 600 levels are cut to a full universe of 512 slots. The 80-character name is cut to 63 so
    // that the 64-byte field keeps its zero. Universe 63999 is the highest the reader accepts;
    // 64000 fails below.
    for (std::size_t slots : {std::size_t{1}, std::size_t{512}, std::size_t{600}}) {
        const Bytes levels(slots, 0x5a);
        const Bytes p = sacnDataPacket(kCid, std::string(80, 'n'), 200, 255, kSacnOptionTerminated,
                                       63999, levels);
        const auto read = readSacnData(p);
        ASSERT_TRUE(read.ok) << slots << ": " << read.why;
        EXPECT_EQ(read.frame.levels.size(), std::min<std::size_t>(slots, 512));
        EXPECT_EQ(read.frame.sourceName, std::string(63, 'n')) << "the name stays terminated";
        EXPECT_TRUE(read.frame.terminated());
    }
}

// One damaged-packet case: a label, the edit made to a fresh golden packet, and the text expected
// somewhere in why.
struct Spoiled {
    const char* what;
    std::function<void(Bytes&)> spoil;
    const char* why;  // part of the reason given
};

TEST(SacnData, DiscardsWhatAReceiverMustDiscard) {
    // pop_back leaves the stored root length of 113 one byte longer than what follows it. 639
    // bytes exceeds the 638 of a full 512-slot packet. Flags of 0x60 fail as a length error. A
    // count of 5 claims one more value than the four present, and a count of 0 leaves out even the
    // start code. Priority above 200 fails, as do universes 0 and 64000.
    const std::vector<Spoiled> cases = {
        {"empty", [](Bytes& p) { p.clear(); }, "shorter"},
        {"cut in the header", [](Bytes& p) { p.resize(100); }, "shorter"},
        {"no slot room for its count", [](Bytes& p) { p.pop_back(); }, "root layer length"},
        {"longer than 638", [](Bytes& p) { p.resize(639); }, "longer"},
        {"preamble", [](Bytes& p) { p[1] = 0x11; }, "identifier"},
        {"post-amble", [](Bytes& p) { p[3] = 1; }, "identifier"},
        {"identifier", [](Bytes& p) { p[4] = 'B'; }, "identifier"},
        {"root flags", [](Bytes& p) { p[16] = 0x60; }, "root layer length"},
        {"root length", [](Bytes& p) { p[17] = 0x70; }, "root layer length"},
        {"extended root vector (sync, discovery)", [](Bytes& p) { p[21] = 0x08; }, "root vector"},
        {"framing length", [](Bytes& p) { p[39] = 0x5c; }, "framing layer length"},
        {"framing vector", [](Bytes& p) { p[43] = 0x01; }, "framing vector"},
        {"DMP length", [](Bytes& p) { p[116] = 0x0f; }, "DMP layer length"},
        {"DMP vector", [](Bytes& p) { p[117] = 0x01; }, "set-property"},
        {"address type", [](Bytes& p) { p[118] = 0xa2; }, "set-property"},
        {"first address", [](Bytes& p) { p[120] = 1; }, "set-property"},
        {"increment", [](Bytes& p) { p[122] = 2; }, "set-property"},
        {"count beyond the slots", [](Bytes& p) { p[124] = 5; }, "property value count"},
        {"count 0", [](Bytes& p) { p[124] = 0; }, "property value count"},
        {"priority 201", [](Bytes& p) { p[108] = 201; }, "priority"},
        {"universe 0", [](Bytes& p) { p[113] = 0, p[114] = 0; }, "universe"},
        {"universe 64000", [](Bytes& p) { p[113] = 0xfa, p[114] = 0x00; }, "universe"},
    };
    // Each case starts from a fresh golden packet, so only one field is wrong at a time.
    for (const auto& c : cases) {
        Bytes p = goldenSacn();
        c.spoil(p);
        const auto read = readSacnData(p);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_NE(read.why.find(c.why), std::string::npos) << c.what << ": " << read.why;
    }
}

TEST(SacnData, LayerLengthsFollowTheSlotCount) {
    // 512 slots: 638 bytes; root 622 (0x726e), framing 600 (0x7258), DMP 523 (0x720b).
    const Bytes p = sacnDataPacket(kCid, "x", 100, 0, 0, 1, Bytes(512, 0));
    ASSERT_EQ(p.size(), 638u);
    EXPECT_EQ((Bytes{p[16], p[17]}), (Bytes{0x72, 0x6e}));
    EXPECT_EQ((Bytes{p[38], p[39]}), (Bytes{0x72, 0x58}));
    EXPECT_EQ((Bytes{p[115], p[116]}), (Bytes{0x72, 0x0b}));
    // The property value count is the slots plus the start code: 513 is 0x0201.
    EXPECT_EQ((Bytes{p[123], p[124]}), (Bytes{0x02, 0x01}));
}

// Bytes 0–17 are the header. The opcode goes low byte first, while the version and length go high
// byte first. The port address has SubUni in its low byte and Net in its high byte, so 0x45 and
// 0x12 read as 0x1245.
Bytes goldenArtDmx() {
    return {
        'A', 'r', 't', '-', 'N', 'e', 't', 0,  // ID
        0x00, 0x50,                            // opcode 0x5000, low byte first
        0x00, 0x0e,                            // protocol version 14
        0x21,                                  // sequence
        0x03,                                  // physical
        0x45,                                  // SubUni: Sub-Net 4, Universe 5
        0x12,                                  // Net 0x12
        0x00, 0x04,                            // length 4
        1, 2, 3, 4,                            // data
    };
}

TEST(ArtDmx, ReadsEveryFieldOfAGoldenPacket) {
    const auto read = readArtDmx(goldenArtDmx());
    ASSERT_TRUE(read.ok) << read.why;
    EXPECT_EQ(read.frame.sequence, 0x21);
    EXPECT_EQ(read.frame.physical, 3);
    EXPECT_EQ(read.frame.portAddress, 0x1245);
    EXPECT_EQ(Bytes(read.frame.levels.begin(), read.frame.levels.end()), (Bytes{1, 2, 3, 4}));
}

TEST(ArtDmx, DiscardsWhatANodeMustDiscardAndTakesLenientLengths) {
    // Net has 7 bits, so 0x80 fails. The length must be from 1 to 512, and the data must be at
    // least as long as the length field says.
    const std::vector<Spoiled> cases = {
        {"empty", [](Bytes& p) { p.clear(); }, "shorter"},
        {"header cut", [](Bytes& p) { p.resize(17); }, "shorter"},
        {"ID", [](Bytes& p) { p[0] = 'a'; }, "ID"},
        {"ArtPoll opcode", [](Bytes& p) { p[9] = 0x20; }, "not ArtDmx"},
        {"opcode high byte first", [](Bytes& p) { p[8] = 0x50, p[9] = 0x00; }, "not ArtDmx"},
        {"protocol 13", [](Bytes& p) { p[11] = 13; }, "protocol version"},
        {"Net above 127", [](Bytes& p) { p[15] = 0x80; }, "Net"},
        {"length 0", [](Bytes& p) { p[17] = 0; }, "length"},
        {"length 513", [](Bytes& p) { p[16] = 2, p[17] = 1; }, "length"},
        {"data shorter than its length", [](Bytes& p) { p.pop_back(); }, "data shorter"},
    };
    for (const auto& c : cases) {
        Bytes p = goldenArtDmx();
        c.spoil(p);
        const auto read = readArtDmx(p);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_NE(read.why.find(c.why), std::string::npos) << c.what << ": " << read.why;
    }
    // On the lenient side, an odd length shorter than the data is taken and only that many levels
    // are read, and a protocol version above 14 is accepted.
    Bytes odd = goldenArtDmx();
    odd[17] = 3;  // an odd length within the datagram, extra bytes after it
    const auto read = readArtDmx(odd);
    ASSERT_TRUE(read.ok) << read.why;
    EXPECT_EQ(read.frame.levels.size(), 3u);
    Bytes newer = goldenArtDmx();
    newer[11] = 15;
    EXPECT_TRUE(readArtDmx(newer).ok);
}

// Universe 63999 is 0xF9FF, which gives 249 and 255 in the last two octets. The CID text groups
// the 16 bytes as 4-2-2-2-6 in lower-case hex.
TEST(SacnGroup, IsTheUniverseInTheLastTwoOctets) {
    EXPECT_EQ(sacnGroupOf(1), (std::array<uint8_t, 4>{239, 255, 0, 1}));
    EXPECT_EQ(sacnGroupOf(63999), (std::array<uint8_t, 4>{239, 255, 249, 255}));
    EXPECT_EQ(cidText(kCid), "01020304-0506-0708-090a-0b0c0d0e0f10");
}

}  // namespace
}  // namespace glintra::sim
