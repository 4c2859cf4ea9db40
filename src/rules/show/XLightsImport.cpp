/*
 * Turns an xLights networks file into one import entry per controller, or per group of controllers
 * at one address, by matching each to the found controller that answers from that address.
 * planImport first gives an entry at once to every controller it cannot address: one that is not a
 * network controller, is inactive, has no address, is sent by multicast, or has a host name that
 * did not resolve. The others are grouped by IPv4 address, and planGroup plans each group after
 * the whole file has been read. planGroup checks the group's protocols and which found controllers
 * answer, joins the members' universes and hands the result to the caller's planner or to
 * planController. planController maps the universes the outputs use onto xLights' universes,
 * builds a candidate record with withUniverses, checks the candidate with fitProblem and, for a
 * simple layout that does not fit, retries from channel 1. settlePlan then turns the record into
 * the field changes the restore operation sends.
 */
#include "rules/show/XLightsImport.h"

#include <algorithm>
#include <map>
#include <set>

#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"
#include "model/config/ConfigFields.h"
#include "rules/config/ConfigDraft.h"
#include "rules/config/OutputLayout.h"
#include "rules/config/StartChannel.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::show {

namespace {

using State = ImportEntry::State;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Each universe that a row with channels covers, from its start to its end universe, ascending and
// once each: rows over 1..2 and 2..3 give {1, 2, 3}.
std::vector<int64_t> universesUsed(std::span<const fleet::PatchRow> rows) {
    std::set<int64_t> used;
    for (const fleet::PatchRow& row : rows) {
        if (row.channels <= 0) continue;
        for (int64_t u = row.startUniverse; u <= row.endUniverse; ++u) used.insert(u);
    }
    return {used.begin(), used.end()};
}

// Art-Net universes also carry artNetText's form in brackets, so that messages show both.
std::string universeText(int64_t universe, bool artNet) {
    std::string text = std::to_string(universe);
    if (artNet) text += " (" + artNetText(universe) + ")";
    return text;
}

// Empty when every output's channels lie in universes xLights gives, below each universe's
// MaxChannels; otherwise the first output that does not fit and why.
std::string fitProblem(const TGlintraCtrl& record, const std::vector<XUniverse>& given,
                       bool artNet) {
    // If the file gives a universe number twice, emplace keeps the first MaxChannels.
    std::map<int64_t, int64_t> capacity;
    for (const XUniverse& u : given) capacity.emplace(u.number, u.maxChannels);
    for (const fleet::PatchRow& row : fleet::patchRowsOf(record, 0)) {
        if (row.channels <= 0) continue;
        for (int64_t u = row.startUniverse; u <= row.endUniverse; ++u) {
            const auto found = capacity.find(u);
            if (found == capacity.end()) {
                return "output " + std::to_string(row.output) + " needs universe " +
                       universeText(u, artNet) + ", which xLights does not give it";
            }
            // Every universe but the row's last is filled to the end, because data runs on into
            // the next; only the last stops at endChannel. A row over 3..4 ending at channel 90 is
            // checked against the full universe size in 3 and against 90 in 4.
            const int64_t highest =
                u == row.endUniverse ? row.endChannel : config::channelsPerUniverse(row.fourColour);
            if (highest > found->second) {
                return "output " + std::to_string(row.output) + " uses channels up to " +
                       std::to_string(highest) + " of universe " + universeText(u, artNet) + " (" +
                       std::to_string(row.pixels) + " pixels of " +
                       std::to_string(config::channelsPerPixel(row.fourColour)) +
                       " channels), but xLights gives that universe " +
                       std::to_string(found->second) + " channels";
            }
        }
    }
    return {};
}

// A record to propose, with the words for its layout that end up in the entry's layout.
struct Candidate {
    TGlintraCtrl record;
    std::string layout;
};

// The target with xLights' universes written in, its start channel `channel` where the simple
// layout has one.
Candidate withUniverses(const TGlintraCtrl& target, const std::map<int64_t, int64_t>& moved,
                        bool consecutive, std::optional<uint16_t> channel) {
    Candidate c{target, {}};
    TGlintraCtrl& rec = c.record;
    const fleet::OutputPlan plan = fleet::outputPlan(target);
    const bool legacy = isLegacy(target);
    const std::vector<fleet::PatchRow> rows = fleet::patchRowsOf(target, 0);
    // Taken from the first patch row; false when the target has no rows.
    const bool fourColour = !rows.empty() && rows.front().fourColour;
    // A universe missing from the map keeps its number.
    const auto movedTo = [&](int64_t u) {
        const auto found = moved.find(u);
        return static_cast<uint16_t>(found == moved.end() ? u : found->second);
    };
    // For a per-output layout only each output's start universe moves; its start channel stays.
    if (!plan.simple) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(plan.outputs); ++i) {
            rec.AdvUniv[i] = movedTo(rec.AdvUniv[i]);
        }
        c.layout = "per output";
        return c;
    }
    const uint16_t oldUniverse = legacy ? target.SacnUniv : target.AdvUniv[0];
    // The override is the retry from channel 1; without it the target's own start channel is kept.
    const uint16_t start = channel.value_or(legacy ? target.SacnChan : target.AdvChan[0]);
    const uint32_t pixels = target.NumNodes[0];
    if (consecutive) {
        const uint16_t universe = movedTo(oldUniverse);
        const uint16_t oldStart = legacy ? target.SacnChan : target.AdvChan[0];
        c.layout = "simple, from universe " + std::to_string(universe) + " channel " +
                   std::to_string(start);
        // Where nothing moves the record stays as reported, so that a controller already as
        // xLights has it is left alone.
        if (universe == oldUniverse && start == oldStart) return c;
        // Otherwise the per-output tables are derived from the simple settings as the
        // configuration dialog derives them on OK.
        config::calculateSimpleOutputs(rec, plan.outputs, {universe, start, pixels, fourColour});
        // For legacy records the simple layout is read from SacnUniv and SacnChan, so those fields
        // are updated to match.
        if (legacy) {
            rec.SacnUniv = universe;
            rec.SacnChan = start;
        }
        return c;
    }
    // Universes apart: the per-output table, each output where the simple layout put it, moved.
    config::calculateSimpleOutputs(rec, plan.outputs, {oldUniverse, start, pixels, fourColour});
    for (std::size_t i = 0; i < static_cast<std::size_t>(plan.outputs); ++i) {
        rec.AdvUniv[i] = movedTo(rec.AdvUniv[i]);
    }
    config::usePerOutputTable(rec);
    c.layout = "per output (xLights' universes are not consecutive)";
    return c;
}

