/*
 * Decodes two controller broadcasts, test-mode announcements and diagnostic messages, from raw
 * datagrams, and copies test settings into a controller record. Both decoders check the header and
 * opcode, then read fields in order with a byte reader whose ok() is tested once at the end. Which
 * test fields are read depends on the header's protocol version. A datagram too short for what its
 * version implies yields nothing.
 */
#include "protocol/Announcements.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "model/LayoutVersions.h"
#include "protocol/ByteReader.h"
#include "protocol/Header.h"
#include "protocol/TextBytes.h"

namespace glintra {

namespace {

// Current controllers put six bytes (their MAC) before the announced fields.
constexpr std::size_t kCurrentAnnounceStart = 18;
constexpr std::size_t kDiagnosticNicknameLength = 40;
constexpr std::size_t kDiagnosticFirmwareLength = 20;

// Reports whether the value changed, so applyTestAnnounce reports a change only when some field
// actually differs.
template <typename T>
bool store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

std::optional<TestAnnounce> decodeTestAnnounce(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    if (!header || header->opcode != Opcode::TestAnnounce) return std::nullopt;
    const uint8_t version = header->version;

    ByteReader in(datagram, version <= kLastLegacyVersion ? kHeaderLength : kCurrentAnnounceStart);
    TestAnnounce a;
    in.bytes(a.sender);
    a.testMode = in.u8();
    in.bytes(a.rgb);
    // Later fields exist only from these versions on, and each is read in wire order.
    if (version >= kVersionWithWhite) a.white = in.u8();
    if (version >= kVersionWithTestTarget) {
        a.outputNum = in.u8();
        a.singlePixelNum = in.u16();
    }
    // A single check after all reads, so a short datagram gives no partial announcement.
    if (!in.ok()) return std::nullopt;
    return a;
}

bool applyTestAnnounce(TGlintraCtrl& c, const TestAnnounce& a) {
    bool changed = store(c.TestMode, a.testMode);
    for (std::size_t i = 0; i < a.rgb.size(); ++i) changed |= store(c.TestModeCols[i], a.rgb[i]);
    // Optional parts are applied only when the version sent them; otherwise the record keeps its
    // values.
    if (a.white) changed |= store(c.TestModeCols[3], *a.white);
    if (a.outputNum) changed |= store(c.TestOutputNum, *a.outputNum);
    if (a.singlePixelNum) changed |= store(c.TestSinglePixelNum, *a.singlePixelNum);
    return changed;
}

std::optional<DiagnosticMessage> decodeDiagnosticMessage(std::span<const uint8_t> datagram) {
    const auto header = parseHeader(datagram);
    if (!header || header->opcode != Opcode::IdentifyOrDiagnostic) return std::nullopt;

    ByteReader in(datagram, kHeaderLength);
    DiagnosticMessage m;
    in.bytes(m.mac);
    in.bytes(m.sender);
    // Over-long names and texts are cut; what follows a cut name starts right after the
    // part that was taken, as the controllers send it.
    const std::size_t nameLength = std::min<std::size_t>(in.u8(), kDiagnosticModelNameMax);
    m.modelName = textFromBytes(in.view(nameLength));
    m.nickname = textFromBytes(in.view(kDiagnosticNicknameLength));
    m.firmware = textFromBytes(in.view(kDiagnosticFirmwareLength));
    m.severity = in.u8();
    // The two-byte length is capped like the name's, and the reader moves past only the capped
    // part.
    const std::size_t textLength = std::min<std::size_t>(in.u16(), kDiagnosticTextMax);
    m.message = textFromBytes(in.view(textLength));
    if (!in.ok()) return std::nullopt;
    return m;
}

}  // namespace glintra
