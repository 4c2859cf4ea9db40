/*
 * Tracks, per universe, the senders of the packets fed to take: a list of entries identified by
 * CID for sACN or by address for Art-Net, each holding counts, the last sequence number and a rate
 * window. expire drops sources past their protocol's timeout, and universes calls it before
 * merging live keys with the patch into a report in key order. conflictsSeen_ keeps every key
 * found in conflict after a take, even after that conflict ends.
 */
#include "rules/live/SourceTable.h"

#include <algorithm>

#include "protocol/E131.h"

namespace glintra::live {

namespace {

// The number the sender should use next. Art-Net counts 1 to 255 and skips 0, which means
// "not numbered".
uint8_t nextSequence(uint8_t protocol, uint8_t last) {
    // Art-Net goes 255 to 1; sACN goes 255 to 0 through uint8_t wraparound.
    if (protocol == kProtocolArtNet && last == 255) return 1;
    return static_cast<uint8_t>(last + 1);
}

}  // namespace

bool SourceTable::sameSource(const Tracked& tracked, const Sighting& frame) {
    if (frame.key.protocol == kProtocolSacn) return tracked.state.cid == frame.cid;
    return tracked.state.address == frame.address;
}

bool SourceTable::hasConflict(UniverseKey key, const Sources& sources) {
    if (sources.size() < 2) return false;
    // Art-Net carries no priority, so any two senders conflict.
    if (key.protocol == kProtocolArtNet) return true;
    uint8_t highest = 0;
    // For sACN only ties at the top count: priorities 100, 100, 50 conflict, 120, 100 do not.
    for (const Tracked& s : sources) highest = std::max(highest, s.state.priority);
    const auto atHighest = std::count_if(sources.begin(), sources.end(), [&](const Tracked& s) {
        return s.state.priority == highest;
    });
    return atHighest >= 2;
}

double SourceTable::rateOf(const Tracked& tracked, int64_t nowMs) {
    // After the first full window, the rate fixed when that window closed is reported until the
    // next window closes.
    if (tracked.rateKnown) return tracked.state.framesPerSecond;
    // A source younger than one window: what it sent so far, over the time it took.
    const int64_t elapsed = nowMs - tracked.windowStartMs;
    if (elapsed <= 0 || tracked.windowFrames < 2) return 0;
    // n frames span n - 1 intervals: 5 frames over 400 ms give 4 * 1000 / 400 = 10 frames per
    // second.
    return static_cast<double>(tracked.windowFrames - 1) * 1000.0 / static_cast<double>(elapsed);
}

Taken SourceTable::take(const Sighting& frame, int64_t nowMs) {
    // operator[] inserts an empty list for an unseen key; the termination branch removes it again
    // so an unknown terminator leaves no entry.
    Sources& sources = live_[frame.key];
    auto found = std::find_if(sources.begin(), sources.end(),
                              [&](const Tracked& t) { return sameSource(t, frame); });
    if (frame.terminated) {
        // A source that ends its stream is gone now, not after the timeout; the two repeats of
        // the terminating packet that follow find nothing to end.
        if (found == sources.end()) {
            if (sources.empty()) live_.erase(frame.key);
            return Taken::Ignored;
        }
        sources.erase(found);
        if (sources.empty()) live_.erase(frame.key);
        return Taken::Ended;
    }

    Taken taken = Taken::Counted;
    if (found == sources.end()) {
        // A source's first packet only seeds lastSequence, so it never counts as a sequence error.
        Tracked tracked;
        tracked.state.firstSeenMs = nowMs;
        tracked.windowStartMs = nowMs;
        tracked.lastSequence = frame.sequence;
        sources.push_back(std::move(tracked));
        found = std::prev(sources.end());
        taken = Taken::NewSource;
    } else {
        // Art-Net packets numbered 0 are never checked; sACN packets always are.
        const bool numbered = frame.key.protocol == kProtocolSacn || frame.sequence != 0;
        // An sACN packet judged out of sequence counts an error and refreshes lastSeenMs, but is
        // not counted as a frame and leaves lastSequence, name and priority as they were.
        if (numbered && frame.key.protocol == kProtocolSacn &&
            e131::isOutOfSequence(found->lastSequence, frame.sequence)) {
            ++found->state.sequenceErrors;
            found->state.lastSeenMs = nowMs;
            return Taken::OutOfOrder;
        }
        // Any other jump counts one error and the packet is still taken as the new baseline: last
        // 10, got 13 gives one error, and 14 is expected next.
        if (numbered && frame.sequence != nextSequence(frame.key.protocol, found->lastSequence)) {
            ++found->state.sequenceErrors;
        }
        found->lastSequence = frame.sequence;
    }

    Tracked& t = *found;
    t.state.address = frame.address;
    t.state.cid = frame.cid;
    t.state.name = frame.sourceName;
    // Art-Net sources hold priority 0, so in the report they sort by address alone.
    t.state.priority = frame.key.protocol == kProtocolSacn ? frame.priority : 0;
    t.state.lastSeenMs = nowMs;
    ++t.state.frames;
    // The window closes on the first packet at least 1000 ms after it opened: 30 frames with the
    // closing packet at 1000 ms give 30 frames per second. The closing packet then opens the next
    // window.
    if (nowMs - t.windowStartMs >= kRateWindowMs) {
        t.state.framesPerSecond = static_cast<double>(t.windowFrames) * 1000.0 /
                                  static_cast<double>(nowMs - t.windowStartMs);
        t.rateKnown = true;
        t.windowStartMs = nowMs;
        t.windowFrames = 0;
    }
    ++t.windowFrames;

    // Checked after every packet and recorded for good, so brief conflicts are not lost.
    if (hasConflict(frame.key, sources)) conflictsSeen_.insert(frame.key);
    return taken;
}

std::optional<SourceState> SourceTable::find(const Sighting& frame) const {
    const auto universe = live_.find(frame.key);
    // Being const, find does not expire anything and can return a source already past its timeout.
    if (universe == live_.end()) return std::nullopt;
    for (const Tracked& t : universe->second) {
        if (sameSource(t, frame)) return t.state;
    }
    return std::nullopt;
}

std::vector<SourceTable::Expired> SourceTable::expire(int64_t nowMs) {
    std::vector<Expired> gone;
    for (auto it = live_.begin(); it != live_.end();) {
        Sources& sources = it->second;
        const int64_t timeout =
            it->first.protocol == kProtocolArtNet ? kArtNetTimeoutMs : kLossTimeoutMs;
        for (auto s = sources.begin(); s != sources.end();) {
            // Strictly greater: a source silent for exactly the timeout is kept.
            if (nowMs - s->state.lastSeenMs > timeout) {
                gone.push_back({it->first, s->state});
                s = sources.erase(s);
            } else {
                ++s;
            }
        }
        // Empty universes are removed, so live_ holds only keys with at least one source.
        it = sources.empty() ? live_.erase(it) : std::next(it);
    }
    return gone;
}

std::vector<UniverseState> SourceTable::universes(int64_t nowMs) {
    expire(nowMs);
    // Starting from the patch makes silent patch universes appear with no sources.
    std::set<UniverseKey> keys = patch_;
    for (const auto& [key, sources] : live_) keys.insert(key);

    std::vector<UniverseState> states;
    states.reserve(keys.size());
    for (const UniverseKey& key : keys) {
        UniverseState state;
        state.key = key;
        state.inPatch = patch_.count(key) != 0;
        if (const auto found = live_.find(key); found != live_.end()) {
            state.conflict = hasConflict(key, found->second);
            for (const Tracked& t : found->second) {
                SourceState source = t.state;
                // Only the reported copy gets the rate from rateOf; the tracked state is left
                // untouched.
                source.framesPerSecond = rateOf(t, nowMs);
                state.sources.push_back(std::move(source));
            }
            std::sort(state.sources.begin(), state.sources.end(),
                      [](const SourceState& a, const SourceState& b) {
                          if (a.priority != b.priority) return a.priority > b.priority;
                          return a.address < b.address;
                      });
        }
        states.push_back(std::move(state));
    }
    return states;
}

}  // namespace glintra::live
