#pragma once

#include <string>

#include "model/GlintraCtrl.h"

namespace glintra::fleet {

// A record's text (one 16-bit unit per character; units that arrived as bytes hold the byte's
// value) as UTF-8. A lone surrogate unit becomes U+FFFD, so the result is always valid UTF-8.
std::string utf8Of(const Text& text);

}  // namespace glintra::fleet
