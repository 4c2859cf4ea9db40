#include "rules/fleet/PatchConflicts.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "rules/config/StartChannel.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra::fleet {

namespace {

// The channels a row takes within one universe of its span.
struct Span {
    int64_t first;
    int64_t last;
};

Span channelsIn(const PatchRow& row, int64_t universe) {
    return {
        universe == row.startUniverse ? row.startChannel : 1,
        universe == row.endUniverse ? row.endChannel : config::channelsPerUniverse(row.fourColour)};
}

std::optional<SharedChannels> sharedIn(const PatchRow& a, const PatchRow& b, int64_t universe) {
    const Span sa = channelsIn(a, universe);
    const Span sb = channelsIn(b, universe);
    const int64_t first = std::max(sa.first, sb.first);
    const int64_t last = std::min(sa.last, sb.last);
    if (first > last) return std::nullopt;
    return SharedChannels{universe, first, last};
}

std::string outputOf(const std::vector<ControllerIdentity>& ids, const PatchRow& row) {
    return "Output " + std::to_string(row.output) + " of " + controllerName(ids[row.controller]);
}

std::string overlapText(const std::vector<ControllerIdentity>& ids, const PatchRow& a,
                        const PatchRow& b, const SharedChannels& shared) {
    std::string where = protocolName(a.protocol) + " universe " + std::to_string(shared.universe);
    where += shared.firstChannel == shared.lastChannel
                 ? ", channel " + std::to_string(shared.firstChannel)
                 : ", channels " + std::to_string(shared.firstChannel) + "-" +
                       std::to_string(shared.lastChannel);
    std::string other =
        a.controller == b.controller
            ? "output " + std::to_string(b.output) + " of the same controller"
            : "output " + std::to_string(b.output) + " of " + controllerName(ids[b.controller]);
    return outputOf(ids, a) + " overlaps " + other + " on " + where;
}

bool usesStaticAddress(const TGlintraCtrl& c) {
    return c.DHCP != 1 && c.StaticIP != Ipv4{};
}

// Rows sorted by protocol and start: a row can only meet the rows after it that start before
// it ends, so a fleet of thousands of outputs is not compared pair by pair; rows without
// channels meet none. The search stops at the first overlap past `limit`, so a fleet that
// overlaps everywhere costs no more than the list it shows. The conflicts come out in the
// order of the rows they were given in. True when overlaps were left out.
bool findOverlaps(const std::vector<ControllerIdentity>& ids, std::span<const PatchRow> rows,
                  std::size_t limit, std::vector<Conflict>& out) {
    std::vector<std::size_t> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].channels > 0) order.push_back(i);
    }
    auto startOf = [&](std::size_t i) {
        return std::tuple(rows[i].protocol, rows[i].startUniverse, rows[i].startChannel, i);
    };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return startOf(a) < startOf(b); });

    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    bool more = false;
    for (std::size_t k = 0; k < order.size() && !more; ++k) {
        const PatchRow& a = rows[order[k]];
        for (std::size_t m = k + 1; m < order.size(); ++m) {
            const PatchRow& b = rows[order[m]];
            if (b.protocol != a.protocol || std::pair(b.startUniverse, b.startChannel) >
                                                std::pair(a.endUniverse, a.endChannel)) {
                break;
            }
            if (!sharedChannels(a, b)) continue;
            if (pairs.size() == limit) {
                more = true;
                break;
            }
            pairs.emplace_back(std::min(order[k], order[m]), std::max(order[k], order[m]));
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [i, j] : pairs) {
        const auto shared = sharedChannels(rows[i], rows[j]);
        out.push_back({ConflictKind::UniverseOverlap, rows[i].controller, rows[j].controller,
                       rows[i].output, rows[j].output,
                       overlapText(ids, rows[i], rows[j], *shared)});
    }
    return more;
}

// Pairs of controllers that share a key, each later one paired with the first that had it;
// at most `limit` of them. True when some were left out.
template <typename Key, typename KeyOf>
bool findShared(std::span<const TGlintraCtrl> controllers, ConflictKind kind, KeyOf keyOf,
                const std::vector<ControllerIdentity>& ids,
                std::string (*textOf)(const std::string&, const std::string&, const Key&),
                std::size_t limit, std::vector<Conflict>& out) {
    std::map<Key, std::size_t> firstWith;
    std::size_t found = 0;
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const std::optional<Key> key = keyOf(controllers[i], ids[i]);
        if (!key) continue;
        const auto [it, isFirst] = firstWith.emplace(*key, i);
        if (isFirst) continue;
        if (found++ == limit) return true;
        out.push_back({kind, it->second, i, 0, 0,
                       textOf(controllerName(ids[it->second]), controllerName(ids[i]), *key)});
    }
    return false;
}

