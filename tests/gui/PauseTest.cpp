// The pauses that give a controller time to get ready last at least as long as asked, while
// the event loop keeps running.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>

#include "app/Pause.h"
#include "link/FullPause.h"

namespace glintra {
namespace {

using Clock = std::chrono::steady_clock;

TEST(PauseTest, PausesLastAtLeastTheirLengthAndKeepTheEventLoopRunning) {
    for (const int ms : {0, 1, 7, 50, 200, 333}) {
        SCOPED_TRACE(ms);
        for (const bool withoutUserInput : {false, true}) {
            int ticks = 0;
            QTimer ticker;
            ticker.setInterval(5);
            QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
            ticker.start();
            const auto start = Clock::now();
            if (withoutUserInput) {
                pauseWithoutFreezing(ms);
            } else {
                pauseAtLeast(ms);
            }
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(ms));
            if (ms >= 50) {
                EXPECT_GT(ticks, 0);
            }
        }
    }
}

}  // namespace
}  // namespace glintra
