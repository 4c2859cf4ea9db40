#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/fleet/PatchRows.h"
#include "model/GlintraCtrl.h"

namespace glintra::fleet {

enum class ConflictKind {
    UniverseOverlap,    // two outputs take the same channels of one universe on one protocol
    SameStaticAddress,  // two controllers set to the same static address
    SameNickname,       // two controllers with one nickname
    OutsideNetwork,     // a controller whose address lies outside the adapter's network
};

// "Universe overlap", "Same static address", "Same nickname", "Outside the network".
std::string conflictKindName(ConflictKind kind);

struct Conflict {
    ConflictKind kind = ConflictKind::UniverseOverlap;
    std::size_t first = 0;              // controller index
    std::optional<std::size_t> second;  // the other controller (none for OutsideNetwork)
    int firstOutput = 0;                // outputs of a UniverseOverlap, counted from 1
    int secondOutput = 0;
    std::string text;  // names both sides and what they share

    bool operator==(const Conflict&) const = default;
};

// The adapter the controllers were found through.
struct AdapterNetwork {
    Ipv4 network{};
    Ipv4 mask{};
};

// The network of an adapter with this address and mask text ("10.20.0.5", "255.255.0.0"), or
// nothing when either is not a dotted IPv4 address.
std::optional<AdapterNetwork> adapterNetwork(std::string_view address, std::string_view mask);

// The conflicts found, and whether there were more than the list holds.
struct ConflictList {
    std::vector<Conflict> conflicts;
    bool truncated = false;  // some kind had more conflicts than the limit
};

// How many conflicts of each kind are listed at most. A fleet of controllers left on their
// factory universes overlaps on every output, pair by pair: a thousand of them would make over
// a hundred million pairs. Nobody reads past the first screens of such a list, and a limit
// per kind keeps a clash of static addresses visible however many overlaps there are.
inline constexpr std::size_t kConflictLimit = 1000;

// The conflicts among the controllers and their patch rows (made by patchRows from the same
// controllers), in this order: universe overlaps (by the first output's row), then same static
// addresses, same nicknames and addresses outside the adapter's network (by controller).
//
// Outputs overlap when they share a protocol and at least one channel of one universe; outputs
// without pixels take no channels. Only controllers that use their static address (DHCP not 1)
// and whose static address is set are compared by it; nicknames are compared as shown, and
// empty ones never. Without an adapter no address is outside.
//
// At most `limit` conflicts of each kind are listed and `truncated` says when some were left
// out; the work stays in proportion to the rows and the limit. When overlaps are cut, those
// kept are the ones that start lowest in the patch, still listed by the first output's row.
ConflictList findConflicts(std::span<const TGlintraCtrl> controllers,
                           std::span<const PatchRow> rows, std::optional<AdapterNetwork> adapter,
                           std::size_t limit = kConflictLimit);

// Where two rows first share channels: universe and the channel range within it. Nothing when
// they do not overlap (different protocols, no pixels, or disjoint ranges).
struct SharedChannels {
    int64_t universe = 0;
    int64_t firstChannel = 0;
    int64_t lastChannel = 0;

    bool operator==(const SharedChannels&) const = default;
};
std::optional<SharedChannels> sharedChannels(const PatchRow& a, const PatchRow& b);

// The whole stretch two rows share: from the first shared channel (as sharedChannels gives
// it) to the last one, in the last universe both reach. Universes between the two are shared
// whole. Nothing when they do not overlap.
struct SharedRange {
    SharedChannels first;
    SharedChannels last;

    bool operator==(const SharedRange&) const = default;
};
std::optional<SharedRange> sharedRange(const PatchRow& a, const PatchRow& b);

}  // namespace glintra::fleet