ImportEntry refused(ImportEntry entry, std::string why) {
    entry.state = State::Refused;
    entry.reason = std::move(why);
    return entry;
}

ImportEntry leftAlone(ImportEntry entry, std::string why) {
    entry.state = State::LeftAlone;
    entry.reason = std::move(why);
    return entry;
}

// The active network controllers the file lists at one address.
struct AddressGroup {
    Ipv4 address;
    std::size_t entry = 0;  // where the group's entry stands in the plan
    std::vector<const XController*> members;
};

std::string namesOf(const AddressGroup& group) {
    std::string names;
    for (const XController* c : group.members) {
        if (!names.empty()) names += " + ";
        names += c->name;
    }
    return names;
}

std::string memberText(const XController& c) {
    return quoted(c.name) + " (" + c.protocol + ", line " + std::to_string(c.line) + ")";
}

// The controllers of a group as one: its universes together, ascending when several entries
// give them, so that the order in which the file lists them does not matter.
XController joined(const AddressGroup& group, const std::string& name) {
    // A group of one keeps its own name and fields unchanged.
    XController one = *group.members.front();
    if (group.members.size() == 1) return one;
    one.name = name;
    one.universes.clear();
    for (const XController* c : group.members) {
        one.universes.insert(one.universes.end(), c->universes.begin(), c->universes.end());
        // Only the first member's problem is kept, prefixed with that member's name, so the
        // refusal points at one entry in the file.
        if (one.problem.empty() && !c->problem.empty()) {
            one.problem = quoted(c->name) + ": " + c->problem;
        }
    }
    // A stable sort keeps equal numbers next to each other, which is where planGroup's duplicate
    // check finds them.
    std::stable_sort(one.universes.begin(), one.universes.end(),
                     [](const XUniverse& a, const XUniverse& b) { return a.number < b.number; });
    return one;
}

