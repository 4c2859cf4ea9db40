#pragma once

#include <chrono>

namespace glintra {

// A moment a given number of milliseconds from now on the steady clock, and how much of the
// wait is left, rounded up so that a wait of the remainder never ends before the moment.
class SteadyDeadline {
  public:
    using Clock = std::chrono::steady_clock;

    explicit SteadyDeadline(int milliseconds)
        : end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}

    int remainingMs() const {
        const auto left = end_ - Clock::now();
        if (left <= Clock::duration::zero()) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

  private:
    Clock::time_point end_;
};

}  // namespace glintra
