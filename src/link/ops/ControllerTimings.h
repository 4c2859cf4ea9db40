#pragma once

namespace glintra::ops {

// How long a controller takes to restart into its bootloader after the request: nothing is
// asked of it before this has passed.
inline constexpr int kBootloaderStartMs = 1000;

// A controller applies its settings before it answers the next poll; a short pause leaves it
// the moment a real one may need before it is polled or searched for again.
inline constexpr int kSettleMs = 200;

// How long a controller has to answer the poll that follows its restart into the bootloader.
inline constexpr int kBootloaderAnswerMs = 1000;

}  // namespace glintra::ops