// The found controllers that answer from `address`.
std::vector<std::size_t> answeringFrom(std::span<const TGlintraCtrl> found, const Ipv4& address) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].CurrentIP == address) at.push_back(i);
    }
    return at;
}

ImportEntry planGroup(const AddressGroup& group, ImportEntry entry,
                      std::span<const TGlintraCtrl> found, const ControllerPlanner& planner) {
    const XController& first = *group.members.front();
    entry.name = namesOf(group);
    const std::string address = addressText(group.address);
    for (const XController* c : group.members) {
        // A mismatch counts only when neither member already has a problem; otherwise that problem
        // is reported further on.
        if (c->protocol != first.protocol && c->problem.empty() && first.problem.empty()) {
            return refused(entry, "xLights lists " + address + " with two protocols: " +
                                      memberText(first) + " and " + memberText(*c));
        }
    }
    const std::vector<std::size_t> at = answeringFrom(found, group.address);
    // listed is set only when exactly one found controller matches, even if the entry is then
    // refused.
    if (at.size() == 1) entry.listed = at.front();
    if (first.problem.empty() && !countsInUniverses(first.protocol)) {
        const std::string why = "uses " + first.protocol + ", which these controllers do not take";
        // An unsupported protocol is left alone when nothing answers and refused when a controller
        // does answer.
        return at.empty() ? leftAlone(entry, why) : refused(entry, why);
    }
    if (at.empty()) {
        entry.state = State::NotFound;
        entry.reason = "no controller answers from " + address;
        return entry;
    }
    if (at.size() > 1) {
        return refused(entry, std::to_string(at.size()) + " controllers answer from " + address);
    }
    const XController wanted = joined(group, entry.name);
    std::set<int64_t> given;
    for (const XUniverse& u : wanted.universes) {
        // The duplicate check is skipped when there is a problem, because importRefusal then
        // reports that problem first.
        if (wanted.problem.empty() && !given.insert(u.number).second) {
            return refused(entry, "xLights gives universe " +
                                      universeText(u.number, wanted.protocol == kArtNet) +
                                      " twice");
        }
    }
    std::vector<std::string> members;
    for (const XController* c : group.members) members.push_back(c->name);
    // The planner's entry does not carry the group's resolved address or its listed index, so both
    // are copied in afterwards.
    ImportEntry planned = planner ? planner(wanted, members, found[at.front()])
                                  : planController(wanted, found[at.front()]);
    planned.resolved = entry.resolved;
    planned.listed = entry.listed;
    return planned;
}

}  // namespace

std::string importRefusal(const XController& wanted, const TGlintraCtrl& target) {
    // The checks run in a fixed order, and the first one that fails is the reason given: file
    // problem, bootloader, xLights' protocol, BNM, Art-Net support, no universes, range.
    if (!wanted.problem.empty()) return wanted.problem;
    if (isInBootloader(target)) return "the controller runs its bootloader";
    const bool artNet = wanted.protocol == kArtNet;
    if (!artNet && wanted.protocol != kE131) {
        return "xLights sends it " + wanted.protocol +
               "; the controller takes sACN (E1.31) or Art-Net";
    }
    if (target.Protocol == kProtocolBnm) {
        return "the controller runs BNM, the brand's own protocol; choose sACN or Art-Net in its "
               "configuration first";
    }
    // Art-Net is accepted if the controller already runs it or if its configuration draft offers a
    // choice of protocol.
    if (artNet && target.Protocol != kProtocolArtNet &&
        !config::makeConfigDraft(target).protocolChoice()) {
        return "xLights sends it Art-Net; its firmware offers sACN (E1.31) only";
    }
    if (wanted.universes.empty()) return "xLights gives it no universes";
    const int64_t highest = artNet ? kHighestArtNetUniverse : kHighestSacnUniverse;
    for (const XUniverse& u : wanted.universes) {
        if (u.number < 1 || u.number > highest) {
            return std::string(artNet ? "Art-Net universe " : "universe ") +
                   universeText(u.number, artNet) + " is beyond what the controller holds (1 to " +
                   std::to_string(highest) + ")";
        }
    }
    return {};
}

