/*
 * Routes incoming sACN and Art-Net frames to the simulated controllers and keeps what each output
 * last received. refresh turns each controller's layout into per-universe segments (a run of an
 * output's channels within one universe) and per-universe listener lists. takeSacn and takeArtNet
 * parse a datagram, use receivers to pick which controllers hear it, and deliver it to each of
 * them through takeFor. takeFor tracks the sender as a source, checks its sequence and priority,
 * and copies its slots into the output level buffers. expire drops sources that have gone quiet.
 * sourceCount_ is kept equal to the number of sources across all controllers, which lets expire
 * return at once when there are none. refresh must run after the fleet changes, because segments
 * hold controller and output indices.
 */
#include "sim/LightingReceiver.h"

#include <algorithm>
#include <set>

namespace glintra::sim {

namespace {

Ipv4 subnetBroadcast(const TGlintraCtrl& r) {
    Ipv4 b{};
    for (std::size_t i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(r.CurrentIP[i] | ~r.CurrentSM[i]);
    return b;
}

// The highest universe each protocol can carry: sACN 63999, Art-Net's 15-bit port address.
uint32_t highestUniverse(uint8_t protocol) {
    // 0x7FFF is 32767, the largest 15-bit port address.
    return protocol == kLightingSacn ? kSacnMaxUniverse : 0x7FFF;
}

}  // namespace

// A conflict is two or more sources tied at the highest priority. Priorities 100, 100, 50
// conflict, while 100, 50 do not.
bool UniverseSources::conflict() const {
    if (sources.size() < 2) return false;
    uint8_t highest = 0;
    for (const auto& s : sources) highest = std::max(highest, s.priority);
    return std::count_if(sources.begin(), sources.end(),
                         [&](const LightingSource& s) { return s.priority == highest; }) > 1;
}

LightingReceiver::LightingReceiver(const Fleet& fleet, Log log)
    : fleet_(fleet), log_(std::move(log)) {
    // Routing is built at once, so frames can be taken right after construction.
    refresh();
}

void LightingReceiver::refresh() {
    const auto& fleet = fleet_.controllers();
    // controllers_ is indexed like the fleet, and segments and listeners refer to controllers by
    // that index.
    controllers_.resize(fleet.size());
    segments_.clear();
    listeners_.clear();
    sourceCount_ = 0;
    for (std::size_t c = 0; c < fleet.size(); ++c) {
        ControllerLighting& lighting = controllers_[c];
        ControllerInput input = controllerInput(fleet[c].rec);
        // When a controller's layout is unchanged, its levels, frame counts and sources survive
        // the refresh. Any change resets them all.
        if (!(input == lighting.input) || lighting.levels.size() != input.outputs.size()) {
            lighting = {};
            lighting.input = std::move(input);
            lighting.levels.resize(lighting.input.outputs.size());
            lighting.frames.resize(lighting.input.outputs.size());
        }
        std::set<uint16_t> heard;
        const uint8_t protocol = lighting.input.protocol;
        for (std::size_t o = 0; o < lighting.input.outputs.size(); ++o) {
            const OutputInput& output = lighting.input.outputs[o];
            // Only the channels an output keeps are routed to it.
            const uint32_t kept = std::min(output.channels, kMaxKeptChannels);
            uint32_t index = 0;
            SlotPosition at;
            // The output is walked one universe-sized run at a time. The walk stops at the kept
            // count, or past universe 65535, or above the protocol's highest universe.
            while (index < kept && slotPosition(output, index, at) &&
                   at.universe <= highestUniverse(protocol)) {
                // Example: 510 per universe, starting at slot 500, 100 channels kept. This gives a
                // 10-channel run at slot 500, then a 90-channel run from slot 0 of the next
                // universe.
                const uint32_t run = std::min<uint32_t>(kept - index,
                                                        output.channelsPerUniverse - at.slot);
                // Universe 0 is no sACN universe; Art-Net's port address 0 is.
                if (protocol == kLightingArtNet || at.universe >= 1) {
                    // The segment keys carry the protocol above bit 16, which sacnUniverses relies
                    // on. Controllers are visited in index order, so each key's list stays grouped
                    // by controller, as takeFor's equal_range needs.
                    segments_[key(protocol, at.universe)].push_back(
                        {c, o, index, at.slot, static_cast<uint16_t>(run)});
                    heard.insert(at.universe);
                }
                index += run;
            }
        }
        // The set keeps each universe once per controller, so a controller appears at most once in
        // a listener list.
        for (uint16_t u : heard) listeners_[key(protocol, u)].push_back(c);
        // Sources of universes it no longer listens to go.
        std::erase_if(lighting.universes, [&](const auto& entry) { return !heard.contains(entry.first); });
        // Each universe the controller listens to gets an entry, even before any source is heard.
        for (uint16_t u : heard) lighting.universes[u];
        // The total is recounted from scratch, since the resets and erasures above may have
        // dropped sources.
        for (const auto& [u, sources] : lighting.universes) sourceCount_ += sources.sources.size();
    }
}

// The sorted sACN universes that at least one controller listens to.
std::vector<uint16_t> LightingReceiver::sacnUniverses() const {
    std::vector<uint16_t> universes;
    for (const auto& [k, list] : listeners_) {
        if ((k >> 16) == kLightingSacn) universes.push_back(static_cast<uint16_t>(k & 0xFFFF));
    }
    std::sort(universes.begin(), universes.end());
    return universes;
}

// The counter, the last reason and the optional log are updated together. Returning true lets the
// take functions end with this call.
bool LightingReceiver::ignore(const std::string& why, const Incoming& datagram) {
    ++ignored_;
    lastIgnored_ = why;
    if (log_) {
        log_("lighting: ignored " + std::to_string(datagram.bytes.size()) + "-byte datagram from " +
             addressOf(datagram.sender) + " to " + addressOf(datagram.destination) + ": " + why);
    }
    return true;
}

// Which controllers hear a datagram to `destination`: those listening to the universe that
// joined its group (multicast), the one at that address (unicast), or, for Art-Net, those in
// the broadcast's subnet.
std::vector<std::size_t> LightingReceiver::receivers(uint8_t protocol, uint16_t universe,
                                                     const Ipv4& destination,
                                                     bool multicast) const {
    std::vector<std::size_t> targets;
    const auto listening = listeners_.find(key(protocol, universe));
    if (listening == listeners_.end()) return targets;
    const auto& fleet = fleet_.controllers();
    for (std::size_t c : listening->second) {
        const TGlintraCtrl& r = fleet[c].rec;
        // A switched-off controller hears nothing.
        if (fleet[c].switchedOff) continue;
        // A multicast datagram reaches every listener, because takeSacn has already matched the
        // group to the universe. A unicast reaches only the controller at that address. Art-Net
        // also reaches controllers through the limited broadcast or their own subnet broadcast.
        const bool hears = multicast || r.CurrentIP == destination ||
                           (protocol == kLightingArtNet &&
                            (destination == kLimitedBroadcast || subnetBroadcast(r) == destination));
        if (hears) targets.push_back(c);
    }
    return targets;
}

bool LightingReceiver::takeSacn(const Incoming& in, int64_t nowMs) {
    const auto read = readSacnData(in.bytes);
    if (!read.ok) return ignore("sACN: " + read.why, in);
    const SacnFrame& f = read.frame;
    // 224 to 239 as the first octet is the IPv4 multicast range.
    const bool multicast = in.destination[0] >= 224 && in.destination[0] <= 239;
    if (multicast && in.destination != sacnGroupOf(f.universe)) {
        return ignore("sACN: universe " + std::to_string(f.universe) + " sent to the group " +
                          addressOf(in.destination),
                      in);
    }
    const auto targets = receivers(kLightingSacn, f.universe, in.destination, multicast);
    if (targets.empty()) return ignore("sACN: nobody here takes universe " +
                                           std::to_string(f.universe) + " at " +
                                           addressOf(in.destination),
                                       in);
    ++sacnTaken_;
    Source source{false,         f.cid,        f.sourceName, f.priority, in.sender,
                  f.sequence,    f.terminated(), f.preview(),  f.startCode};
    deliver(targets, kLightingSacn, f.universe, source, f.levels, nowMs);
    return true;
}

bool LightingReceiver::takeArtNet(const Incoming& in, int64_t nowMs) {
    const auto read = readArtDmx(in.bytes);
    if (!read.ok) return ignore("Art-Net: " + read.why, in);
    const ArtDmxFrame& f = read.frame;
    // Art-Net carries no multicast, so only address and broadcast matches count.
    const auto targets = receivers(kLightingArtNet, f.portAddress, in.destination, false);
    if (targets.empty()) return ignore("Art-Net: nobody here takes universe " +
                                           std::to_string(f.portAddress) + " at " +
                                           addressOf(in.destination),
                                       in);
    ++artNetTaken_;
    // An Art-Net source is known by its sender's address. Its CID, name, priority and flags stay
    // at the Source defaults.
    Source source;
    source.artNet = true;
    source.address = in.sender;
    source.sequence = f.sequence;
    deliver(targets, kLightingArtNet, f.portAddress, source, f.levels, nowMs);
    return true;
}

bool LightingReceiver::deliver(const std::vector<std::size_t>& targets, uint8_t protocol,
                               uint16_t universe, const Source& source,
                               std::span<const uint8_t> levels, int64_t nowMs) {
    bool changed = false;
    // Each target is updated on its own, and the result is true if any of them reports a change.
    for (std::size_t c : targets) changed |= takeFor(c, protocol, universe, source, levels, nowMs);
    return changed;
}

// One controller takes a frame: the source is found or added, its sequence checked, and its
// levels applied when it holds the highest priority of the universe.
bool LightingReceiver::takeFor(std::size_t index, uint8_t protocol, uint16_t universe,
                               const Source& source, std::span<const uint8_t> levels,
                               int64_t nowMs) {
    ControllerLighting& lighting = controllers_[index];
    // A universe entry is created here if refresh has not made one.
    UniverseSources& u = lighting.universes[universe];
    auto same = [&](const LightingSource& s) {
        // Art-Net sources are matched by sender address, and sACN sources by CID.
        return source.artNet ? s.address == source.address : s.cid == source.cid;
    };
    auto found = std::find_if(u.sources.begin(), u.sources.end(), same);
    if (source.terminated) {
        // The source has stopped: forgotten at once, its last packet's data unused.
        if (found == u.sources.end()) return false;
        u.sources.erase(found);
        ++u.terminated;
        --sourceCount_;
        return true;
    }
    if (found == u.sources.end()) {
        LightingSource added;
        added.artNet = source.artNet;
        added.cid = source.cid;
        added.address = source.address;
        u.sources.push_back(added);
        ++sourceCount_;
        found = std::prev(u.sources.end());
    } else if (source.sequence != 0 || !source.artNet) {
        const int behind = static_cast<int8_t>(static_cast<uint8_t>(source.sequence - found->sequence));
        const bool numbered = !source.artNet || found->sequence != 0;
        if (numbered && behind <= 0 && behind > -kSequenceWindow) {
            ++found->sequenceErrors;
            // A refused frame leaves the source's last-seen time unchanged, so a source sending
            // only stale frames still expires.
            return true;
        }
    }
    LightingSource& s = *found;
    s.name = source.name;
    s.priority = source.priority;
    s.address = source.address;
    s.sequence = source.sequence;
    s.lastSeenMs = nowMs;
    ++s.frames;

    uint8_t highest = 0;
    // The highest priority includes this source's new one. Sources tied at the top each apply
    // their frames, so the latest frame wins.
    for (const auto& other : u.sources) highest = std::max(highest, other.priority);
    // Lower priorities, preview data and alternate start codes drive nothing.
    if (s.priority < highest || source.preview || source.startCode != 0) return true;

    const auto segments = segments_.find(key(protocol, universe));
    if (segments == segments_.end()) return true;
    // The runs are in controller order (refresh adds them so): this controller's are together.
    const auto [first, last] = std::equal_range(
        segments->second.begin(), segments->second.end(), Segment{index, 0, 0, 0, 0},
        [](const Segment& a, const Segment& b) { return a.controller < b.controller; });
    for (auto it = first; it != last; ++it) {
        const Segment& seg = *it;
        const OutputInput& output = lighting.input.outputs[seg.output];
        std::vector<uint8_t>& kept = lighting.levels[seg.output];
        const uint32_t keep = std::min(output.channels, kMaxKeptChannels);
        if (seg.firstChannel >= keep) continue;
        // The buffer is zero-filled to the kept size on first use, or whenever its size differs.
        if (kept.size() != keep) kept.assign(keep, 0);
        // Slots the frame does not carry are 0, as a shorter DMX512 frame leaves them.
        const uint32_t count = std::min<uint32_t>(seg.count, keep - seg.firstChannel);
        for (uint32_t i = 0; i < count; ++i) {
            const std::size_t slot = seg.slot + i;
            // Example: an Art-Net frame of 100 slots and a segment covering slots 90 to 119 write
            // 10 levels and then 20 zeros.
            kept[seg.firstChannel + i] = slot < levels.size() ? levels[slot] : 0;
        }
        // The count goes up once per segment, so an output spread over two universes counts one
        // frame from each.
        ++lighting.frames[seg.output];
    }
    return true;
}

bool LightingReceiver::expire(int64_t nowMs) {
    // Since sourceCount_ tracks every source, a zero count skips the scan.
    if (sourceCount_ == 0) return false;
    bool changed = false;
    for (ControllerLighting& lighting : controllers_) {
        for (auto& [universe, u] : lighting.universes) {
            const auto before = u.sources.size();
            std::erase_if(u.sources, [&](const LightingSource& s) {
                // Art-Net and sACN sources each have their own timeout. A source is dropped once
                // more than that many milliseconds have passed since its last accepted frame.
                const int64_t timeout = s.artNet ? kArtNetSourceTimeoutMs : kSacnSourceTimeoutMs;
                return nowMs - s.lastSeenMs > timeout;
            });
            const auto gone = before - u.sources.size();
            u.expired += gone;
            sourceCount_ -= gone;
            changed |= gone > 0;
        }
    }
    return changed;
}

}  // namespace glintra::sim
