#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "model/ControllerRules.h"
#include "protocol/ConfigMessages.h"
#include "protocol/PollReply.h"

using glintra::fuzz::require;

// A decoded current reply is a record every consumer can trust: counts within capacity,
// driver tables as long as their counts, the address the quick look finds, and (for a
// version this program knows) a configuration message can be built from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> datagram(data, size);
    const auto address = glintra::pollReplyAddress(datagram);
    const auto record = glintra::decodePollReply(datagram);
    if (!record) return 0;

    require(address.has_value() && *address == record->CurrentIP);
    require(record->NumStrings <= glintra::kMaxOutputs);
    require(record->DMXOutputs <= glintra::kMaxDmxOutputs);
    require(record->NumBanks <= glintra::kMaxBanks);
    if (!glintra::isInBootloader(*record)) {
        require(record->DriverType.size() == record->NumDrivers);
        require(record->DriverSpeed.size() == record->NumDrivers);
        require(record->DriverExpandable.size() == record->NumDrivers);
        require(record->DriverNames.size() == record->NumDrivers);
        for (const auto& name : record->DriverNames) {
            require(name.size() == record->DriverNameLength);
        }
    }
    if (record->QuorvaneProtVer <= glintra::kHighestKnownVersion) {
        require(glintra::encodeConfig(*record).has_value());
    }
    return 0;
}
