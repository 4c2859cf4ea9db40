#pragma once

// Where each xLights model's first channel lies in the show's channel space. xLights numbers the
// channels of all controllers one after another, in the networks file's order, from 1; a model's
// StartChannel text names a place in that space in one of these forms:
//   "1234"               an absolute channel
//   "!Controller:12"     channel 12 of the named controller
//   ">Model:1"           channel 1 after the named model's last channel ("<Model:1", older text,
//                        means the same)
//   "@Model:4"           channel 4 of the named model (1 = its first channel)
//   "#5:1"               channel 1 of universe 5 (the first controller with that universe)
//   "#10.0.0.5:5:1"      channel 1 of universe 5 of the controller at that address
// A model with no StartChannel text that is chained (ModelChain ">Model") starts right after
// that model, as xLights lays out a chained port. A model with individual start channels
// (Advanced="1") places each string by its own text in the same forms. References are followed
// model to model; a cycle or a name nobody has is an error for every model that depends on it,
// never a loop.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/show/ModelNodes.h"
#include "rules/show/XLightsModels.h"

namespace glintra::show {

// A controller of the show as far as channel numbering needs it: its universes in the networks
// file's order with the channels each carries.
struct ShowUniverse {
    int64_t number = 0;
    int64_t channels = 0;
};

struct ShowController {
    std::string name;
    std::string ip;
    std::vector<ShowUniverse> universes;
};

// A StartChannel text taken apart.
struct StartChannelRef {
    enum class Form {
        Absolute,         // channel
        Controller,       // name, channel
        AfterModel,       // name, channel (1 = the first channel after the model)
        AtModel,          // name, channel (1 = the model's first channel)
        Universe,         // universe, channel
        AddressUniverse,  // ip, universe, channel
        Invalid,          // error says why
    };
    Form form = Form::Invalid;
    std::string name;  // the controller or model, or the address
    int64_t universe = 0;
    int64_t channel = 0;
    std::string error;
};

StartChannelRef parseStartChannel(std::string_view text);

struct ModelChannels {
    std::string model;
    ModelNodeCount nodes;
    int64_t firstChannel = 0;  // 1-based; 0 when it could not be resolved
    // With individual start channels: each string's first channel, string 1 first, one per
    // string of stringCount(). Empty when the strings follow one another from firstChannel.
    std::vector<int64_t> stringStarts;
    std::string error;  // why not, naming the model
    bool resolved() const { return error.empty(); }
};

// Each model's nodes and first channel, in the order of `models`.
std::vector<ModelChannels> resolveStartChannels(std::span<const XModel> models,
                                                std::span<const ShowController> controllers);

}  // namespace glintra::show
