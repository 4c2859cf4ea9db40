#include "rules/show/XLightsModelsPorts.h"

#include <algorithm>
#include <map>
#include <utility>

namespace glintra::show {

namespace {

std::string controllerOf(const XModel& model) {
    if (!model.controller.empty()) return model.controller;
    const StartChannelRef ref = parseStartChannel(model.startChannel);
    return ref.form == StartChannelRef::Form::Controller ? ref.name : std::string();
}

}  // namespace

PortPlan portPlan(std::span<const XModel> models, std::span<const ModelChannels> channels) {
    PortPlan plan;
    std::map<std::pair<std::string, int64_t>, ControllerPort> ports;
    const std::size_t count = std::min(models.size(), channels.size());
    for (std::size_t i = 0; i < count; ++i) {
        const XModel& model = models[i];
        if (!model.connection || model.connection->port <= 0) continue;
        const ModelChannels& placed = channels[i];
        if (placed.nodes.kind == ModelNodeCount::Kind::Dmx) continue;
        const std::string controller = controllerOf(model);
        const std::string where = "port " + std::to_string(model.connection->port) +
                                  (controller.empty() ? "" : " of \"" + controller + "\"");
        if (placed.nodes.kind != ModelNodeCount::Kind::Counted) {
            plan.unplaced.push_back("model \"" + model.name + "\" on " + where + ": " +
                                    placed.nodes.reason);
            continue;
        }
        if (!placed.resolved()) {
            plan.unplaced.push_back(placed.error);
            continue;
        }
        ControllerPort& port = ports[{controller, model.connection->port}];
        if (port.models.empty()) {
            port.controller = controller;
            port.port = model.connection->port;
            port.protocol = model.connection->protocol;
        }
        port.models.push_back({model.name, model.connection->smartRemote, placed.firstChannel,
                               placed.nodes.nodes, placed.nodes.channels});
        port.nodes += placed.nodes.nodes;
    }
    for (auto& [key, port] : ports) {
        std::stable_sort(port.models.begin(), port.models.end(),
                         [](const PortModel& a, const PortModel& b) {
                             return std::pair(a.smartRemote, a.firstChannel) <
                                    std::pair(b.smartRemote, b.firstChannel);
                         });
        plan.ports.push_back(std::move(port));
    }
    return plan;
}

}  // namespace glintra::show
