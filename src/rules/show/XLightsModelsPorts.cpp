#include "rules/show/XLightsModelsPorts.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

namespace glintra::show {

namespace {

// Smart remotes sit in groups of four outputs: a remote drives the same four ports as the
// remotes before and after it in its cascade.
constexpr int64_t kPortsPerRemoteGroup = 4;

std::string controllerOf(const XModel& model) {
    if (!model.controller.empty()) return model.controller;
    const StartChannelRef ref = parseStartChannel(model.startChannel);
    return ref.form == StartChannelRef::Form::Controller ? ref.name : std::string();
}

struct PortAndRemote {
    int64_t port = 0;
    int64_t smartRemote = 0;
};

// Where the model's physical string `string` (0-based) lands. Without a smart remote each
// string takes the next port. On a remote, a cascade along the port fills the remotes of one
// port before the next port; otherwise the strings walk the ports of the remote's group of
// four and, at its end, move on to the next remote of the cascade (back to the group's first
// port) until the cascade is used up, then to the next group on the first remote.
PortAndRemote stringPlace(const XControllerConnection& c, int64_t string) {
    if (string == 0) return {c.port, c.smartRemote};
    if (c.smartRemote == 0) return {c.port + string, 0};
    const int64_t cascade = std::max<int64_t>(c.smartRemoteMaxCascade, 1);
    if (c.smartRemoteCascadeOnPort) {
        return {c.port + string / cascade, c.smartRemote + string % cascade};
    }
    PortAndRemote at{c.port, c.smartRemote};
    for (int64_t step = 0; step < string; ++step) {
        const int64_t next = at.port + 1;
        const bool leavesGroup =
            (next - 1) / kPortsPerRemoteGroup != (at.port - 1) / kPortsPerRemoteGroup;
        if (!leavesGroup) {
            at.port = next;
        } else if (at.smartRemote + 1 - c.smartRemote >= cascade) {
            at = {next, c.smartRemote};
        } else {
            ++at.smartRemote;
            at.port = ((at.port - 1) / kPortsPerRemoteGroup) * kPortsPerRemoteGroup + 1;
        }
    }
    return at;
}

// Serial outputs (DMX, LOR, Renard, Pixelnet...) carry a model's channels as one block; only
// pixel outputs take one string each.
bool serialProtocol(std::string protocol) {
    std::transform(protocol.begin(), protocol.end(), protocol.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* serial : {"dmx", "dmx512", "dmx-open", "opendmx", "dmx-pro", "lor", "renard",
                               "genericserial", "pixelnet", "pixelnet-lynx", "pixelnet-open"}) {
        if (protocol == serial) return true;
    }
    return false;
}

// The physical strings xLights wires the model as: on a pixel output its strings, or with "ts"
// that many of them joined into each physical string (at least one); elsewhere one.
int64_t physicalStrings(const XModel& model) {
    const std::string& protocol = model.connection->protocol;
    if (protocol.empty() || serialProtocol(protocol)) return 1;
    const int64_t strings = stringCount(model);
    const int64_t joined = model.connection->stringsPerOutput.value_or(0);
    if (joined <= 1) return strings;
    return std::max<int64_t>(strings / joined, 1);
}

// A share of `total` for part `index` of `parts`, the last part taking what does not divide.
int64_t share(int64_t total, int64_t parts, int64_t index) {
    const int64_t each = total / parts;
    return index + 1 < parts ? each : total - each * (parts - 1);
}

}  // namespace

PortSpan portSpan(std::span<const PortModel> models) {
    PortSpan span;
    if (models.empty()) return span;
    int64_t first = models.front().firstChannel;
    int64_t last = first - 1;
    for (const PortModel& m : models) {
        first = std::min(first, m.firstChannel);
        last = std::max(last, m.firstChannel + m.channels - 1);
    }
    const PortModel& lead = models.front();
    span.firstChannel = first;
    span.channels = std::max<int64_t>(last - first + 1, 0);
    span.channelsPerNode = lead.nodes > 0 ? std::max<int64_t>(lead.channels / lead.nodes, 1) : 3;
    span.nodes = (span.channels + span.channelsPerNode - 1) / span.channelsPerNode;
    return span;
}

PortPlan portPlan(std::span<const XModel> models, std::span<const ModelChannels> channels) {
    PortPlan plan;
    std::map<std::pair<std::string, int64_t>, ControllerPort> ports;
    const auto place = [&](const std::string& controller, const XModel& model, PortAndRemote at,
                           PortModel part) {
        ControllerPort& port = ports[{controller, at.port}];
        if (port.models.empty()) {
            port.controller = controller;
            port.port = at.port;
            port.protocol = model.connection->protocol;
        }
        port.nodes += part.nodes;
        port.models.push_back(std::move(part));
    };
    const std::size_t count = std::min(models.size(), channels.size());
    for (std::size_t i = 0; i < count; ++i) {
        const XModel& model = models[i];
        if (!model.connection || model.connection->port <= 0) continue;
        const XControllerConnection& connection = *model.connection;
        const ModelChannels& placed = channels[i];
        if (placed.nodes.kind == ModelNodeCount::Kind::Dmx) continue;
        const std::string controller = controllerOf(model);
        const std::string where = "port " + std::to_string(connection.port) +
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
        const int64_t physical = physicalStrings(model);
        if (physical > kMostStrings) {
            plan.unplaced.push_back("model \"" + model.name + "\" on " + where +
                                    ": it is wired as " + std::to_string(physical) +
                                    " strings, more than the " + std::to_string(kMostStrings) +
                                    " a show can lay out");
            continue;
        }
        if (physical == 1) {
            place(controller, model, {connection.port, connection.smartRemote},
                  {model.name, connection.smartRemote, placed.firstChannel, placed.nodes.nodes,
                   placed.nodes.channels, 0});
            continue;
        }
        // The strings of one physical string follow one another; its first channel is that of
        // its first string, from the individual start channels when the model has them.
        const int64_t joined = stringCount(model) / physical;
        int64_t next = placed.firstChannel;
        for (int64_t s = 0; s < physical; ++s) {
            const std::size_t first = static_cast<std::size_t>(s * joined);
            if (first < placed.stringStarts.size()) next = placed.stringStarts[first];
            const PortAndRemote at = stringPlace(connection, s);
            const int64_t nodes = share(placed.nodes.nodes, physical, s);
            const int64_t partChannels = share(placed.nodes.channels, physical, s);
            place(controller, model, at,
                  {model.name, at.smartRemote, next, nodes, partChannels, s + 1});
            next += partChannels;
        }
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
