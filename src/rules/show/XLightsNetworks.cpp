/*
 * Turns the controllers found on the network and their patch rows into xLights networks-file
 * entries, and writes those entries as XML text. exportControllers checks each found record and
 * skips it with a reason if it is in its bootloader, runs BNM or a protocol other than sACN or
 * Art-Net, has no pixel output, or has Art-Net universes out of range. For the rest it collects
 * the universes its rows cover and gives it a unique name and Id. controllerXml and networksXml
 * then render these XController values, and every attribute value goes through xmlEscape on the
 * way.
 */
#include "rules/show/XLightsNetworks.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "rules/config/StartChannel.h"

namespace glintra::show {

namespace {

// The universes one controller's outputs cover, ascending, each once; outputs without pixels
// cover none.
std::vector<int64_t> universesUsed(std::span<const fleet::PatchRow> rows, std::size_t controller) {
    // The set drops duplicates and keeps the universes in order, so rows covering 1-2 and 2-3 give
    // 1, 2, 3; a row with no channels adds nothing, whatever universes it names.
    std::set<int64_t> used;
    for (const fleet::PatchRow& row : rows) {
        if (row.controller != controller || row.channels <= 0) continue;
        for (int64_t u = row.startUniverse; u <= row.endUniverse; ++u) used.insert(u);
    }
    return {used.begin(), used.end()};
}

// An empty name becomes "Controller". A name already taken gets "_2", then "_3" and so on: "Tree"
// with "Tree" and "Tree_2" taken gives "Tree_3". The chosen name goes into `taken`, so later
// controllers in the same export avoid it too.
std::string uniqueName(std::string wanted, std::set<std::string>& taken) {
    if (wanted.empty()) wanted = "Controller";
    std::string name = wanted;
    for (int n = 2; taken.count(name) != 0; ++n) name = wanted + "_" + std::to_string(n);
    taken.insert(name);
    return name;
}

// Appends ` name="value"` with a leading space; only the value is escaped, and the name is written
// as given.
void attribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += xmlEscape(value);
    out += '"';
}

}  // namespace

// The comparison is exact, so a protocol text in another case, such as "e131", does not count.
bool countsInUniverses(std::string_view protocol) {
    return protocol == kE131 || protocol == kArtNet;
}

// Bits 8-14 give the net, bits 4-7 the subnet and bits 0-3 the universe: 300 gives 1 (300 >> 8), 2
// ((300 >> 4) & 15 = 18 & 15) and 12 (300 & 15), so "1:2:12".
std::string artNetText(int64_t universe) {
    return std::to_string((universe >> 8) & 0x7F) + ":" + std::to_string((universe >> 4) & 0x0F) +
           ":" + std::to_string(universe & 0x0F);
}

ExportResult exportControllers(std::span<const TGlintraCtrl> found,
                               std::span<const fleet::PatchRow> rows,
                               const std::set<std::string>& takenNames,
                               const std::set<int64_t>& takenIds) {
    ExportResult result;
    std::set<std::string> names = takenNames;
    // Ids count up from 1 across the whole export and skip every value in takenIds, so they rise
    // in the order of `found`; a controller that is left out uses no Id.
    int64_t nextId = 1;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const TGlintraCtrl& record = found[i];
        const fleet::ControllerIdentity identity = fleet::identityOf(record);
        const std::string who = fleet::controllerName(identity);
        // The checks run in this order and only the first that matches is reported for a
        // controller.
        if (isInBootloader(record)) {
            result.leftOut.push_back(who + ": runs its bootloader and reports no outputs");
            continue;
        }
        if (record.Protocol == kProtocolBnm) {
            result.leftOut.push_back(who +
                                     ": runs BNM, the brand's own protocol, which xLights does "
                                     "not send");
            continue;
        }
        if (record.Protocol != kProtocolSacn && record.Protocol != kProtocolArtNet) {
            result.leftOut.push_back(who + ": runs " + fleet::protocolName(record.Protocol));
            continue;
        }
        // A patch row names its controller by its index in `found`, so `i` picks this controller's
        // rows.
        const std::vector<int64_t> universes = universesUsed(rows, i);
        if (universes.empty()) {
            result.leftOut.push_back(who + ": no output has pixels");
            continue;
        }
        const bool artNet = record.Protocol == kProtocolArtNet;
        // Since the universes are in ascending order, checking the first and the last covers all
        // of them against the range 1 to kHighestArtNetUniverse.
        if (artNet && (universes.front() < 1 || universes.back() > kHighestArtNetUniverse)) {
            result.leftOut.push_back(who + ": its Art-Net universes go past " +
                                     std::to_string(kHighestArtNetUniverse) +
                                     ", more than xLights numbers");
            continue;
        }
        // If any one of the controller's rows is four-colour, every universe of that controller
        // gets the four-colour channel count.
        const bool fourColour = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row.controller == i && row.fourColour;
        });

        XController out;
        while (takenIds.count(nextId) != 0) ++nextId;
        out.id = nextId++;
        out.name =
            uniqueName(identity.nickname.empty() ? identity.model : identity.nickname, names);
        out.description = identity.model + " " + identity.mac;
        out.type = std::string(kEthernet);
        out.ip = identity.address;
        out.protocol = std::string(artNet ? kArtNet : kE131);
        for (int64_t u : universes) {
            out.universes.push_back({u, config::channelsPerUniverse(fourColour)});
        }
        result.controllers.push_back(std::move(out));
    }
    return result;
}

