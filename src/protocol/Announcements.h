#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/ControllerRules.h"  // macText, used with the sender of a message
#include "model/GlintraCtrl.h"

namespace glintra {

// A test announce (opcode 0x0009): the test pattern a controller runs. Fields the sender's
// version does not carry are absent.
struct TestAnnounce {
    Ipv4 sender{};
    uint8_t testMode = 0;
    std::array<uint8_t, 3> rgb{};
    std::optional<uint8_t> white;            // version 6 and above
    std::optional<uint8_t> outputNum;        // version 8 and above
    std::optional<uint16_t> singlePixelNum;  // version 8 and above
};

// Nothing when the datagram ends before the last field its version carries.
std::optional<TestAnnounce> decodeTestAnnounce(std::span<const uint8_t> datagram);

// Stores the announced values in the record; true when any of them differed.
bool applyTestAnnounce(TGlintraCtrl& controller, const TestAnnounce& announce);

// A diagnostic message (opcode 0x000A received): one line of text with a severity.
struct DiagnosticMessage {
    MacAddress mac{};
    Ipv4 sender{};
    Text modelName;  // at most 31 characters
    Text nickname;   // 40 characters
    Text firmware;   // 20 characters
    uint8_t severity = 0;
    Text message;  // at most 368 characters
};

enum class Severity { Error, Warning, Info };
inline Severity severityOf(uint8_t raw) {
    return raw == 0 ? Severity::Error : raw == 1 ? Severity::Warning : Severity::Info;
}

inline constexpr std::size_t kDiagnosticModelNameMax = 31;
inline constexpr std::size_t kDiagnosticTextMax = 368;

// Nothing when the datagram ends before the message text it announces has arrived (an
// echoed 19-byte identify message is dropped this way too).
std::optional<DiagnosticMessage> decodeDiagnosticMessage(std::span<const uint8_t> datagram);

}  // namespace glintra
