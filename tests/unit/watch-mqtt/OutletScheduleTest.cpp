/*
 * Checks the outlets' timing rules as plain functions: backoffMs for broker reconnects,
 * retryDelayMs for webhook retries, and DeliveryQueue's drop rule when it is full. No clock or
 * network is involved, because every time value is passed in.
 */
#include <gtest/gtest.h>

#include "watch/mqtt/DeliveryQueue.h"
#include "watch/mqtt/RetrySchedule.h"

namespace glintra::watch {
namespace {

TEST(OutletSchedule, BrokerConnectionsWaitDoublingUpToTheCeiling) {
    const struct {
        int failures;
        std::int64_t waitMs;
    } cases[] = {{1, 1000},  {2, 2000},  {3, 4000},    {6, 32000},
                 {7, 60000}, {8, 60000}, {1000, 60000}};
    for (const auto& c : cases) {
        EXPECT_EQ(backoffMs(c.failures, 60000), c.waitMs) << c.failures << " failures";
    }
}

// Tries at 0, 1, 3, 7, 15 and 31 s; the next would start at 63 s, past the minute.
TEST(OutletSchedule, AWebhookDeliveryIsTriedAgainForAtMostAMinute) {
    // A retry is offered only if it would start within 60000 ms of the first try: 59000 + 1000 =
    // 60000 passes, but 59001 + 1000 and 58500 + 2000 do not.
    const struct {
        int failures;
        std::int64_t sinceFirstTryMs;
        std::optional<std::int64_t> waitMs;
    } cases[] = {
        {1, 0, 1000},
        {2, 1000, 2000},
        {5, 15000, 16000},
        {6, 31000, std::nullopt},
        // Receivers that take long to refuse use up the minute sooner.
        {2, 58500, std::nullopt},
        {1, 59000, 1000},
        {1, 59001, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(retryDelayMs(c.failures, c.sinceFirstTryMs), c.waitMs)
            << c.failures << " failures, " << c.sinceFirstTryMs << " ms since the first try";
    }
}

Delivery event(std::uint64_t sequence) {
    return {sequence, "found", "{\"sequence\":" + std::to_string(sequence) + "}"};
}

TEST(OutletSchedule, AFullQueueDropsTheOldestWaitingNotTheOneInDelivery) {
    DeliveryQueue queue(3);
    EXPECT_EQ(queue.push(event(1)), std::nullopt);
    EXPECT_EQ(queue.push(event(2)), std::nullopt);
    EXPECT_EQ(queue.push(event(3)), std::nullopt);
    // The front delivery counts as in flight and is kept, so pushing 4 onto 1, 2, 3 evicts and
    // returns 2, the oldest waiting one.
    EXPECT_EQ(queue.push(event(4)), event(2));
    EXPECT_EQ(queue.push(event(5)), event(3));
    EXPECT_EQ(queue.size(), 3u);

    std::vector<std::uint64_t> order;
    for (; !queue.empty(); queue.pop()) order.push_back(queue.front().sequence);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{1, 4, 5}));
}

}  // namespace
}  // namespace glintra::watch
