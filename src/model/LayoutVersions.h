#pragma once

#include <cstdint>

namespace glintra {

// Protocol versions from which the current layouts carry their optional fields. Messages
// in both directions grow at the same versions, so every encoder and decoder asks these.

// The first version of the current generation: its layouts are counted and self-describing.
inline constexpr uint8_t kFirstCurrentVersion = 5;
// From 6: the poll reply carries the controller's own version byte and a firmware-text
// length; gamma and test colours gain white.
inline constexpr uint8_t kVersionWithWhite = 6;
// From 7: the poll reply says which lighting protocols may feed the DMX512 outputs.
inline constexpr uint8_t kVersionWithDmxCapability = 7;
// From 8: test messages name an output and a single pixel; identify is understood.
inline constexpr uint8_t kVersionWithTestTarget = 8;

}  // namespace glintra
