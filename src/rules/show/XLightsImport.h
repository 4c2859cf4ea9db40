#pragma once

// Configuring the controllers from an xLights networks file: each xLights controller is
// matched to a found controller by IP address, and the plan gives it xLights' protocol and
// universes. Older shows list one physical controller as several xLights controllers with the
// same IP (one per output or group of universes): those that are active and share the IP and
// the protocol are one controller here, their universes together in ascending order. An IP
// given as a host name is matched by the address the system's resolver found for it
// (ResolvedNames, filled by the link layer); MULTICAST, empty IPs and controllers that are not
// on the network are left alone, and so are controllers on protocols these controllers do not
// take (DDP, ZCPP, OPC...) unless one of them answers at that IP. The i-th universe the
// controller's outputs use now becomes the i-th universe xLights lists for it: a controller laid
// out simply keeps the simple layout when those universes are consecutive (one start universe) and
// gets the per-output table otherwise; a controller laid out per output keeps its table with each
// start universe moved. The start channel stays where it was unless the outputs no longer fit the
// channels xLights gives; then it moves to channel 1. The result is checked against the channels
// xLights gives each universe (pixels, colour channels and grouping, through the patch rows), and
// every refusal says why. The plan's record and changes are what the restore operation sends and
// verifies.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/restore/RestoreRules.h"
#include "rules/show/XLightsNetworks.h"

namespace glintra::show {

struct ImportEntry {
    enum class State {
        Changes,    // `plan` changes fields on the controller
        Unchanged,  // the controller already has what xLights gives it
        Refused,    // `reason` says why; nothing is sent to it
        NotFound,   // no controller answers from the IP xLights lists
        LeftAlone,  // inactive in xLights, not a network controller, not a protocol these
                    // controllers take, no address: `reason`
    };
    State state = State::Refused;
    std::string name;  // as xLights names it; the names joined by " + " for several at one IP
    std::string ip;    // as the file gives it
    // The IPv4 address the host name in `ip` resolved to; empty when `ip` is an address itself.
    std::string resolved;
    std::optional<std::size_t> listed;  // the found controller the plan is for
    std::string reason;
    std::string layout;  // "simple, from universe 5 channel 1" or "per output"
    restore::RestorePlan plan;
    // What the plan leaves alone or changes beyond the listed fields, in words (outputs set to
    // no pixels, settings the controller has no place for).
    std::vector<std::string> notes;
};

struct ImportPlan {
    // One per xLights controller, or per group of them at one IP, in the file's order (a group
    // where its first member is).
    std::vector<ImportEntry> entries;
};

// What the system's resolver made of one host name: the IPv4 address it found, or why none.
struct HostLookup {
    std::optional<Ipv4> address;
    std::string error;
};
using ResolvedNames = std::map<std::string, HostLookup>;

// The host names among the IPs of the file's active network controllers: the texts that are
// neither IPv4 addresses nor MULTICAST nor empty, each once, in the file's order.
std::vector<std::string> hostNamesIn(const XNetworksFile& file);

// How one xLights controller (the group at one IP joined into one) is planned against the
// controller that answers from its address; `members` names the xLights controllers it stands
// for. Without one, planController plans each.
using ControllerPlanner = std::function<ImportEntry(
    const XController& wanted, std::span<const std::string> members, const TGlintraCtrl& target)>;

ImportPlan planImport(const XNetworksFile& file, std::span<const TGlintraCtrl> found,
                      const ResolvedNames& names = {}, const ControllerPlanner& planner = {});

// The plan for one controller matched by IP: the part of planImport a table of cases checks.
ImportEntry planController(const XController& wanted, const TGlintraCtrl& target);

// Why nothing xLights gives may be sent to `target` at all (its protocol, its firmware state, the
// universes' range); empty when the plan may go on.
std::string importRefusal(const XController& wanted, const TGlintraCtrl& target);

// Writes `record` into the entry's plan with the fields it changes on `target`; the entry is
// then Changes or Unchanged.
void settlePlan(ImportEntry& entry, const TGlintraCtrl& target, const TGlintraCtrl& record);

}  // namespace glintra::show
