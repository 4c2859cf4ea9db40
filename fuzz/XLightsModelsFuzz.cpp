#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "link/show/XLightsModelsFile.h"
#include "rules/show/StartChannels.h"
#include "rules/show/XLightsModelsPorts.h"

using glintra::fuzz::require;
namespace show = glintra::show;

// xLights models files: refused with a reason, or read into models whose nodes are counted,
// whose start channels are resolved against two controllers (chains and cycles included) and
// which are laid out on ports, every model ending with a channel or a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const show::ModelsReadResult read = show::parseModels(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!read.file) {
        require(!read.error.isEmpty());
        return 0;
    }
    require(read.error.isEmpty());
    const std::vector<show::ShowController> controllers = {
        {"Stage", "10.0.0.5", {{1, 510}, {2, 510}}},
        {"Porch", "10.0.0.6", {{7, 512}}},
    };
    const auto channels = show::resolveStartChannels(read.file->models, controllers);
    require(channels.size() == read.file->models.size());
    for (const show::ModelChannels& m : channels) {
        require(m.resolved() ? m.firstChannel >= 1 : m.firstChannel == 0);
        require(m.nodes.nodes >= 0 && m.nodes.channels >= 0);
        require(m.nodes.kind != show::ModelNodeCount::Kind::NotCovered || !m.nodes.reason.empty());
    }
    const show::PortPlan plan = show::portPlan(read.file->models, channels);
    for (const show::ControllerPort& port : plan.ports) {
        require(port.port >= 1 && !port.models.empty());
        for (std::size_t i = 1; i < port.models.size(); ++i) {
            const auto& a = port.models[i - 1];
            const auto& b = port.models[i];
            require(a.smartRemote < b.smartRemote ||
                    (a.smartRemote == b.smartRemote && a.firstChannel <= b.firstChannel));
        }
    }
    return 0;
}
