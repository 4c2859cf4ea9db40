#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "sim/FleetJson.h"
#include "sim/MessageAppliers.h"

using glintra::fuzz::require;
namespace sim = glintra::sim;

namespace {

using Applier = sim::Applied (*)(sim::SimController&, std::span<const uint8_t>);
constexpr Applier kAppliers[] = {
    sim::applyCurrentConfig, sim::applyLegacyConfig, sim::applyNetworkSettings,
    sim::applyTestSet,       sim::applyIdentify,     sim::applyBootloaderRequest,
};
constexpr std::size_t kApplierCount = sizeof kAppliers / sizeof kAppliers[0];

QByteArray snapshot(const sim::SimController& c) {
    return QJsonDocument(sim::controllerToJson(c)).toJson(QJsonDocument::Compact);
}

}  // namespace

// The first byte picks a message applier, the second a controller of the default fleet (both
// generations, one in its bootloader); the rest is the datagram. Whatever the bytes, a
// message that is refused says why and leaves the controller as it was.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::vector<sim::SimController> fleet = sim::defaultFleet();
    if (size < 2) return 0;
    const Applier apply = kAppliers[data[0] % kApplierCount];
    sim::SimController controller = fleet[data[1] % fleet.size()];
    const QByteArray before = snapshot(controller);

    const sim::Applied applied = apply(controller, std::span<const uint8_t>(data + 2, size - 2));
    if (!applied.ok) {
        require(!applied.why.empty());
        require(snapshot(controller) == before);
    }
    return 0;
}
