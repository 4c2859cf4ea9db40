#pragma once

// The watch's view of the fleet from one poll to the next, by MAC address: which controllers
// answer, which went missing, their health by the fleet's limits, and what changed. Each poll's
// replies go in, the events they make come out, in words.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/fleet/HealthRules.h"
#include "rules/watch/WatchEvents.h"

namespace glintra::watch {

// A controller is missing once it has left this many polls in a row unanswered.
inline constexpr int kPollsBeforeMissing = 2;

struct ControllerStatus {
    TGlintraCtrl record;  // its last reply
    std::string mac;      // "02:47:4c:00:00:11"
    bool missing = false;
    int unanswered = 0;  // polls in a row without its reply
    std::int64_t lastSeenMs = 0;
    std::vector<fleet::HealthFinding> health;  // only the findings that are not OK
};

class FleetWatch {
  public:
    explicit FleetWatch(fleet::HealthSettings settings = {}) : settings_(std::move(settings)) {}

    // One poll's replies: every controller that answered (a MAC twice counts once, its last
    // reply). Events come out in the order found, back, address, settings, health, then
    // missing, each group in address order.
    std::vector<WatchEvent> afterPoll(std::span<const TGlintraCtrl> replies, std::int64_t nowMs);

    // A diagnostic message a controller announced; errors and warnings make an event, other
    // messages none.
    std::vector<WatchEvent> diagnostic(const MacAddress& mac, const Ipv4& sender,
                                       const Text& nickname, std::uint8_t severity,
                                       const Text& message, std::int64_t nowMs);

    // Forgets the controllers missing for at least `missingForMs`; returns their MACs.
    std::vector<std::string> forget(std::int64_t nowMs, std::int64_t missingForMs);

    // Every controller seen, in the order of their addresses.
    std::vector<ControllerStatus> controllers() const;
    const ControllerStatus* find(const MacAddress& mac) const;

  private:
    fleet::HealthSettings settings_;
    std::map<MacAddress, ControllerStatus> known_;
};

// The settings fields whose values differ between two replies of one controller, each as
// "name: old -> new"; read-only readings (temperature, voltages) are not settings.
std::vector<std::string> changedSettings(const TGlintraCtrl& before, const TGlintraCtrl& after);

}  // namespace glintra::watch
