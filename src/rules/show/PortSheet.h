#pragma once

// A port sheet: for one controller found, the outputs the show puts models on, each with its
// models, pixels, start and per-port settings as the show has them, beside what the controller
// is set to now on that output, and every difference between the two in words. The show's
// channels are numbered over all its controllers in the networks file's order; a sheet speaks
// in the controller's own universes and channels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/show/StartChannels.h"
#include "rules/show/XLightsModels.h"
#include "rules/show/XLightsModelsPorts.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::show {

// The networks file's controllers as channel numbering sees them: every controller in the
// file's order, an E1.31 or Art-Net universe carrying at most 512 channels.
std::vector<ShowController> showControllersOf(const XNetworksFile& file);

// One xLights controller's part of the show's channel space: its first channel (1-based, over
// the whole show) and its universes in order.
struct ShowSpan {
    std::string name;
    int64_t firstChannel = 1;
    std::vector<ShowUniverse> universes;
};

// The spans of the controllers of `file` whose names are in `names`, in the file's order.
std::vector<ShowSpan> spansOf(const XNetworksFile& file, std::span<const std::string> names);

struct UniverseChannel {
    int64_t universe = 0;
    int64_t channel = 0;
    bool operator==(const UniverseChannel&) const = default;
};

// "5/151": a universe and channel as sheets and messages write them.
std::string universeChannelText(const UniverseChannel& where);

// The show's model of that name; none when the models file has no such model.
const XModel* modelNamed(std::span<const XModel> models, const std::string& name);

// Where show channel `channel` lies in one of `spans`; nothing when none of them holds it.
std::optional<UniverseChannel> locate(std::span<const ShowSpan> spans, int64_t channel);

// "G-R-B" for "GRB": the colour order as the controller's lists write it.
std::string dashedColourOrder(std::string_view order);

struct SheetModel {
    std::string name;
    int64_t pixels = 0;
    int64_t startChannel = 0;  // the show's absolute channel of its first pixel
};

struct SheetOutput {
    int output = 0;  // from 1
    std::vector<SheetModel> models;
    // The pixels from the first model's first to the last one's last (times the port's group
    // count), plus the nulls before the first.
    int64_t showPixels = 0;
    // Where the first model's first pixel lies in this controller's universes; empty when it lies
    // outside them.
    std::optional<UniverseChannel> start;
    std::optional<std::string> colourOrder;  // "G-R-B"; empty when the show leaves it alone
    std::optional<bool> reverse;
    int64_t nullPixels = 0;
    // The physical pixels of the controller's output now, its null pixels included; empty when
    // it has no such output.
    std::optional<int64_t> controllerPixels;
    std::optional<UniverseChannel> controllerStart;
    std::vector<std::string> mismatches;
};

struct PortSheet {
    std::string xlightsName;
    std::vector<SheetOutput> outputs;  // by output
    bool matches() const;
};

// The sheet of `record` as the xLights controllers in `spans`: `ports` are the show's ports of
// those controllers (a port listed by several of them is one output, its models by first
// channel), `models` the show's models, for their per-port settings.
PortSheet portSheet(std::string xlightsName, std::span<const ShowSpan> spans,
                    std::span<const ControllerPort> ports, std::span<const XModel> models,
                    const TGlintraCtrl& record);

}  // namespace glintra::show
