#pragma once

// The models each controller output drives, from their ControllerConnection: per controller and
// port, the models in the order of their first channels (smart remotes A, B... one after
// another), with their node counts. The base of a port sheet and of each output's settings.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/show/StartChannels.h"
#include "rules/show/XLightsModels.h"

namespace glintra::show {

struct PortModel {
    std::string model;
    int64_t smartRemote = 0;
    int64_t firstChannel = 0;
    int64_t nodes = 0;
    int64_t channels = 0;
};

struct ControllerPort {
    std::string controller;
    int64_t port = 0;
    std::string protocol;  // the first model's
    std::vector<PortModel> models;
    int64_t nodes = 0;  // all models' together
};

struct PortPlan {
    std::vector<ControllerPort> ports;  // by controller name, then port
    // Models on a port that cannot be placed on it (start channel or size unknown), with why.
    std::vector<std::string> unplaced;
};

// `channels` is resolveStartChannels' result for `models`. A model's controller is its
// Controller attribute, or else the one its "!Controller:ch" start channel names. Models on no
// port and DMX fixtures are left out.
PortPlan portPlan(std::span<const XModel> models, std::span<const ModelChannels> channels);

}  // namespace glintra::show
