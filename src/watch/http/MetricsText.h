#pragma once

// The watch in Prometheus' text format, for GET /metrics: per controller whether it answers,
// its temperature and supply voltages and its health, and the events and polls counted since
// the service started.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/watch/FleetWatch.h"
#include "rules/watch/WatchEvents.h"

namespace glintra::watch {

inline constexpr std::size_t kEventKinds =
    static_cast<std::size_t>(EventKind::UniverseConflict) + 1;

struct WatchCounts {
    std::array<std::uint64_t, kEventKinds> events{};  // by EventKind
    std::uint64_t polls = 0;
    int intervalSeconds = 0;

    void count(EventKind kind) { ++events[static_cast<std::size_t>(kind)]; }
};

std::string metricsText(const std::vector<ControllerStatus>& controllers,
                        const WatchCounts& counts);

// A label value with backslashes, quotes and line ends escaped as the format asks.
std::string labelValue(const std::string& text);

}  // namespace glintra::watch
