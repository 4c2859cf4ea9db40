/*
 * Builds the command datagrams sent to controllers, mostly from a controller record. Each message
 * opens with writeHeader's opcode and the record's protocol version, followed by a body whose
 * fields depend on that version. A record whose version is above the highest known layout yields
 * nothing, never a message in a layout the controller might misread.
 */
#include "protocol/CommandMessages.h"

#include "model/ControllerRules.h"
#include "model/LayoutVersions.h"
#include "protocol/ByteWriter.h"
#include "protocol/Header.h"

namespace glintra {

namespace {

constexpr std::size_t kMacLength = std::tuple_size_v<MacAddress>;
// These asserts tie the published message lengths to the fields written here, so a layout change
// that breaks one stops the build.
static_assert(kHeaderLength == 12);
static_assert(kNetworkSettingsLength == kHeaderLength + kMacLength + 1 + 4 + 4);
static_assert(kIdentifyLength == kHeaderLength + kMacLength + 1);
static_assert(kBootloaderLength == kHeaderLength + kMacLength);

// The single-pixel test carries a fixed colour field of four 0xFF bytes, whatever the version.
constexpr uint8_t kSinglePixelColour = 0xFF;
constexpr std::size_t kSinglePixelColourBytes = 4;

bool beyondKnownVersions(const TGlintraCtrl& c) {
    return c.QuorvaneProtVer > kHighestKnownVersion;
}

}  // namespace

std::vector<uint8_t> encodePollRequest() {
    ByteWriter out;
    // The poll request is a header alone, carrying its own fixed version rather than a
    // controller's.
    writeHeader(out, Opcode::PollRequest, kPollRequestVersion);
    return out.take();
}

std::optional<std::vector<uint8_t>> encodeNetworkSettings(const TGlintraCtrl& c) {
    if (beyondKnownVersions(c)) return std::nullopt;
    ByteWriter out;
    writeHeader(out, Opcode::NetworkConfig, c.QuorvaneProtVer);
    out.bytes(c.MAC);
    out.u8(c.DHCP);
    out.bytes(c.StaticIP);
    out.bytes(c.SM);
    return out.take();
}

std::optional<std::vector<uint8_t>> encodeTestSet(const TGlintraCtrl& c, int testMode) {
    if (beyondKnownVersions(c)) return std::nullopt;
    const uint8_t version = c.QuorvaneProtVer;
    // The single-pixel test changes both the colour field and the pixel's low byte below.
    const bool singlePixel = testMode == kTestModeSinglePixel;

    ByteWriter out;
    writeHeader(out, Opcode::TestSet, version);
    // Current controllers are named by MAC inside the message; legacy ones by address only.
    if (version >= kFirstCurrentVersion) out.bytes(c.MAC);
    // Only the low byte of the mode index is sent.
    out.u8(static_cast<uint8_t>(testMode & 0xFF));
    if (singlePixel) {
        for (std::size_t i = 0; i < kSinglePixelColourBytes; ++i) out.u8(kSinglePixelColour);
    } else {
        for (std::size_t i = 0; i < 3; ++i) out.u8(c.TestModeCols[i]);
        if (version >= kVersionWithWhite) out.u8(c.TestModeCols[3]);
    }
    // Example: a TestSinglePixelNum of 0x0102 sends 0x01, 0x02 in the single-pixel test and 0x01,
    // 0x00 in any other test.
    if (version >= kVersionWithTestTarget) {
        out.u8(c.TestOutputNum);
        // Outside the single-pixel test the stored pixel's low byte goes as zero.
        out.u8(static_cast<uint8_t>(c.TestSinglePixelNum >> 8));
        out.u8(singlePixel ? static_cast<uint8_t>(c.TestSinglePixelNum & 0xFF) : 0);
    }
    return out.take();
}

std::optional<std::vector<uint8_t>> encodeIdentify(const TGlintraCtrl& c, bool identifyEnable,
                                                   uint8_t duration) {
    // Unlike the other encoders, this accepts exactly one version rather than every version up to
    // the highest known.
    if (c.QuorvaneProtVer != kVersionWithTestTarget) return std::nullopt;
    ByteWriter out;
    writeHeader(out, Opcode::IdentifyOrDiagnostic, c.QuorvaneProtVer);
    // Starting names the target by MAC; stopping sends an all-zero MAC.
    if (identifyEnable) {
        out.bytes(c.MAC);
    } else {
        out.zeros(kMacLength);
    }
    out.u8(duration);
    return out.take();
}

std::optional<std::vector<uint8_t>> encodeBootloader(const TGlintraCtrl& c) {
    if (beyondKnownVersions(c)) return std::nullopt;
    ByteWriter out;
    writeHeader(out, Opcode::Bootloader, c.QuorvaneProtVer);
    out.bytes(c.MAC);
    return out.take();
}

std::vector<uint8_t> encodeBootloaderLegacy() {
    ByteWriter out;
    writeHeader(out, Opcode::Bootloader, kLegacyMessageVersion);
    return out.take();
}

}  // namespace glintra
