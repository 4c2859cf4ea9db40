#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "protocol/ConfigMessages.h"
#include "protocol/PollReply.h"

using glintra::fuzz::require;

// A decoded legacy reply names one of the known models, carries a 20-character firmware
// text, and encodes back into the fixed-length legacy configuration message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    const auto address = glintra::pollReplyAddress(datagram);
    const auto record = glintra::decodePollReplyLegacy(datagram);
    if (!record) return 0;

    require(size >= glintra::kLegacyReplyMinLength);
    require(address.has_value() && *address == record->CurrentIP);
    require(record->NumStrings == 4 || record->NumStrings == 16);
    require(!record->Model.empty());
    require(record->Firmware.size() == 20);
    require(record->QuorvaneProtVer == 0);
    require(glintra::encodeConfigLegacy(*record).size() == glintra::kLegacyConfigLength);
    return 0;
}
