#pragma once

#include <cstdlib>

namespace glintra::fuzz {

// A broken promise of a decoder counts as a crash, so libFuzzer keeps the input.
inline void require(bool promiseKept) {
    if (!promiseKept) std::abort();
}

}  // namespace glintra::fuzz
