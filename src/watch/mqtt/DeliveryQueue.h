#pragma once

// The webhook's events waiting to be delivered, oldest first. The first is the one being
// delivered; a receiver that is down cannot make the queue grow without end: when it is full,
// the oldest event waiting behind the one in delivery makes room for the new one.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace glintra::watch {

struct Delivery {
    std::uint64_t sequence = 0;  // the event's
    std::string kind;            // "missing", ...: for the notes about it
    std::string body;            // the JSON sent
    bool operator==(const Delivery&) const = default;
};

class DeliveryQueue {
  public:
    static constexpr std::size_t kCapacity = 1000;
    // At least two: the one in delivery and one waiting.
    explicit DeliveryQueue(std::size_t capacity = kCapacity);

    // Queues a delivery; the one dropped to make room, if any.
    std::optional<Delivery> push(Delivery delivery);
    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }
    const Delivery& front() const { return waiting_.front(); }
    void pop() { waiting_.pop_front(); }

  private:
    std::size_t capacity_;
    std::deque<Delivery> waiting_;
};

}  // namespace glintra::watch
