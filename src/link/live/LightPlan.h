#pragma once

#include "rules/live/LivePatterns.h"
#include "rules/live/SourceTable.h"
#include "protocol/E131.h"

#include <QString>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "link/live/LiveSender.h"
#include "model/GlintraCtrl.h"

namespace glintra::live {

// What the user asked to light, as both front ends take it.
struct LightRequest {
    live::PatternSettings pattern;
    // kProtocolSacn or kProtocolArtNet; unset: each controller gets the protocol it
    // listens to.
    std::optional<uint8_t> protocol;
    bool unicast = false;
    int priority = 100;
    int fps = LiveSender::kDefaultFps;
    int ttl = 1;
};

// The streams to send and how each frame's levels are made.
struct LightPlan {
    std::vector<LiveStream> streams;
    LiveSender::FrameMaker maker;
    // Things the user should know that do not stop the run.
    std::vector<QString> warnings;
    std::map<uint8_t, int> universesPerProtocol;
    int sacnUniverses = 0;
};

// Every universe the targets' outputs take, with the controllers to send each to. `problem`
// says why nothing can be sent: a controller in its bootloader or listening to neither sACN nor
// Art-Net (without --protocol), an output it does not have, universes outside the protocol's
// range, or no outputs at all.
LightPlan planLight(const std::vector<TGlintraCtrl>& targets, const LightRequest& request,
                    QString& problem);

// The universes the controllers listen to, each by the protocol it is set to (BNM ones
// listen to none): the monitor's patch.
std::set<live::UniverseKey> patchUniverses(const std::vector<TGlintraCtrl>& controllers);

}  // namespace glintra::live