void settlePlan(ImportEntry& entry, const TGlintraCtrl& target, const TGlintraCtrl& record) {
    entry.plan.record = record;
    entry.plan.changes.clear();
    // The comparison covers only the fields defined for the target's protocol version, formatted
    // before and after, in that list's order.
    for (const config::FieldInfo* field : config::fieldsFor(target.QuorvaneProtVer)) {
        const auto from = config::readField(target, *field);
        const auto to = config::readField(record, *field);
        if (from != to) {
            entry.plan.changes.push_back({std::string(field->name),
                                          config::formatValue(*field, from),
                                          config::formatValue(*field, to)});
        }
    }
    entry.state = entry.plan.changes.empty() ? State::Unchanged : State::Changes;
}

ImportEntry planController(const XController& wanted, const TGlintraCtrl& target) {
    ImportEntry entry;
    entry.name = wanted.name;
    entry.ip = wanted.ip;
    if (std::string why = importRefusal(wanted, target); !why.empty()) {
        return refused(entry, std::move(why));
    }
    const bool artNet = wanted.protocol == kArtNet;

    const std::vector<fleet::PatchRow> rows = fleet::patchRowsOf(target, 0);
    const std::vector<int64_t> used = universesUsed(rows);
    // When this refuses, used has more entries than the given universes, so it is not empty and
    // front and back are valid.
    if (wanted.universes.size() < used.size()) {
        return refused(entry, "universes too few: its outputs use " + std::to_string(used.size()) +
                                  " (" + std::to_string(used.front()) + " to " +
                                  std::to_string(used.back()) + "), xLights gives " +
                                  std::to_string(wanted.universes.size()));
    }
    std::map<int64_t, int64_t> moved;
    // The i-th used universe goes to the i-th one xLights gives. Used {1, 2, 5} with given {10,
    // 11, 12} maps 1→10, 2→11 and 5→12; extra given universes are ignored.
    for (std::size_t i = 0; i < used.size(); ++i) moved[used[i]] = wanted.universes[i].number;
    bool consecutive = true;
    // Only the first used.size() given universes are checked: {10, 11, 12} is consecutive, {10,
    // 12} is not. With nothing used, consecutive stays true.
    for (std::size_t i = 0; i < used.size(); ++i) {
        consecutive = consecutive && wanted.universes[i].number ==
                                         wanted.universes[0].number + static_cast<int64_t>(i);
    }
    // An output's data runs on from one universe into the next: xLights must give those
    // universes one after the other.
    for (const fleet::PatchRow& row : rows) {
        if (row.channels <= 0) continue;
        for (int64_t u = row.startUniverse; u < row.endUniverse; ++u) {
            // Both u and u+1 lie inside a row's range, so universesUsed put them in moved. A row
            // over 1..2 with 1→10 and 2→20 is refused here.
            if (moved[u + 1] != moved[u] + 1) {
                return refused(entry, "output " + std::to_string(row.output) +
                                          " runs from universe " + std::to_string(u) + " into " +
                                          std::to_string(u + 1) + ", but xLights gives those as " +
                                          std::to_string(moved[u]) + " and " +
                                          std::to_string(moved[u + 1]));
            }
        }
    }

    Candidate candidate = withUniverses(target, moved, consecutive, std::nullopt);
    // The protocol is set before the fit check so that the candidate's patch rows are computed for
    // the protocol being sent.
    candidate.record.Protocol = artNet ? kProtocolArtNet : kProtocolSacn;
    std::string problem = fitProblem(candidate.record, wanted.universes, artNet);
    // Only a simple layout has a single start channel to move. The retry is kept only if it fits;
    // otherwise the first problem is the one reported.
    if (!problem.empty() && fleet::outputPlan(target).simple) {
        Candidate fromOne = withUniverses(target, moved, consecutive, uint16_t{1});
        fromOne.record.Protocol = candidate.record.Protocol;
        if (fitProblem(fromOne.record, wanted.universes, artNet).empty()) {
            candidate = std::move(fromOne);
            problem.clear();
        }
    }
    if (!problem.empty()) return refused(entry, problem);

    entry.layout = candidate.layout;
    settlePlan(entry, target, candidate.record);
    return entry;
}

