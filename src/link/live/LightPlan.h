#pragma once

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "link/live/LiveSender.h"
#include "model/GlintraCtrl.h"

namespace glintra {

enum class LightPattern { Outputs, Walk, Solid, Bars };

// "outputs", "walk", "solid", "bars".
std::optional<LightPattern> parsePattern(std::string_view name);
const char* patternName(LightPattern pattern);

// What the user asked to light, as both front ends take it.
struct LightRequest {
    LightPattern pattern = LightPattern::Outputs;
    std::optional<int> output;  // from 1
    std::array<uint8_t, 4> colour{255, 255, 255, 0};
    // Unset: each controller gets the protocol it listens to.
    std::optional<live::Protocol> protocol;
    bool unicast = false;
    int priority = 100;
    int fps = LiveSender::kDefaultFps;
    std::optional<int> seconds;
    int ttl = 1;
};

// The streams to send and how each frame's levels are made.
struct LightPlan {
    std::vector<LiveStream> streams;
    LiveSender::FrameMaker maker;
    // Things the user should know that do not stop the run.
    std::vector<QString> warnings;
    std::map<live::Protocol, int> universesPerProtocol;
    int sacnUniverses = 0;
};

// Every universe the targets' outputs take, with the controllers to send each to. `problem`
// says why nothing can be sent: a controller in its bootloader or listening to neither sACN nor
// Art-Net (without --protocol), an output it does not have, universes outside the protocol's
// range, or no outputs at all.
LightPlan planLight(const std::vector<TGlintraCtrl>& targets, const LightRequest& request,
                    QString& problem);

}  // namespace glintra
