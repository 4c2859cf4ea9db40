#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rules/live/LiveFrames.h"

// The monitor's bookkeeping: which sources send to which universe, how often, how orderly, and
// where two of them fight. It is fed data packets that passed the decoders' checks, with the
// moment each arrived, so every rule here is a table of (packets, times) -> report.
namespace glintra::live {

using Cid = std::array<uint8_t, 16>;

// One data packet as the monitor saw it. sACN sources are told apart by their CID, Art-Net
// sources (which carry no identity) by their address.
struct Sighting {
    UniverseKey key;
    uint32_t address = 0;  // the sender's IPv4 address, first octet in the high byte
    Cid cid{};             // sACN only
    std::string sourceName;  // sACN only, UTF-8
    uint8_t priority = 100;  // sACN only; Art-Net carries none
    uint8_t sequence = 0;    // Art-Net: 0 means the sender does not number its packets
    bool terminated = false; // sACN stream-terminated
};

struct SourceState {
    uint32_t address = 0;
    Cid cid{};
    std::string name;
    uint8_t priority = 100;
    double framesPerSecond = 0;
    uint64_t frames = 0;
    // Packets that came out of order (dropped, as a receiver drops them) or after a gap.
    uint32_t sequenceErrors = 0;
    int64_t firstSeenMs = 0;
    int64_t lastSeenMs = 0;
};

struct UniverseState {
    UniverseKey key;
    // Highest priority first, then by address.
    std::vector<SourceState> sources;
    bool inPatch = false;
    // Two or more sources at the highest priority (sACN), or two or more Art-Net senders:
    // a receiver gets two streams it cannot choose between, and the pixels flicker.
    bool conflict = false;
    // A patch universe nobody sends to.
    bool silent() const { return inPatch && sources.empty(); }
    // Someone sends to a universe that no controller found listens to.
    bool unheard() const { return !inPatch && !sources.empty(); }
};

// What became of one packet.
enum class Taken {
    NewSource,    // the first packet of a source on this universe
    Counted,      // another packet of a known source
    OutOfOrder,   // late or repeated: counted as a sequence error, not as a frame
    Ended,        // stream-terminated: the source is gone at once
    Ignored,      // stream-terminated from a source that was not listed
};

class SourceTable {
  public:
    // E1.31's network data loss timeout: an sACN source silent this long has gone.
    static constexpr int64_t kLossTimeoutMs = 2500;
    // Art-Net senders may repeat an unchanged frame only every 4 seconds, and nodes drop a
    // sender from a merge after 10 seconds without data: an Art-Net source goes after 10 s.
    static constexpr int64_t kArtNetTimeoutMs = 10000;
    // Frames per second are counted over windows of this length.
    static constexpr int64_t kRateWindowMs = 1000;

    // The universes the controllers found listen to.
    void setPatch(const std::set<UniverseKey>& listened) { patch_ = listened; }
    const std::set<UniverseKey>& patch() const { return patch_; }

    Taken take(const Sighting& frame, int64_t nowMs);

    struct Expired {
        UniverseKey key;
        SourceState source;
    };
    // Drops the sources silent for longer than their protocol's timeout and returns them.
    std::vector<Expired> expire(int64_t nowMs);

    // Every universe of the patch and every universe someone sends to, in key order, after
    // dropping the sources that timed out.
    std::vector<UniverseState> universes(int64_t nowMs);

    // The listed source that sent `frame`, if any.
    std::optional<SourceState> find(const Sighting& frame) const;

    // The universes that had a conflict at any moment so far.
    const std::set<UniverseKey>& conflictsSeen() const { return conflictsSeen_; }

  private:
    struct Tracked {
        SourceState state;
        int64_t windowStartMs = 0;
        uint64_t windowFrames = 0;
        bool rateKnown = false;
        uint8_t lastSequence = 0;
    };
    using Sources = std::vector<Tracked>;

    static bool sameSource(const Tracked& tracked, const Sighting& frame);
    static bool hasConflict(UniverseKey key, const Sources& sources);
    static double rateOf(const Tracked& tracked, int64_t nowMs);

    std::map<UniverseKey, Sources> live_;
    std::set<UniverseKey> patch_;
    std::set<UniverseKey> conflictsSeen_;
};

}  // namespace glintra::live
