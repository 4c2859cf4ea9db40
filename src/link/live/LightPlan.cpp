/*
 * Turns the controllers to light and the user's request into a LightPlan. live::chooseLit picks
 * the controllers to light, the ones left out and their patch rows. The dark frames of those rows
 * set one stream per protocol and universe, each sized to the channels it uses. The plan's maker
 * fills those streams on every frame from the pattern, using rows shared with the maker.
 * patchUniverses gives the universes of all the given controllers' patch rows without any
 * choosing.
 */
#include "link/live/LightPlan.h"

#include <memory>

#include "link/ControllerName.h"
#include "model/ControllerRules.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::live {

namespace {

QString protocolText(uint8_t protocol) {
    return QString::fromStdString(fleet::protocolName(protocol));
}

}  // namespace

LightPlan planLight(const std::vector<TGlintraCtrl>& targets, const LightRequest& request,
                    Wording wording, QString& problem) {
    LightPlan plan;
    live::LightChoice choice =
        live::chooseLit(targets, request.protocol, request.pattern, request.chosen);
    const auto textOf = [&](const live::LeftOut& left) {
        return QString::fromStdString(live::leftOutText(targets[left.controller], left, wording));
    };
    // A refusal of a named controller stops the run with an empty plan: no streams, no lit
    // controllers and no left-out texts.
    if (choice.refusal) {
        problem = textOf(*choice.refusal);
        return {};
    }
    for (const live::LeftOut& left : choice.leftOut) plan.leftOut.push_back(textOf(left));
    if (request.protocol) {
        for (std::size_t i : choice.lit) {
            const TGlintraCtrl& record = targets[i];
            // Warnings are added only when a protocol was forced and a lit controller is set to a
            // different one.
            if (record.Protocol == *request.protocol) continue;
            plan.warnings.push_back(QStringLiteral("%1 is set to %2; sending %3 as asked")
                                        .arg(nameOf(record), protocolText(record.Protocol),
                                             protocolText(*request.protocol)));
        }
    }
    // lit and leftOut are filled before the dark-frame check, so a plan returned with a problem
    // still reports them.
    plan.lit = choice.lit;
    std::vector<fleet::PatchRow> rows = std::move(choice.rows);

    const live::Frames dark = live::darkFrames(rows);
    // No dark frame means no universe has channels to send, and the plan comes back with no
    // streams or maker.
    if (dark.empty()) {
        problem = request.chosen == Chosen::Named
                      ? QStringLiteral("the targets have no output with pixels: nothing to light")
                      : QStringLiteral("no controller found can be lit");
        // The controllers left out still say why.
        return plan;
    }
    const auto listeners = live::listenersOf(rows);
    for (const auto& [key, frame] : dark) {
        LiveStream stream;
        stream.protocol = key.protocol;
        stream.universe = key.universe;
        // Multicast sACN reaches every controller of the universe at once; Art-Net goes to each.
        if (key.protocol == kProtocolArtNet || request.unicast) {
            for (std::size_t controller : listeners.at(key)) {
                stream.unicastTo.emplace_back(
                    QString::fromStdString(addressText(targets[controller].CurrentIP)));
            }
        }
        // The stream holds only the channels the rows use, but never fewer than one: a frame with
        // used = 0 still gets a single level of 0.
        stream.levels.assign(std::max<std::size_t>(frame.used, 1), 0);
        plan.streams.push_back(std::move(stream));
        ++plan.universesPerProtocol[key.protocol];
        if (key.protocol == kProtocolSacn) ++plan.sacnUniverses;
    }
    // The rows are moved into shared, immutable storage, so every copy of maker refers to one
    // vector that outlives this call.
    auto shared = std::make_shared<const std::vector<fleet::PatchRow>>(std::move(rows));
    plan.maker = [shared, settings = request.pattern](std::chrono::nanoseconds sinceStart,
                                                      std::vector<LiveStream>& streams) {
        const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
        const live::Frames frames = live::patternFrames(*shared, settings, ms);
        for (LiveStream& stream : streams) {
            const auto found = frames.find({stream.protocol, stream.universe});
            // A universe missing from this frame's pattern keeps the levels it had before.
            if (found == frames.end()) continue;
            const auto& levels = found->second.levels;
            // Only the first stream.levels.size() levels are copied, so each stream keeps the
            // length set from its dark frame.
            std::copy(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(stream.levels.size()),
                      stream.levels.begin());
        }
    };
    return plan;
}

std::set<live::UniverseKey> patchUniverses(const std::vector<TGlintraCtrl>& controllers) {
    // Unlike planLight, this takes every controller's patch rows, whether or not it could be lit.
    return live::universesOf(fleet::patchRows(controllers));
}

}  // namespace glintra::live