// Bytes at 0x80 and above pass through unchanged, so UTF-8 sequences stay whole. Tab, line feed
// and carriage return become numeric references (a line feed becomes "&#10;"), and any other
// control character becomes a space.
std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    // XML 1.0 allows only tab, line feed and carriage return below 0x20, and
                    // those as references so that attribute normalisation keeps them.
                    if (c == '\t' || c == '\n' || c == '\r') {
                        out += "&#" + std::to_string(static_cast<int>(c)) + ";";
                    } else {
                        out += ' ';
                    }
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string controllerXml(const XController& c) {
    // The attributes current xLights writes for an Ethernet controller (Controller and
    // ControllerEthernet), in its order; Vendor, Model and Variant stay empty since xLights
    // has no capabilities for these controllers, and AutoLayout is off so that xLights does
    // not move models around on a controller it cannot upload to.
    std::string out = "  <Controller";
    attribute(out, "Id", std::to_string(c.id));
    attribute(out, "Name", c.name);
    attribute(out, "Description", c.description);
    attribute(out, "Type", c.type);
    attribute(out, "Vendor", "");
    attribute(out, "Model", "");
    attribute(out, "Variant", "");
    attribute(out, "AutoSize", "0");
    attribute(out, "DefaultBrightnessUnderFullControl", "100");
    attribute(out, "ActiveState", c.active ? "Active" : "Inactive");
    attribute(out, "AutoLayout", "0");
    attribute(out, "AutoUpload", "0");
    attribute(out, "SuppressDuplicates", "0");
    attribute(out, "IP", c.ip);
    attribute(out, "Protocol", c.protocol);
    attribute(out, "FPPProxy", "");
    attribute(out, "Priority", "100");
    // Kept attributes come after the fixed ones, in the order the merge stored them.
    for (const auto& [name, value] : c.keptAttributes) attribute(out, name, value);
    out += ">\n";
    // Each universe becomes one network child: ComPort repeats the controller's IP, and BaudRate
    // holds the universe number, as the networks file lays them out.
    for (const XUniverse& u : c.universes) {
        out += "    <network";
        attribute(out, "ComPort", c.ip);
        attribute(out, "BaudRate", std::to_string(u.number));
        attribute(out, "NetworkType", c.protocol);
        attribute(out, "MaxChannels", std::to_string(u.maxChannels));
        out += "/>\n";
    }
    out += "  </Controller>\n";
    return out;
}

std::string networksXml(std::span<const XController> controllers, std::string_view computer) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Networks";
    attribute(out, "computer", computer);
    attribute(out, "GlobalFPPProxy", "");
    out += ">\n";
    // Controllers are written in the order given, each with the two-space indent controllerXml
    // adds.
    for (const XController& c : controllers) out += controllerXml(c);
    out += "</Networks>\n";
    return out;
}

}  // namespace glintra::show
