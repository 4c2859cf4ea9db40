#pragma once

// The models each controller output drives, from their ControllerConnection: per controller and
// port, the models in the order of their first channels (smart remotes A, B... one after
// another), with their node counts. The base of a port sheet and of each output's settings.
//
// A model wired as several physical strings on a pixel output (its strings, or groups of "ts"
// strings when the connection sets one) spreads over consecutive outputs as xLights lays it out:
// string 1 on the model's port, string n on port + n - 1, or along the smart remotes when it is on
// one. Each port then lists only the string that lands on it, with that string's nodes, channels
// and first channel. A model wired as one physical string, or on a serial output (DMX, LOR...),
// stays whole on its port.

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
    // Which physical string of the model this is (1-based) when the model spans several
    // outputs; 0 when the whole model is on this port.
    int64_t string = 0;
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

// The channels the models of one output span in the show: from the first channel of the first
// to the last channel of the last (a gap between two models is driven too, an overlap counted
// once), and the pixels that makes at the first model's channels per node.
struct PortSpan {
    int64_t firstChannel = 0;
    int64_t channels = 0;
    int64_t channelsPerNode = 3;
    int64_t nodes = 0;
};
PortSpan portSpan(std::span<const PortModel> models);

// `channels` is resolveStartChannels' result for `models`. A model's controller is its
// Controller attribute, or else the one its "!Controller:ch" start channel names. Models on no
// port and DMX fixtures are left out.
PortPlan portPlan(std::span<const XModel> models, std::span<const ModelChannels> channels);

}  // namespace glintra::show
