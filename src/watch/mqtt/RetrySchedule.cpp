#include "watch/mqtt/RetrySchedule.h"

#include <algorithm>

namespace glintra::watch {

namespace {

constexpr std::int64_t kFirstWaitMs = 1000;

}  // namespace

std::int64_t backoffMs(int failures, std::int64_t ceilingMs) {
    std::int64_t wait = kFirstWaitMs;
    // Doubling stops at the ceiling, long before the number could overflow.
    for (int i = 1; i < failures && wait < ceilingMs; ++i) wait *= 2;
    return std::min(wait, ceilingMs);
}

std::optional<std::int64_t> retryDelayMs(int failures, std::int64_t sinceFirstTryMs,
                                         std::int64_t budgetMs) {
    const std::int64_t wait = backoffMs(failures, budgetMs);
    if (sinceFirstTryMs + wait > budgetMs) return std::nullopt;
    return wait;
}

}  // namespace glintra::watch
