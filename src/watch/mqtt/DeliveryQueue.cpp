#include "watch/mqtt/DeliveryQueue.h"

#include <algorithm>

namespace glintra::watch {

DeliveryQueue::DeliveryQueue(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 2)) {}

std::optional<Delivery> DeliveryQueue::push(Delivery delivery) {
    std::optional<Delivery> dropped;
    if (waiting_.size() >= capacity_) {
        // The first is in delivery: the oldest behind it goes.
        const auto oldestWaiting = waiting_.begin() + 1;
        dropped = std::move(*oldestWaiting);
        waiting_.erase(oldestWaiting);
    }
    waiting_.push_back(std::move(delivery));
    return dropped;
}

}  // namespace glintra::watch
