/*
 * Builds the list of named UDP datagrams that make up the golden capture. It first adds every
 * controller-sent layout from the golden builders, then, for each golden record, its poll reply
 * and each message the program's encoders make for it. Every frame carries time 0 and the same
 * port at both ends, so only its place in the vector orders it. Addresses are fixed per role: the
 * utility, broadcast, one current and one legacy controller.
 */
#include "GoldenCapture.h"

#include <optional>

#include "GoldenDatagrams.h"
#include "GoldenRecords.h"
#include "model/ControllerRules.h"
#include "protocol/CommandMessages.h"
#include "protocol/ConfigMessages.h"
#include "protocol/Header.h"

namespace glintra::capture {

namespace {

constexpr Ipv4 kUtility{192, 168, 0, 1};
constexpr Ipv4 kBroadcast{255, 255, 255, 255};
constexpr Ipv4 kCurrentController{192, 168, 0, 50};
constexpr Ipv4 kLegacyController{10, 0, 0, 7};
// Modes 0 to 8 are each encoded once per golden record.
constexpr int kTestModes = 9;

UdpFrame datagram(const Ipv4& from, const Ipv4& to, std::vector<uint8_t> payload) {
    return {0, from, to, kPort, kPort, std::move(payload)};
}

// What controllers send, one case per layout and per edge the decoders' tests hold.
std::vector<NamedFrame> controllerDatagrams() {
    using namespace golden;
    const auto overCapacity = overCapacityReply();
    const auto empty = emptyGroupsReply();
    LegacyReply fourOutputs;
    fourOutputs.modelText = "Glintra 4 Pro";
    LegacyReply unknownModel;
    unknownModel.modelText = "Glintra 99";
    LegacyReply strayByte;
    // The explicit length keeps the NUL and the byte after it, which a plain C string would cut
    // off at the NUL.
    strayByte.modelText = std::string("Glintra 4\0x", 11);
    const DiagnosticFields cut = overlongDiagnostic();

    // Current and legacy replies differ only in sender address, and both go to the utility.
    const auto current = [](std::string name, const Bytes& b) {
        return NamedFrame{std::move(name), datagram(kCurrentController, kUtility, b.data())};
    };
    const auto legacy = [](std::string name, const Bytes& b) {
        return NamedFrame{std::move(name), datagram(kLegacyController, kUtility, b.data())};
    };
    std::vector<NamedFrame> frames = {
        {"poll request", datagram(kUtility, kBroadcast, encodePollRequest())},
    };
    // Versions 5 to 8 of both the normal and the bootloader reply.
    for (uint8_t v = 5; v <= 8; ++v) {
        const std::string version = std::to_string(v);
        frames.push_back(
            current("current reply v" + version, currentReply(sampleCurrentReply(), v)));
        frames.push_back(
            current("bootloader reply v" + version, bootloaderReply(sampleCurrentReply(), v)));
    }
    frames.push_back(
        current("current reply, counts above capacity", currentReply(overCapacity, 8)));
    frames.push_back(current("current reply, empty groups", currentReply(empty, 8)));
    for (std::size_t length : {383, 384, 385, 388}) {
        frames.push_back(legacy("legacy reply of " + std::to_string(length) + " bytes",
                                legacyReply(LegacyReply{}, length)));
    }
    frames.push_back(legacy("legacy reply, 4 outputs", legacyReply(fourOutputs)));
    frames.push_back(legacy("legacy reply, unknown model", legacyReply(unknownModel)));
    frames.push_back(legacy("legacy reply, stray byte after the model", legacyReply(strayByte)));
    for (uint8_t v : {4, 5, 6, 8}) {
        frames.push_back(current("test announce v" + std::to_string(v), testAnnounce({}, v)));
    }
    // Replies and announces that name another address than their sender's.
    constexpr Ipv4 kImpostor{192, 168, 0, 99};
    frames.push_back({"current reply v8 from another address",
                      datagram(kImpostor, kUtility, currentReply(sampleCurrentReply(), 8).data())});
    frames.push_back({"legacy reply from another address",
                      datagram(kImpostor, kUtility, legacyReply(LegacyReply{}, 388).data())});
    frames.push_back({"test announce v8 from another address",
                      datagram(kImpostor, kUtility, testAnnounce({}, 8).data())});
    frames.push_back(current("diagnostic message", diagnostic({})));
    frames.push_back(current("diagnostic message, name and text cut", diagnostic(cut)));
    return frames;
}

// A golden record's poll reply, then every message the program sends to it, built by its
// encoders.
void messagesTo(const golden::GoldenReply& reply, const golden::GoldenRecord& golden,
                std::vector<NamedFrame>& frames) {
    // A copy, so setting the test-mode fields below leaves the golden record untouched.
    TGlintraCtrl c = golden.record;
    const Ipv4 at = c.CurrentIP;
    const auto add = [&](const std::string& what, const std::optional<std::vector<uint8_t>>& bytes,
                         const Ipv4& to) {
        // An encoder returning no bytes is left out of the capture rather than failing it.
        if (bytes) frames.push_back({golden.name + ": " + what, datagram(kUtility, to, *bytes)});
    };
    frames.push_back({golden.name + ": poll reply", datagram(at, kUtility, reply.bytes)});
    // Legacy controllers get the legacy configuration and bootloader encoders, and the others get
    // the current ones.
    if (isLegacy(c)) {
        add("configuration", encodeConfigLegacy(c), at);
    } else {
        add("configuration", encodeConfig(c), at);
    }
    // Network settings and identify go to broadcast, and the other messages go to the controller's
    // own address.
    add("network settings", encodeNetworkSettings(c), kBroadcast);
    // Set before the loop so every test mode is encoded with the same non-default test values.
    c.TestModeCols = {10, 20, 30, 40};
    c.TestOutputNum = 3;
    c.TestSinglePixelNum = 300;
    for (int mode = 0; mode < kTestModes; ++mode) {
        add("test mode " + std::to_string(mode), encodeTestSet(c, mode), at);
    }
    add("identify on", encodeIdentify(c, true, 0), kBroadcast);
    add("identify off", encodeIdentify(c, false, 5), kBroadcast);
    if (isLegacy(c)) {
        add("bootloader request", encodeBootloaderLegacy(), at);
    } else {
        add("bootloader request", encodeBootloader(c), at);
    }
}

}  // namespace

std::vector<NamedFrame> goldenConversation() {
    std::vector<NamedFrame> frames = controllerDatagrams();
    const auto replies = golden::goldenReplies();
    const auto records = golden::goldenRecords();
    // replies[i] must belong to records[i], because both lists are walked by one index, so
    // goldenReplies needs at least as many entries as goldenRecords.
    for (std::size_t i = 0; i < records.size(); ++i) messagesTo(replies[i], records[i], frames);
    return frames;
}

}  // namespace glintra::capture
