#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "sim/FleetJson.h"

using glintra::fuzz::require;
namespace sim = glintra::sim;

// Fleet and state files: anything read is written back as a fleet that reads again to the
// same controllers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const sim::FleetLoad load = sim::fleetFromJson(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!load.error.empty()) return 0;
    const QByteArray written = sim::fleetToJson(load.controllers);
    const sim::FleetLoad again = sim::fleetFromJson(written);
    require(again.error.empty());
    require(again.controllers.size() == load.controllers.size());
    require(sim::fleetToJson(again.controllers) == written);
    return 0;
}
