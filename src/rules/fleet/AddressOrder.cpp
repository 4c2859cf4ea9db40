/*
 * Sorts a copy of the discovered controllers by numeric address, then by MAC.
 */
#include "rules/fleet/AddressOrder.h"

#include <algorithm>
#include <utility>

#include "model/NetworkAddress.h"

namespace glintra::fleet {

std::vector<TGlintraCtrl> inAddressOrder(std::span<const TGlintraCtrl> found) {
    std::vector<TGlintraCtrl> sorted(found.begin(), found.end());
    // The sort is stable, so records equal in both address and MAC keep the order they arrived in.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TGlintraCtrl& a, const TGlintraCtrl& b) {
                         return std::pair(toUint32(a.CurrentIP), a.MAC) <
                                std::pair(toUint32(b.CurrentIP), b.MAC);
                     });
    return sorted;
}

}  // namespace glintra::fleet
