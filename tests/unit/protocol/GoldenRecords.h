#pragma once

// Records decoded from the golden poll replies, one per layout the decoders know: what the
// tests of configuration fields, backups and restores start from, and what the dissector's
// test sends the program's messages to.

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

// The poll replies the golden records are decoded from.
struct GoldenReply {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline std::vector<GoldenReply> goldenReplies() {
    std::vector<GoldenReply> replies;
    for (uint8_t version = 5; version <= 8; ++version) {
        CurrentReply reply = sampleCurrentReply();
        reply.controllerVersion = version;
        reply.mac[5] = version;
        replies.push_back(
            {"current version " + std::to_string(version), currentReply(reply, version).data()});
    }

    CurrentReply widest = sampleCurrentReply(kMaxOutputs);
    widest.dmx = {{1, 1}, {0, 2}, {1, 3}, {1, 64000}};
    widest.mac[5] = 0x20;
    replies.push_back({"current, 32 outputs and 4 DMX512 outputs", currentReply(widest, 8).data()});

    CurrentReply bare = sampleCurrentReply(0);
    bare.dmx.clear();
    bare.mac[5] = 0x00;
    replies.push_back({"current, no outputs", currentReply(bare, 6).data()});

    LegacyReply sixteen;
    replies.push_back({"legacy 16 outputs, short reply", legacyReply(sixteen, 383).data()});

    LegacyReply four;
    four.modelText = "Glintra 4 Pro";
    four.mac[5] = 0x44;
    four.nickname =
        std::string("Caf\xE9 ") + std::string(35, 'x');  // 40 characters, one above 0x7F
    replies.push_back({"legacy 4 outputs, long reply", legacyReply(four, 388).data()});
    return replies;
}

inline std::vector<GoldenRecord> goldenRecords() {
    std::vector<GoldenRecord> records;
    for (const GoldenReply& reply : goldenReplies()) {
        const bool legacy = reply.bytes[11] <= 4;
        const auto record =
            legacy ? decodePollReplyLegacy(reply.bytes) : decodePollReply(reply.bytes);
        records.push_back({reply.name, record.value()});
    }
    return records;
}

}  // namespace glintra::golden
