// Writes starting inputs for the fuzz targets: DIRECTORY/<target>/seed-<name>, one complete
// datagram of each layout the target's decoder reads.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "GoldenDatagrams.h"
#include "LightingGolden.h"

namespace {

using Seeds = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
namespace golden = glintra::golden;

// Ten seeds: versions 5 to 8 each as a normal and a bootloader reply, plus two version-8 replies
// with reshaped lists, "over-capacity" and "empty-groups".
Seeds currentReplies() {
    auto overCapacity = golden::sampleCurrentReply(40);
    // resize(6, value) grows or cuts the dmx and voltage lists to exactly six entries and fills
    // any new ones with the given value.
    overCapacity.dmx.resize(6, {1, 0x0102});
    overCapacity.voltages.resize(6, 0x0203);
    auto empty = golden::sampleCurrentReply(0);
    // All three lists are emptied, so this reply carries no dmx, driver or voltage entries.
    empty.dmx.clear();
    empty.drivers.clear();
    empty.voltages.clear();
    Seeds seeds;
    for (uint8_t version : {5, 6, 7, 8}) {
        const auto v = std::to_string(version);
        // Names follow the version, so version 5 gives "v5" and "bootloader-v5".
        seeds.push_back(
            {"v" + v, golden::currentReply(golden::sampleCurrentReply(), version).data()});
        seeds.push_back({"bootloader-v" + v,
                         golden::bootloaderReply(golden::sampleCurrentReply(), version).data()});
    }
    seeds.push_back({"over-capacity", golden::currentReply(overCapacity, 8).data()});
    seeds.push_back({"empty-groups", golden::currentReply(empty, 8).data()});
    return seeds;
}

Seeds legacyReplies() {
    Seeds seeds;
    // The default legacy reply at three lengths, each named by its length, such as "384";
    // "four-outputs" passes no length and changes only the model text.
    for (std::size_t length : {383, 384, 388}) {
        seeds.push_back(
            {std::to_string(length), golden::legacyReply(golden::LegacyReply{}, length).data()});
    }
    golden::LegacyReply fourOutputs;
    fourOutputs.modelText = "Glintra 4 Pro";
    seeds.push_back({"four-outputs", golden::legacyReply(fourOutputs).data()});
    return seeds;
}

Seeds testAnnounces() {
    Seeds seeds;
    // Default announce fields at versions 4, 5, 6 and 8, named "v4" and so on.
    for (uint8_t version : {4, 5, 6, 8}) {
        seeds.push_back({"v" + std::to_string(version), golden::testAnnounce({}, version).data()});
    }
    return seeds;
}

Seeds diagnostics() {
    // The declared lengths (40 and 1000) differ from the strings actually carried (31 and 368
    // characters), so the datagram's lengths and its contents disagree.
    golden::DiagnosticFields cut;
    cut.nameLength = 40;
    cut.modelName = std::string(31, 'M');
    cut.textLength = 1000;
    cut.text = std::string(368, 'x');
    return {{"plain", golden::diagnostic({}).data()}, {"cut", golden::diagnostic(cut).data()}};
}

Seeds e131Data() {
    Seeds seeds;
    // Slot counts from none to 512 on universe 1, named like "510-slots"; "terminated" adds
    // options 0x40 on universe 63999 with four slots.
    for (std::size_t slots : {0, 1, 3, 510, 512}) {
        seeds.push_back({std::to_string(slots) + "-slots",
                         golden::e131Data({.universe = 1, .slots = slots}).data()});
    }
    seeds.push_back(
        {"terminated", golden::e131Data({.options = 0x40, .universe = 63999, .slots = 4}).data()});
    return seeds;
}

Seeds e131Discovery() {
    std::vector<uint16_t> full(512);
    // i + 1 makes the list run from 1 to 512 with no zero; it is sent beside an empty list and a
    // list of three.
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint16_t>(i + 1);
    return {{"empty", golden::e131Discovery("src", 0, 0, {}).data()},
            {"three", golden::e131Discovery("src", 1, 2, {4, 5, 900}).data()},
            {"full", golden::e131Discovery("src", 0, 1, full).data()}};
}

Seeds artDmx() {
    return {{"two", golden::artDmx(1, 0, 2, {1, 2}).data()},
            {"full", golden::artDmx(2, 0x7fff, 512, golden::goldenSlots(512)).data()}};
}

Seeds artPollReply() {
    auto b = golden::artHeader(0x2100);
    b.raw({10, 0, 0, 1}).u8(0x36).u8(0x19).u16(1).u8(1).u8(2).u16(0).fill(4, 0);
    b.text("short", 18).text("long name", 64).text("#0001 [0001] ok", 64);
    b.u16(4).raw({0x80, 0x80, 0x80, 0x80}).fill(8, 0).fill(4, 0).raw({0, 1, 2, 3});
    // prefix keeps the packet as it stands right after the port fields, before any padding, and
    // becomes the "ports-only" seed.
    const auto prefix = b.data();
    // Zero padding brings the whole seed to exactly 239 bytes; "shortest" is the same packet cut
    // to its first 198.
    b.fill(239 - b.size(), 0);
    auto shortest = b.data();
    shortest.resize(198);
    return {{"whole", b.data()}, {"shortest", shortest}, {"ports-only", prefix}};
}

// Writes each seed as seed-<name>; the stream check after the write also catches a file that could
// not be opened, and the first failure ends the loop with false.
bool writeSeeds(const std::filesystem::path& directory, const Seeds& seeds) {
    std::filesystem::create_directories(directory);
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(directory / ("seed-" + name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    return true;
}

}  // namespace

// The simulator's lighting readers: the first byte picks sACN (even) or Art-Net (odd), to a
// controller (bit 1 clear) or to a multicast group; then an E1.31 data packet of universe 1
// or an ArtDmx packet of port address 1, written field by field.
Seeds lightingPackets() {
    // Each layer's length counts from its own flags field to the packet end, so n slots give DMP
    // 11 + n, framing 88 + n and root 110 + n; for 512 slots that is 523, 600 and 622, with 0x7 in
    // the top nibble.
    auto sacn = [](uint8_t selector, uint8_t options, std::size_t slots) {
        std::vector<uint8_t> p = {selector, 0x00, 0x10, 0x00, 0x00, 'A', 'S', 'C', '-',
                                  'E',      '1',  '.',  '1',  '7',  0,   0,   0};
        const auto n = static_cast<unsigned>(slots);
        auto u16 = [&p](unsigned v) {
            p.push_back(static_cast<uint8_t>(v >> 8));
            p.push_back(static_cast<uint8_t>(v & 0xFF));
        };
        u16(0x7000 | (110 + n));  // root flags and length
        u16(0);
        u16(4);                   // root vector: data
        p.insert(p.end(), 16, 0x11);  // CID
        u16(0x7000 | (88 + n));   // framing flags and length
        u16(0);
        u16(2);                   // framing vector: data packet
        std::vector<uint8_t> name(64, 0);
        name[0] = 'S';
        p.insert(p.end(), name.begin(), name.end());
        p.push_back(100);         // priority
        u16(0);                   // synchronization address
        p.push_back(1);           // sequence
        p.push_back(options);
        u16(1);                   // universe
        u16(0x7000 | (11 + n));   // DMP flags and length
        p.push_back(0x02);
        p.push_back(0xa1);
        u16(0);
        u16(1);
        // The property count includes the start code, so 512 slots give 513.
        u16(n + 1);               // start code and slots
        p.push_back(0);
        p.insert(p.end(), slots, 0x80);
        return p;
    };
    // After the selector: opcode 0x5000 low byte first, protocol version 14, sequence 1, port
    // address 1 low byte first, then the slot count high byte first, so 512 is 0x02 0x00.
    auto artDmx = [](uint8_t selector, std::size_t length) {
        std::vector<uint8_t> p = {selector, 'A', 'r', 't', '-', 'N', 'e', 't', 0, 0x00, 0x50,
                                  0,        14,  1,   0,   1,   0,
                                  static_cast<uint8_t>(length >> 8),
                                  static_cast<uint8_t>(length & 0xFF)};
        p.insert(p.end(), length, 0x40);
        return p;
    };
    // Selectors 0 and 2 are even (sACN), with bit 1 clear for the controller and set for the
    // group; 1 is odd with bit 1 clear, Art-Net to its controller.
    return {{"sacn-unicast", sacn(0, 0, 512)},
            {"sacn-multicast", sacn(2, 0, 3)},
            {"sacn-terminated", sacn(2, 0x40, 1)},
            {"artdmx-unicast", artDmx(1, 512)},
            {"artdmx-short", artDmx(1, 2)}};
}

int main(int argc, char** argv) {
    // Exactly one argument, the corpus root, is accepted; anything else prints the usage line and
    // exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The router sees every kind; names are kept apart by the kind.
    Seeds every;
    // Current replies and announces both make a seed named "v5", which becomes "current-v5" and
    // "announce-v5".
    const std::pair<const char*, Seeds (*)()> kinds[] = {{"current-", &currentReplies},
                                                         {"legacy-", &legacyReplies},
                                                         {"announce-", &testAnnounces},
                                                         {"diagnostic-", &diagnostics}};
    for (const auto& [prefix, seedsOf] : kinds) {
        for (auto& [name, bytes] : seedsOf()) every.push_back({prefix + name, bytes});
    }
    // The fleet rules' first byte picks the decoder: even current, odd legacy.
    Seeds replies;
    // Each generator is called afresh, so prepending the selector byte changes only this copy;
    // names become "0-v5" or "1-383".
    for (auto [prefix, seedsOf] : {std::pair{0, &currentReplies}, std::pair{1, &legacyReplies}}) {
        for (auto& [name, bytes] : seedsOf()) {
            bytes.insert(bytes.begin(), static_cast<uint8_t>(prefix));
            replies.push_back({std::to_string(prefix) + "-" + name, bytes});
        }
    }
    // The && chain stops at the first directory that fails, so later targets are left unwritten
    // and the exit code is 1.
    const bool ok = writeSeeds(root / "fuzz_poll_reply", currentReplies()) &&
                    writeSeeds(root / "fuzz_poll_reply_legacy", legacyReplies()) &&
                    writeSeeds(root / "fuzz_test_announce", testAnnounces()) &&
                    writeSeeds(root / "fuzz_diagnostic", diagnostics()) &&
                    writeSeeds(root / "fuzz_route", every) &&
                    writeSeeds(root / "fuzz_fleet_rules", replies) &&
                    writeSeeds(root / "fuzz_e131_data", e131Data()) &&
                    writeSeeds(root / "fuzz_e131_discovery", e131Discovery()) &&
                    writeSeeds(root / "fuzz_artnet_dmx", artDmx()) &&
                    writeSeeds(root / "fuzz_artnet_poll_reply", artPollReply()) &&
                    writeSeeds(root / "fuzz_sim_lighting", lightingPackets());
    if (!ok) std::fprintf(stderr, "could not write the seeds under %s\n", argv[1]);
    return ok ? 0 : 1;
}
