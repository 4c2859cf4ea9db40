#pragma once

// A controller's outputs configured from the show's models: each output the show puts models on
// gets the per-output table entry the models ask for (pixels, where its first pixel lies in the
// controller's universes, colour order, direction, start nulls, grouping, brightness, zig-zag),
// as xLights would upload it to a controller it supports. An output no model uses keeps its
// settings unless they would take channels the show gives another output; it is then set to no
// pixels, and a note says so.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/show/PortSheet.h"
#include "rules/show/XLightsModels.h"
#include "rules/show/XLightsModelsPorts.h"

namespace glintra::show {

// What the show asks of one output; a setting the show leaves alone stays empty.
struct ShowOutput {
    int output = 0;  // from 1
    PortSpan span;
    // Physical pixels: the span's nodes times the port's group count.
    int64_t pixels = 0;
    int64_t nulls = 0;
    std::optional<std::string> colourOrder;  // as xLights writes it: "GRB"
    std::optional<bool> reverse;
    std::optional<int64_t> group;
    std::optional<int64_t> brightness;
    std::optional<int64_t> zigZag;
    std::optional<double> gamma;
    std::vector<std::string> notes;
};

// The outputs of `ports` (a port listed by several xLights controllers is one output), each
// with the settings of its first model as xLights takes them for the port.
std::vector<ShowOutput> showOutputs(std::span<const ControllerPort> ports,
                                    std::span<const XModel> models);

struct ShowConfiguration {
    TGlintraCtrl record;             // with the per-output table; valid when `refusal` is empty
    std::string refusal;             // why the show's outputs cannot be given to the controller
    std::vector<std::string> notes;  // outputs left alone or emptied, settings not taken
    std::vector<int> outputs;        // the outputs configured from the show
};

// `target` configured from the show: `spans` are its xLights controllers' channels in the show,
// `ports` the show's ports of those controllers. Everything but the outputs is left as it is.
ShowConfiguration configureFromShow(const TGlintraCtrl& target, std::span<const ShowSpan> spans,
                                    std::span<const ControllerPort> ports,
                                    std::span<const XModel> models);

}  // namespace glintra::show
