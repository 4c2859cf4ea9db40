#pragma once

// xLights keeps the controllers of a show in its networks file (xlights_networks.xml): a
// "Networks" root, one "Controller" element per controller (Type "Ethernet" for those on the
// network, with IP and Protocol "E131" or "ArtNet") and under it one "network" element per
// universe (NetworkType, ComPort = the IP, BaudRate = the universe number, MaxChannels). Older
// files have no Controller elements: the "network" elements sit directly under the root, one
// per output, and an E1.31 one may stand for NumUniverses consecutive universes. This header
// holds the file's content as plain values and writes the file's text for the controllers
// found; reading the text is left to the link layer's XML reader.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::show {

// The Protocol and NetworkType texts xLights writes for the two protocols the controllers take.
inline constexpr std::string_view kE131 = "E131";
inline constexpr std::string_view kArtNet = "ArtNet";
inline constexpr std::string_view kEthernet = "Ethernet";
// The IP xLights writes for an sACN controller it sends to by multicast.
inline constexpr std::string_view kMulticast = "MULTICAST";

// Whether a protocol counts its data in universes of at most 512 channels (E1.31 and Art-Net);
// DDP, ZCPP, OPC and the others carry a whole controller's channels in one xLights network.
bool countsInUniverses(std::string_view protocol);

// The Controller attributes controllerXml writes, in its order: a merge keeps every other
// attribute of a controller it replaces.
inline constexpr std::string_view kWrittenControllerAttributes[] = {
    "Id",
    "Name",
    "Description",
    "Type",
    "Vendor",
    "Model",
    "Variant",
    "AutoSize",
    "DefaultBrightnessUnderFullControl",
    "ActiveState",
    "AutoLayout",
    "AutoUpload",
    "SuppressDuplicates",
    "IP",
    "Protocol",
    "FPPProxy",
    "Priority"};

// Art-Net universes are numbered as xLights stores them: the 15-bit Port-Address, net × 256 +
// subnet × 16 + universe. The controller holds that number as its universe, 1 to 32767.
inline constexpr int64_t kHighestArtNetUniverse = 32767;
// Universes a controller's start universe can hold on sACN (its dialogs' range).
inline constexpr int64_t kHighestSacnUniverse = 63999;
// A universe carries at most 512 channels; xLights reads a larger MaxChannels of an E1.31 or
// Art-Net universe as 512.
inline constexpr int64_t kUniverseChannels = 512;

// "0:1:4" for 20: the net, subnet and universe xLights shows beside the number.
std::string artNetText(int64_t universe);

struct XUniverse {
    int64_t number = 0;
    int64_t maxChannels = 0;
    bool operator==(const XUniverse&) const = default;
};

struct XController {
    int64_t id = 0;
    std::string name;
    std::string description;
    std::string type;                  // "Ethernet" for a controller on the network
    std::string ip;                    // an IPv4 address, a host name, MULTICAST, or empty
    std::string protocol;              // "E131", "ArtNet", or another protocol xLights knows
    bool active = true;                // "Active" and "xLights Only": xLights sends to it
    std::vector<XUniverse> universes;  // in xLights' channel order
    // Set when an attribute the plan needs is missing or not a number: that controller is
    // refused with this text, the others go on.
    std::string problem;
    int line = 0;  // where the file declares it, for messages
    // Attributes a merge carries over from the controller this one replaces (name, value), written
    // after those controllerXml always writes.
    std::vector<std::pair<std::string, std::string>> keptAttributes;
};

struct XNetworksFile {
    std::vector<XController> controllers;
    bool olderLayout = false;  // the network elements sat directly under the root
    // What the reader chose to read differently from the text, e.g. MaxChannels above 512.
    std::vector<std::string> notes;
};

// What the export writes, and what it left out and why (BNM, no pixels, the bootloader...).
struct ExportResult {
    std::vector<XController> controllers;
    std::vector<std::string> leftOut;
};

// The universes each found controller's outputs use, from its patch rows, in ascending order;
// every universe carries 510 channels (3-colour pixels) or 512 (4-colour). Names come from the
// nickname (the model when it has none), made unique against `takenNames` and each other; Ids
// are unique against `takenIds`, counting from 1. Controllers on BNM, in their bootloader or
// without pixels are left out with the reason, and so is an Art-Net controller whose universes
// go past 32767.
ExportResult exportControllers(std::span<const TGlintraCtrl> found,
                               std::span<const fleet::PatchRow> rows,
                               const std::set<std::string>& takenNames = {},
                               const std::set<int64_t>& takenIds = {});

// Text safe inside an XML attribute value (& < > " ' and control characters escaped).
std::string xmlEscape(std::string_view text);

// One Controller element with its network children, indented as xLights indents its file.
std::string controllerXml(const XController& controller);

// A whole networks file holding these controllers.
std::string networksXml(std::span<const XController> controllers, std::string_view computer);

}  // namespace glintra::show
