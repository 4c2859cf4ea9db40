#pragma once

// The universes a show uses, watched on the network: a universe that carries no data for a
// while is silent, one whose data comes back is back, and two sources the receivers cannot
// choose between are a conflict. Each change is one event; the state in between makes none.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <vector>

#include "rules/live/LiveFrames.h"
#include "rules/live/SourceTable.h"
#include "rules/show/XLightsNetworks.h"
#include "rules/watch/WatchEvents.h"

namespace glintra::watch {

class UniverseWatch {
  public:
    static constexpr std::int64_t kSilentAfterMs = 10000;

    explicit UniverseWatch(std::set<live::UniverseKey> show,
                           std::int64_t silentAfterMs = kSilentAfterMs);

    // The monitor's universes as it sees them at `monitorNowMs` (its own clock, from its start);
    // the events are stamped `wallMs`.
    std::vector<WatchEvent> check(std::span<const live::UniverseState> states,
                                  std::int64_t monitorNowMs, std::int64_t wallMs);

    const std::set<live::UniverseKey>& show() const { return show_; }

  private:
    struct Watched {
        std::int64_t lastDataMs = 0;
        bool silent = false;
        bool conflict = false;
    };
    std::set<live::UniverseKey> show_;
    std::int64_t silentAfterMs_;
    std::map<live::UniverseKey, Watched> watched_;
};

// The universes xLights sends the show on: those of every active network controller on sACN
// (E1.31, unicast or multicast) or Art-Net.
std::set<live::UniverseKey> showUniverses(const show::XNetworksFile& file);

// "universe 5 (sACN)", "universe 300 (Art-Net 1:2:12)".
std::string universeName(const live::UniverseKey& key);

}  // namespace glintra::watch
