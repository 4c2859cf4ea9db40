#pragma once

#include <span>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::fleet {

// The controllers by address, then by MAC for one address answered twice: the order discover,
// the patch and the xLights export list them in, so two runs over one fleet print the same.
std::vector<TGlintraCtrl> inAddressOrder(std::span<const TGlintraCtrl> found);

}  // namespace glintra::fleet
