#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "sim/Fleet.h"
#include "sim/LightingLayout.h"
#include "sim/LightingPackets.h"

namespace glintra::sim {

// An sACN source streams a universe until it sends stream-terminated or falls silent for
// 2.5 s (E1.31's network data loss time). Art-Net has no source identity but the sender's
// address; a node forgets a source after 10 s without data.
inline constexpr int64_t kSacnSourceTimeoutMs = 2500;
inline constexpr int64_t kArtNetSourceTimeoutMs = 10000;
// E1.31: a sequence number behind the last by 1 to 19 (or equal) marks a late packet, which
// is discarded; anything further back is a restarted source, which is taken.
inline constexpr int kSequenceWindow = 20;
// What an output keeps of its channels (16 universes of 4-colour pixels); the controller
// listens only to the universes of these, so a hostile pixel count costs little.
inline constexpr uint32_t kMaxKeptChannels = 8192;

struct LightingSource {
    bool artNet = false;
    Cid cid{};  // sACN only
    std::string name;
    uint8_t priority = 0;  // sACN only
    Ipv4 address{};
    uint8_t sequence = 0;
    uint64_t frames = 0;
    uint64_t sequenceErrors = 0;
    int64_t lastSeenMs = 0;
};

struct UniverseSources {
    std::vector<LightingSource> sources;
    uint64_t terminated = 0;  // sources that ended with stream-terminated
    uint64_t expired = 0;     // sources that fell silent

    // Two or more sources share the highest priority: their frames take turns on the outputs.
    bool conflict() const;
};

// What one controller has taken.
struct ControllerLighting {
    ControllerInput input;
    std::vector<std::vector<uint8_t>> levels;  // per output: its channels, empty before data
    std::vector<uint64_t> frames;             // per output: frames that reached it
    std::map<uint16_t, UniverseSources> universes;  // every universe it listens to
};

// The simulated controllers' lighting inputs: delivers each sACN or Art-Net datagram to the
// controllers that would take it (by destination, protocol and universe), chooses the source
// per universe and keeps what each output would drive. No sockets and no clock: the caller
// passes datagrams and the time.
class LightingReceiver {
  public:
    using Log = std::function<void(const std::string&)>;

    explicit LightingReceiver(const Fleet& fleet, Log log = {});

    // Re-reads every controller's layout and address after a change of the fleet; a
    // controller whose layout changed starts again with nothing received.
    void refresh();

    // A datagram that arrived on UDP 5568 or 6454; true when anything shown changed.
    bool takeSacn(const Incoming& datagram, int64_t nowMs);
    bool takeArtNet(const Incoming& datagram, int64_t nowMs);

    // Forgets the sources that fell silent; true when any did.
    bool expire(int64_t nowMs);
    bool hasSources() const { return sourceCount_ > 0; }

    // The universes that sACN controllers listen to (their multicast groups to join).
    std::vector<uint16_t> sacnUniverses() const;

    const std::vector<ControllerLighting>& controllers() const { return controllers_; }
    uint64_t sacnTaken() const { return sacnTaken_; }
    uint64_t artNetTaken() const { return artNetTaken_; }
    uint64_t ignored() const { return ignored_; }
    const std::string& lastIgnored() const { return lastIgnored_; }

  private:
    // A run of one output's channels that one universe carries.
    struct Segment {
        std::size_t controller = 0;
        std::size_t output = 0;  // index into the controller's outputs
        uint32_t firstChannel = 0;
        uint16_t slot = 0;
        uint16_t count = 0;
    };
    struct Source {
        bool artNet = false;
        Cid cid{};
        std::string name;
        uint8_t priority = 0;
        Ipv4 address{};
        uint8_t sequence = 0;
        bool terminated = false;
        bool preview = false;
        uint8_t startCode = 0;
    };

    static uint32_t key(uint8_t protocol, uint16_t universe) {
        return static_cast<uint32_t>(protocol) << 16 | universe;
    }
    std::vector<std::size_t> receivers(uint8_t protocol, uint16_t universe, const Ipv4& destination,
                                       bool multicast) const;
    bool deliver(const std::vector<std::size_t>& targets, uint8_t protocol, uint16_t universe,
                 const Source& source, std::span<const uint8_t> levels, int64_t nowMs);
    bool takeFor(std::size_t index, uint8_t protocol, uint16_t universe, const Source& source,
                 std::span<const uint8_t> levels, int64_t nowMs);
    bool ignore(const std::string& why, const Incoming& datagram);

    const Fleet& fleet_;
    Log log_;
    std::vector<ControllerLighting> controllers_;
    std::unordered_map<uint32_t, std::vector<Segment>> segments_;
    std::unordered_map<uint32_t, std::vector<std::size_t>> listeners_;
    std::size_t sourceCount_ = 0;
    uint64_t sacnTaken_ = 0;
    uint64_t artNetTaken_ = 0;
    uint64_t ignored_ = 0;
    std::string lastIgnored_;
};

}  // namespace glintra::sim
