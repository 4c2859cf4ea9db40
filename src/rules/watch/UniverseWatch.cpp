/*
 * Turns the universes xLights sends on into a watched set and compares the live monitor's view
 * against it on each check. showUniverses picks the keys, and the constructor gives each key a
 * fresh Watched entry. check then updates those entries from the monitor's states and makes an
 * event only when a universe turns silent, comes back, or starts a conflict.
 */
#include "rules/watch/UniverseWatch.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::watch {

namespace {

// The address holds its first octet in the top byte. A named source reads as the quoted name, a
// space, then the address in parentheses; an unnamed one reads as the parenthesised address alone.
std::string sourceText(const live::SourceState& s) {
    const Ipv4 ip{static_cast<uint8_t>(s.address >> 24), static_cast<uint8_t>(s.address >> 16),
                  static_cast<uint8_t>(s.address >> 8), static_cast<uint8_t>(s.address)};
    return (s.name.empty() ? std::string() : "\"" + s.name + "\" ") + "(" + addressText(ip) + ")";
}

WatchEvent universeEvent(EventKind kind, std::int64_t wallMs, std::string text) {
    // Universe events carry sequence 0 until the event log numbers them, and they leave MAC, IP
    // and nickname empty.
    return {0, wallMs, kind, {}, {}, {}, std::move(text)};
}

}  // namespace

std::set<live::UniverseKey> showUniverses(const show::XNetworksFile& file) {
    std::set<live::UniverseKey> keys;
    for (const show::XController& c : file.controllers) {
        // Only active Ethernet controllers with no reported problem count, and any protocol other
        // than Art-Net or E1.31 is skipped.
        if (!c.active || c.type != show::kEthernet || !c.problem.empty()) continue;
        const bool artNet = c.protocol == show::kArtNet;
        if (!artNet && c.protocol != show::kE131) continue;
        for (const show::XUniverse& u : c.universes) {
            // Numbers that do not fit in 16 bits are dropped rather than truncated, and the set
            // merges a universe that two controllers share.
            if (u.number < 0 || u.number > 0xFFFF) continue;
            keys.insert(
                {artNet ? kProtocolArtNet : kProtocolSacn, static_cast<uint16_t>(u.number)});
        }
    }
    return keys;
}

std::string universeName(const live::UniverseKey& key) {
    if (key.protocol == kProtocolArtNet) {
        return "universe " + std::to_string(key.universe) + " (Art-Net " +
               show::artNetText(key.universe) + ")";
    }
    return "universe " + std::to_string(key.universe) + " (sACN)";
}

UniverseWatch::UniverseWatch(std::set<live::UniverseKey> show, std::int64_t silentAfterMs)
    : show_(std::move(show)), silentAfterMs_(silentAfterMs) {
    // Every show universe starts with lastDataMs 0, so one that never carries data turns silent
    // once the monitor's clock reaches silentAfterMs.
    for (const live::UniverseKey& key : show_) watched_[key] = {};
}

std::vector<WatchEvent> UniverseWatch::check(std::span<const live::UniverseState> states,
                                             std::int64_t monitorNowMs, std::int64_t wallMs) {
    std::vector<WatchEvent> events;
    for (const live::UniverseState& state : states) {
        const auto found = watched_.find(state.key);
        // States for universes outside the show are ignored.
        if (found == watched_.end()) continue;
        Watched& w = found->second;
        for (const live::SourceState& s : state.sources) {
            // Taking the maximum keeps lastDataMs from moving backwards when a source reports an
            // older time.
            w.lastDataMs = std::max(w.lastDataMs, s.lastSeenMs);
        }
        if (w.silent && !state.sources.empty()) {
            w.silent = false;
            events.push_back(universeEvent(EventKind::UniverseBack, wallMs,
                                           universeName(state.key) + " carries data again from " +
                                               sourceText(state.sources.front())));
        }
        // Only the start of a conflict makes an event, and only when two sources are there to
        // name. The flag below follows the state on every check, so a later conflict can be told
        // after this one clears.
        if (state.conflict && !w.conflict && state.sources.size() >= 2) {
            events.push_back(universeEvent(
                EventKind::UniverseConflict, wallMs,
                universeName(state.key) + ": two sources a receiver cannot choose between, " +
                    sourceText(state.sources[0]) + " and " + sourceText(state.sources[1])));
        }
        w.conflict = state.conflict;
    }
    for (auto& [key, w] : watched_) {
        // Every watched universe is tested here, including those absent from `states`. With
        // silentAfterMs 10000, lastDataMs 2000 and monitorNowMs 12000, the gap is exactly 10000,
        // so the universe turns silent and the text says "10 s". The flag keeps the event from
        // repeating until data returns.
        if (!w.silent && monitorNowMs - w.lastDataMs >= silentAfterMs_) {
            w.silent = true;
            events.push_back(universeEvent(EventKind::UniverseSilent, wallMs,
                                           universeName(key) + " has carried no data for " +
                                               std::to_string(silentAfterMs_ / 1000) + " s"));
        }
    }
    return events;
}

}  // namespace glintra::watch
