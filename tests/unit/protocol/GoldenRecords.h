#pragma once

// Records decoded from the golden poll replies, one per layout the decoders know: what the
// tests of configuration fields, backups and restores start from.

#include <string>
#include <vector>

#include "GoldenDatagrams.h"
#include "model/GlintraCtrl.h"
#include "protocol/PollReply.h"

namespace glintra::golden {

struct GoldenRecord {
    std::string name;
    TGlintraCtrl record;
};

inline TGlintraCtrl decodedCurrent(const CurrentReply& reply, uint8_t version) {
    return decodePollReply(currentReply(reply, version).data()).value();
}

inline TGlintraCtrl decodedLegacy(const LegacyReply& reply, std::size_t length) {
    return decodePollReplyLegacy(legacyReply(reply, length).data()).value();
}

inline std::vector<GoldenRecord> goldenRecords() {
    std::vector<GoldenRecord> records;
    for (uint8_t version = 5; version <= 8; ++version) {
        CurrentReply reply = sampleCurrentReply();
        reply.controllerVersion = version;
        reply.mac[5] = version;
        records.push_back(
            {"current version " + std::to_string(version), decodedCurrent(reply, version)});
    }

    CurrentReply widest = sampleCurrentReply(kMaxOutputs);
    widest.dmx = {{1, 1}, {0, 2}, {1, 3}, {1, 64000}};
    widest.mac[5] = 0x20;
    records.push_back({"current, 32 outputs and 4 DMX512 outputs", decodedCurrent(widest, 8)});

    CurrentReply bare = sampleCurrentReply(0);
    bare.dmx.clear();
    bare.mac[5] = 0x00;
    records.push_back({"current, no outputs", decodedCurrent(bare, 6)});

    LegacyReply sixteen;
    records.push_back({"legacy 16 outputs, short reply", decodedLegacy(sixteen, 383)});

    LegacyReply four;
    four.modelText = "Glintra 4 Pro";
    four.mac[5] = 0x44;
    four.nickname =
        std::string("Caf\xE9 ") + std::string(35, 'x');  // 40 characters, one above 0x7F
    records.push_back({"legacy 4 outputs, long reply", decodedLegacy(four, 388)});
    return records;
}

}  // namespace glintra::golden
