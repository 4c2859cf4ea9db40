#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/Announcements.h"

using glintra::fuzz::require;

// Texts of a decoded diagnostic message stay within the lengths the diagnostics grid expects.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto message = glintra::decodeDiagnosticMessage(std::span<const uint8_t>(data, size));
    if (!message) return 0;

    require(message->modelName.size() <= glintra::kDiagnosticModelNameMax);
    require(message->nickname.size() == 40);
    require(message->firmware.size() == 20);
    require(message->message.size() <= glintra::kDiagnosticTextMax);
    require(glintra::macText(message->mac).size() == 17);
    return 0;
}