std::vector<std::string> hostNamesIn(const XNetworksFile& file) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const XController& c : file.controllers) {
        // These are the same conditions that send planImport to the resolver, so every name it
        // looks up is listed here. A text that parses as IPv4 is skipped.
        if (c.type != kEthernet || !c.active || c.ip.empty() || c.ip == kMulticast ||
            parseIpv4(c.ip)) {
            continue;
        }
        if (seen.insert(c.ip).second) names.push_back(c.ip);
    }
    return names;
}

ImportPlan planImport(const XNetworksFile& file, std::span<const TGlintraCtrl> found,
                      const ResolvedNames& names, const ControllerPlanner& planner) {
    ImportPlan plan;
    // Each active network controller with an address joins the group of that address, whose
    // entry stands where its first member does; every other controller gets its entry at once.
    std::map<Ipv4, std::size_t> groupOf;
    std::vector<AddressGroup> groups;
    for (const XController& c : file.controllers) {
        ImportEntry entry;
        entry.name = c.name;
        entry.ip = c.ip;
        std::optional<Ipv4> address;
        if (c.type != kEthernet) {
            entry = leftAlone(entry, "type " + quoted(c.type) + " is not a network controller");
        } else if (!c.active) {
            entry = leftAlone(entry, "inactive in xLights");
        } else if (c.ip.empty()) {
            // An empty IP that the file marks with a problem is refused rather than left alone.
            entry = c.problem.empty() ? leftAlone(entry, "it has no IP address")
                                      : refused(entry, c.problem);
        } else if (c.ip == kMulticast) {
            entry = leftAlone(entry,
                              "xLights sends it sACN by multicast (IP MULTICAST), so no one "
                              "controller is named");
        } else if (address = parseIpv4(c.ip); !address) {
            const auto lookup = names.find(c.ip);
            if (lookup == names.end()) {
                entry = refused(entry, "its IP " + quoted(c.ip) +
                                           " is not an IPv4 address and was not looked up");
            } else if (!lookup->second.address) {
                entry = refused(
                    entry, "its host name " + quoted(c.ip) + " does not resolve" +
                               (lookup->second.error.empty() ? std::string()
                                                             : " (" + lookup->second.error + ")"));
            } else {
                // A resolved host name joins the group of its address, so a host name and a
                // literal IP for the same address become one controller.
                address = lookup->second.address;
                entry.resolved = addressText(*address);
            }
        }
        if (!address) {
            plan.entries.push_back(std::move(entry));
            continue;
        }
        // Only the first member at an address adds an entry. Later members' entries are dropped,
        // and only a pointer to each joins the group.
        const auto [at, added] = groupOf.emplace(*address, groups.size());
        if (added) {
            groups.push_back({*address, plan.entries.size(), {}});
            plan.entries.push_back(std::move(entry));
        }
        groups[at->second].members.push_back(&c);
    }
    // Groups are planned only after the whole file has been read, so each has all its members.
    // Each replaces its entry in place, which keeps the file's order.
    for (const AddressGroup& group : groups) {
        ImportEntry& entry = plan.entries[group.entry];
        entry = planGroup(group, std::move(entry), found, planner);
    }
    return plan;
}

}  // namespace glintra::show
