#pragma once

#include "protocol/E131.h"
#include "rules/live/LightTargets.h"
#include "rules/live/LivePatterns.h"
#include "rules/live/SourceTable.h"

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
    // Controllers named one by one must all be lit; of every controller found, those that can
    // be are (live::chooseLit).
    Chosen chosen = Chosen::Named;
};

// The streams to send and how each frame's levels are made.
struct LightPlan {
    std::vector<LiveStream> streams;
    LiveSender::FrameMaker maker;
    // Things the user should know that do not stop the run.
    std::vector<QString> warnings;
    // The controllers lit (indices into those given), and each one left out with the reason.
    std::vector<std::size_t> lit;
    std::vector<QString> leftOut;
    std::map<uint8_t, int> universesPerProtocol;
    int sacnUniverses = 0;
};

// Every universe the outputs of the controllers that can be lit take, with the controllers to
// send each to. `problem` says why nothing can be sent: a controller named that cannot be lit
// (in its bootloader, listening to neither sACN nor Art-Net without a protocol chosen, without
// the output asked for, with universes outside the protocol's range), or none with pixels.
// When `problem` is set nothing may be sent (the plan has no streams), though the plan may
// still name the controllers left out. Texts name the option or the control as `wording` says.
LightPlan planLight(const std::vector<TGlintraCtrl>& targets, const LightRequest& request,
                    Wording wording, QString& problem);

// The universes the controllers listen to, each by the protocol it is set to (BNM ones
// listen to none): the monitor's patch.
std::set<live::UniverseKey> patchUniverses(const std::vector<TGlintraCtrl>& controllers);

}  // namespace glintra::live
