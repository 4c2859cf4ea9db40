#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/GlintraCtrl.h"
#include "sim/LightingPackets.h"

namespace glintra::sim {

// One universe the simulator's own sACN source sends (glintra-sim --send-sacn
// UNIVERSE:PRIORITY[:NAME[:FROMADDRESS]]).
struct SacnSourceRequest {
    uint16_t universe = 0;
    uint8_t priority = 0;
    std::string name;         // empty: "glintra-sim source N"
    std::optional<Ipv4> from;  // empty: the first controller's address
};

// Reads UNIVERSE (1 to 63999), PRIORITY (0 to 200), an optional NAME (at most 63 bytes,
// without ':') and an optional FROMADDRESS; nothing and a reason when the text is not one.
std::optional<SacnSourceRequest> parseSacnSource(std::string_view text, std::string& error);

// One source as it goes on the wire: the names are filled in, and every universe sent under
// the same name (and address) comes from the same source, with one CID; different names are
// different sources. The CID is 676c736d-0000-4000-8000-0000000000NN, NN the number (from 1)
// of the first --send-sacn of that source, so tests know it.
struct SacnStream {
    Cid cid{};
    std::string name;
    uint8_t priority = 0;
    uint16_t universe = 0;
    Ipv4 from{};
    uint8_t level = 0;  // every slot: the number of its --send-sacn (from 1)
};
std::vector<SacnStream> sacnStreams(const std::vector<SacnSourceRequest>& requests,
                                    const Ipv4& defaultFrom);

}  // namespace glintra::sim
