/*
 * Plans the import of a show's controllers. planShowImport hands planImport a planner that, for
 * each controller, gathers the show's ports belonging to the xLights controllers it stands for.
 * When there are none it falls back to planController; otherwise it calls planFromShow.
 * planFromShow refuses first on importRefusal, then on configureFromShow. Only when neither
 * refuses does it set the protocol, describe the layout and pass the configured record to
 * settlePlan.
 */
#include "rules/show/ShowImport.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "rules/show/PortSheet.h"
#include "rules/show/ShowOutputs.h"

namespace glintra::show {

namespace {

// Joins output numbers with commas, so {1, 3, 4} gives "1, 3, 4"; an empty list gives an empty
// string.
std::string outputList(const std::vector<int>& outputs) {
    std::string text;
    for (const int output : outputs) {
        if (!text.empty()) text += ", ";
        text += std::to_string(output);
    }
    return text;
}

}  // namespace

ImportEntry planFromShow(const XController& wanted, const TGlintraCtrl& target,
                         std::span<const ShowSpan> spans, std::span<const ControllerPort> ports,
                         std::span<const XModel> models) {
    ImportEntry entry;
    entry.name = wanted.name;
    entry.ip = wanted.ip;
    // The networks-file check runs before the show is consulted, so a refused controller is never
    // configured from its models.
    if (std::string why = importRefusal(wanted, target); !why.empty()) {
        entry.state = ImportEntry::State::Refused;
        entry.reason = std::move(why);
        return entry;
    }
    ShowConfiguration configured = configureFromShow(target, spans, ports, models);
    if (!configured.refusal.empty()) {
        entry.state = ImportEntry::State::Refused;
        entry.reason = std::move(configured.refusal);
        return entry;
    }
    // Any protocol other than kArtNet is written as sACN.
    configured.record.Protocol = wanted.protocol == kArtNet ? kProtocolArtNet : kProtocolSacn;
    const std::size_t count = configured.outputs.size();
    // The wording follows the count: one output gives "on output 1", two give "on outputs 1, 2".
    entry.layout = std::string("per output, from the show's models on output") +
                   (count == 1 ? " " : "s ") + outputList(configured.outputs);
    entry.notes = std::move(configured.notes);
    settlePlan(entry, target, configured.record);
    return entry;
}

ImportPlan planShowImport(const XNetworksFile& file, std::span<const TGlintraCtrl> found,
                          const ResolvedNames& names, std::span<const XModel> models,
                          std::span<const ControllerPort> ports) {
    const auto planner = [&](const XController& wanted, std::span<const std::string> members,
                             const TGlintraCtrl& target) {
        std::vector<ControllerPort> own;
        std::copy_if(
            ports.begin(), ports.end(), std::back_inserter(own), [&](const ControllerPort& p) {
                return std::find(members.begin(), members.end(), p.controller) != members.end();
            });
        // No show port belongs to any of the members, so the networks file alone plans this
        // controller.
        if (own.empty()) return planController(wanted, target);
        // Only when ports are found are the members' spans gathered and the configured plan made
        // from them.
        const std::vector<ShowSpan> spans = spansOf(file, members);
        return planFromShow(wanted, target, spans, own, models);
    };
    return planImport(file, found, names, planner);
}

}  // namespace glintra::show
