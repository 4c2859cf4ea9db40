#pragma once

#include <chrono>

namespace glintra {

// Paces what one socket sends: at most kBurst datagrams leave back to back, then a gap of
// kGap lets a switch's buffers and a controller's small receive queue drain before the next
// burst. A search with many extra poll addresses and many controllers checked at once would
// otherwise go out as one long burst, and a site network drops the end of it.
class BurstPacer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kBurst = 64;
    static constexpr std::chrono::microseconds kGap{1000};

    // Called before each datagram with the time now: how long to wait before sending it.
    std::chrono::microseconds waitBefore(Clock::time_point now) {
        using std::chrono::duration_cast;
        using std::chrono::microseconds;
        // A pause of kGap since the last datagram ends a burst.
        if (inBurst_ > 0 && now - last_ >= kGap) inBurst_ = 0;
        microseconds wait{0};
        if (inBurst_ == kBurst) {
            wait = kGap - duration_cast<microseconds>(now - last_);
            inBurst_ = 0;
        }
        last_ = now + wait;
        ++inBurst_;
        return wait;
    }

  private:
    int inBurst_ = 0;
    Clock::time_point last_{};
};

}  // namespace glintra