std::string sameAddressText(const std::string& a, const std::string& b, const Ipv4& address) {
    return a + " and " + b + " are both set to the static address " + addressText(address);
}

std::string sameNicknameText(const std::string& a, const std::string& b, const std::string&) {
    return a + " and " + b + " have the same nickname";
}

}  // namespace

std::string conflictKindName(ConflictKind kind) {
    switch (kind) {
        case ConflictKind::UniverseOverlap:
            return "Universe overlap";
        case ConflictKind::SameStaticAddress:
            return "Same static address";
        case ConflictKind::SameNickname:
            return "Same nickname";
        case ConflictKind::OutsideNetwork:
            return "Outside the network";
    }
    return {};
}

std::optional<SharedChannels> sharedChannels(const PatchRow& a, const PatchRow& b) {
    if (a.protocol != b.protocol || a.channels <= 0 || b.channels <= 0) return std::nullopt;
    const int64_t from = std::max(a.startUniverse, b.startUniverse);
    const int64_t to = std::min(a.endUniverse, b.endUniverse);
    if (from > to) return std::nullopt;
    // Universes strictly inside both spans are taken whole by both; only the first and the
    // last shared universe can be partly free.
    if (auto shared = sharedIn(a, b, from)) return shared;
    if (to > from) return sharedIn(a, b, from + 1 < to ? from + 1 : to);
    return std::nullopt;
}

std::optional<SharedRange> sharedRange(const PatchRow& a, const PatchRow& b) {
    const auto first = sharedChannels(a, b);
    if (!first) return std::nullopt;
    // Past the first shared universe both rows start at channel 1 of every universe, so the
    // last universe both reach is shared from its first channel to the nearer end.
    const int64_t to = std::min(a.endUniverse, b.endUniverse);
    if (to > first->universe) {
        if (auto last = sharedIn(a, b, to)) return SharedRange{*first, *last};
    }
    return SharedRange{*first, *first};
}

ConflictList findConflicts(std::span<const TGlintraCtrl> controllers,
                           std::span<const PatchRow> rows, std::optional<AdapterNetwork> adapter,
                           std::size_t limit) {
    std::vector<ControllerIdentity> ids;
    ids.reserve(controllers.size());
    for (const auto& c : controllers) ids.push_back(identityOf(c));

    ConflictList list;
    std::vector<Conflict>& out = list.conflicts;
    bool cut = findOverlaps(ids, rows, limit, out);
    cut |= findShared<Ipv4>(
        controllers, ConflictKind::SameStaticAddress,
        [](const TGlintraCtrl& c, const ControllerIdentity&) {
            return usesStaticAddress(c) ? std::optional<Ipv4>(c.StaticIP) : std::nullopt;
        },
        ids, &sameAddressText, limit, out);
    cut |= findShared<std::string>(
        controllers, ConflictKind::SameNickname,
        [](const TGlintraCtrl&, const ControllerIdentity& id) {
            return id.nickname.empty() ? std::nullopt : std::optional<std::string>(id.nickname);
        },
        ids, &sameNicknameText, limit, out);
    if (adapter) {
        const uint32_t mask = toUint32(adapter->mask);
        const uint32_t network = toUint32(adapter->network) & mask;
        std::size_t found = 0;
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            if ((toUint32(controllers[i].CurrentIP) & mask) == network) continue;
            if (found++ == limit) {
                cut = true;
                break;
            }
            out.push_back({ConflictKind::OutsideNetwork, i, std::nullopt, 0, 0,
                           controllerName(ids[i]) + " is outside the adapter's network " +
                               addressText(adapter->network) + "/" + addressText(adapter->mask)});
        }
    }
    list.truncated = cut;
    return list;
}

std::optional<AdapterNetwork> adapterNetwork(std::string_view address, std::string_view mask) {
    const auto host = parseIpv4(address);
    const auto bits = parseIpv4(mask);
    if (!host || !bits) return std::nullopt;
    AdapterNetwork network{{}, *bits};
    for (std::size_t i = 0; i < network.network.size(); ++i) {
        network.network[i] = (*host)[i] & (*bits)[i];
    }
    return network;
}

}  // namespace glintra::fleet
