#pragma once

// When the watch's outlets try again: a broker connection that failed, a webhook delivery that
// was refused. Pure, so the schedule is tested without waiting for it.

#include <cstdint>
#include <optional>

namespace glintra::watch {

// The wait after `failures` failures in a row (1 or more): one second, doubling each time, never
// more than `ceilingMs`.
std::int64_t backoffMs(int failures, std::int64_t ceilingMs);

// A webhook delivery is tried again with the same doubling waits, as long as the next try starts
// within `budgetMs` of the first; nothing when it would not (the delivery is given up).
inline constexpr std::int64_t kDeliveryBudgetMs = 60'000;
std::optional<std::int64_t> retryDelayMs(int failures, std::int64_t sinceFirstTryMs,
                                         std::int64_t budgetMs = kDeliveryBudgetMs);

}  // namespace glintra::watch
