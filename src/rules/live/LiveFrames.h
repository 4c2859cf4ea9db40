#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>

#include "rules/fleet/PatchRows.h"

// Where the channels of the patch rows land on the wire: one frame of 512 slots per
// (protocol, universe) a row's data touches.
//
// Channels follow the same wrap as the patch's end universe and channel: a row's groups take
// 3 (RGB) or 4 (RGBW) channels each from its start channel on, and after channel 510 (RGB) or
// 512 (RGBW) continue at channel 1 of the next universe. Slot n of a frame is channel n + 1.
//
// Universe numbers on the wire: the controller takes its universes as 1-63999 whatever the
// protocol, and the record holds them as they are entered. For sACN that number is the E1.31
// universe; for Art-Net it is the 15-bit port address itself (universe 1 is Net 0, Sub-Net 0,
// Universe 1), so a frame's key is always the number the packet carries. Data falling on a
// universe the protocol cannot carry (sACN above 63999, Art-Net above 32767) is not sent,
// and rows of the BNM protocol, which this program does not send, have no frames.
namespace glintra::live {

inline constexpr std::size_t kSlots = 512;
inline constexpr uint16_t kHighestSacnUniverse = 63999;
inline constexpr uint16_t kHighestArtNetUniverse = 32767;

struct UniverseKey {
    uint8_t protocol = kProtocolSacn;         // kProtocolSacn or kProtocolArtNet
    uint16_t universe = 0;                    // as the packet carries it

    auto operator<=>(const UniverseKey&) const = default;
};

struct Frame {
    std::array<uint8_t, kSlots> levels{};  // slot values, channel 1 first
    // The slots the patch's rows reach in this universe (the highest channel any row uses);
    // the slots after it are zero.
    std::size_t used = 0;

    bool operator==(const Frame&) const = default;
};

using Frames = std::map<UniverseKey, Frame>;

// Every universe the rows' channels reach, whether a pattern lights it or not: the sender
// keeps all of them fed so nothing in the patch is left on stale data.
std::set<UniverseKey> universesOf(std::span<const fleet::PatchRow> rows);

// For each universe of the rows, the controllers (PatchRow::controller) whose outputs take
// data from it: where unicast data for the universe goes, and who listens to it.
std::map<UniverseKey, std::set<std::size_t>> listenersOf(std::span<const fleet::PatchRow> rows);

// Dark frames for every universe of the rows, each with its `used` count.
Frames darkFrames(std::span<const fleet::PatchRow> rows);

// The number of groups (pixels as the data addresses them) a row carries.
int64_t groupsOf(const fleet::PatchRow& row);

// Colour for one group: R, G, B and, for RGBW outputs, W. The slots carry the colours in this
// order, as a show computer sends them; the controller's colour order setting maps them onto
// the pixels' own wiring order.
struct Colour {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t w = 0;

    bool operator==(const Colour&) const = default;
};

// Writes `colour` into the channels of group `group` (counted from 0) of `row`; a group
// outside the row, or one whose channels fall outside the sendable universes, writes nothing.
void setGroup(Frames& frames, const fleet::PatchRow& row, int64_t group, Colour colour);

// Every group of the row in `colour`.
void fillRow(Frames& frames, const fleet::PatchRow& row, Colour colour);

}  // namespace glintra::live
