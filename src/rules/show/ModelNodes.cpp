#include "rules/show/ModelNodes.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace glintra::show {

namespace {

using Kind = ModelNodeCount::Kind;

// More nodes than any controller drives; a model past it is refused rather than counted into an
// overflow.
constexpr int64_t kMostNodes = int64_t{1} << 40;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

ModelNodeCount invalid(std::string reason) {
    return {Kind::Invalid, 0, 0, 0, std::move(reason)};
}

// The whole number at the start of `text` after spaces, as C's strtol reads it; 0 when there is
// none, as xLights reads such text.
int64_t leadingNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc{} ? value : 0;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// xLights' SetNodeCount: one node per string for one-node string types, a single node when a
// string has no nodes, else strings × nodes per string.
std::optional<int64_t> nodesFor(int64_t strings, int64_t perString, bool onePerString) {
    if (onePerString) return std::max<int64_t>(strings, 0);
    if (perString == 0) return 1;
    if (strings <= 0 || perString < 0) return 0;
    int64_t nodes = 0;
    if (__builtin_mul_overflow(strings, perString, &nodes) || nodes > kMostNodes) {
        return std::nullopt;
    }
    return nodes;
}

ModelNodeCount counted(const XModel& model, std::optional<int64_t> nodes) {
    if (!nodes) return invalid("more nodes than a show can drive");
    const int64_t perNode = channelsPerNode(model.stringType, model.superStringColours);
    return {Kind::Counted, *nodes, perNode, *nodes * perNode, {}};
}

// The lights a poly line's drop pattern gives: its sizes as positive numbers, "5" when empty.
std::vector<int64_t> dropSizes(std::string_view pattern) {
    std::vector<int64_t> sizes;
    for (std::string_view part : split(pattern, ',')) {
        const int64_t size = leadingNumber(part);
        sizes.push_back(size < 0 ? -size : std::min(size, kMostNodes));
    }
    if (sizes.empty()) sizes.push_back(5);
    return sizes;
}

// Lights of `drops` drop points taken from the pattern from `index` on; moves `index` past them.
int64_t lightsOfDrops(const std::vector<int64_t>& sizes, int64_t drops, std::size_t& index) {
    if (drops <= 0) return 0;
    int64_t cycle = 0;
    for (int64_t size : sizes) cycle += size;
    const int64_t count = static_cast<int64_t>(sizes.size());
    int64_t lights = (drops / count) * cycle;
    for (int64_t d = 0; d < drops % count; ++d) {
        lights += sizes[index];
        index = (index + 1) % sizes.size();
    }
    return lights;
}

// A poly line holds parm2 lights rounded up to whole drops of its pattern, or with individual
// segments the lights of each segment's drop points; one node per light.
ModelNodeCount polyLineNodes(const XModel& model) {
    const std::vector<int64_t> sizes = dropSizes(model.dropPattern);
    int64_t cycle = 0;
    for (int64_t size : sizes) cycle += size;
    int64_t lights = 0;
    if (model.individualSegments) {
        const int64_t segmentCount = std::max<int64_t>(model.numPoints.value_or(2), 2) - 1;
        std::size_t index = 0;
        for (const auto& [segment, drops] : model.segments) {
            if (segment < 0 || segment >= segmentCount) continue;
            if (drops > kMostNodes)
                return invalid("segment " + std::to_string(segment + 1) +
                               " has more drops than a show can drive");
            lights += lightsOfDrops(sizes, drops, index);
            if (lights > kMostNodes) return invalid("more nodes than a show can drive");
        }
    } else {
        const int64_t wanted = model.parm2.value_or(0);
        if (wanted > 0 && cycle == 0) {
            return invalid("its drop pattern \"" + model.dropPattern + "\" has no lights");
        }
        if (wanted > kMostNodes) return invalid("more nodes than a show can drive");
        if (wanted > 0) {
            lights = (wanted / cycle) * cycle;
            int64_t left = wanted - lights;
            for (std::size_t i = 0; left > 0; i = (i + 1) % sizes.size()) {
                lights += sizes[i];
                left -= sizes[i];
            }
        }
    }
    return counted(model, nodesFor(1, lights, oneNodePerString(model.stringType)));
}

// The positive node numbers a custom model places and the highest of them. A cell written twice
// in the compressed layout holds the later number, as xLights fills its grid.
struct CustomNodes {
    std::set<int64_t> numbers;
    int64_t highest = 0;
    void add(int64_t n) {
        if (n <= 0) return;
        numbers.insert(n);
        highest = std::max(highest, n);
    }
};

CustomNodes customNodes(const XModel& model) {
    CustomNodes nodes;
    if (!model.customModelCompressed.empty()) {
        std::map<std::tuple<int64_t, int64_t, int64_t>, int64_t> cells;
        for (std::string_view entry : split(model.customModelCompressed, ';')) {
            const std::vector<std::string_view> fields = split(entry, ',');
            if (fields.size() != 3 && fields.size() != 4) continue;
            const int64_t layer = fields.size() == 4 ? leadingNumber(fields[3]) : 0;
            cells[{layer, leadingNumber(fields[1]), leadingNumber(fields[2])}] =
                leadingNumber(fields[0]);
        }
        for (const auto& [cell, n] : cells) nodes.add(n);
        return nodes;
    }
    std::string_view text = model.customModel;
    while (!text.empty()) {
        const std::size_t at = text.find_first_of(",;|");
        nodes.add(leadingNumber(text.substr(0, at)));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return nodes;
}

// Each node number a custom model places is one node; the numbers it skips still take channels,
// since xLights puts node N at N - 1 nodes past the first channel.
ModelNodeCount customModelNodes(const XModel& model) {
    const CustomNodes nodes = customNodes(model);
    const int64_t perNode = channelsPerNode(model.stringType, model.superStringColours);
    if (nodes.highest > kMostNodes) return invalid("more nodes than a show can drive");
    const int64_t count = static_cast<int64_t>(nodes.numbers.size());
    return {Kind::Counted, count, perNode, nodes.highest * perNode, {}};
}

// Matrices, trees and spheres: parm1 strings of parm2 nodes folded into parm3 strands each;
// xLights keeps only whole strands (parm2 / parm3 nodes each) and never more strands than nodes.
ModelNodeCount matrixNodes(const XModel& model) {
    const int64_t strings = model.parm1.value_or(1);
    const int64_t perString = model.parm2.value_or(1);
    const int64_t strands = std::min(model.parm3.value_or(1), perString);
    if (strands <= 0) {
        return invalid("parm3 (strands per string) is " + std::to_string(strands) +
                       "; it must be at least 1");
    }
    return counted(model, nodesFor(strings, (perString / strands) * strands,
                                   oneNodePerString(model.stringType)));
}

// Window frames: parm1 nodes on top, parm2 down each side, parm3 on the bottom, as one string.
ModelNodeCount windowFrameNodes(const XModel& model) {
    const int64_t top = model.parm1.value_or(0);
    const int64_t side = model.parm2.value_or(0);
    const int64_t bottom = model.parm3.value_or(0);
    for (int64_t n : {top, side, bottom}) {
        if (n < 0 || n > kMostNodes) return invalid("a side has " + std::to_string(n) + " nodes");
    }
    return counted(model, nodesFor(1, top + 2 * side + bottom, oneNodePerString(model.stringType)));
}

// The types whose nodes are parm1 strings of a per-string count: a function of the parms, and
// the parm2/parm3 defaults xLights reads when the attribute is missing.
ModelNodeCount stringsTimes(const XModel& model, int64_t perString) {
    return counted(
        model, nodesFor(model.parm1.value_or(1), perString, oneNodePerString(model.stringType)));
}

ModelNodeCount arches(const XModel& model) {
    const int64_t arches = model.parm1.value_or(1);
    const int64_t perArch = model.parm2.value_or(1);
    // With one node per string, every arch segment is a node of its own in xLights.
    if (oneNodePerString(model.stringType)) {
        int64_t nodes = 0;
        if (arches <= 0 || perArch <= 0) return counted(model, int64_t{0});
        if (__builtin_mul_overflow(arches, perArch, &nodes) || nodes > kMostNodes) {
            return counted(model, std::nullopt);
        }
        return counted(model, nodes);
    }
    return counted(model, nodesFor(arches, perArch, false));
}

ModelNodeCount spinner(const XModel& model) {
    int64_t perString = 0;
    if (__builtin_mul_overflow(model.parm2.value_or(1), model.parm3.value_or(1), &perString)) {
        return counted(model, std::nullopt);
    }
    return stringsTimes(model, perString);
}

}  // namespace

int64_t channelsPerNode(std::string_view type, int64_t superStringColours) {
    if (startsWith(type, "Single Color") || type == "Strobes" || type == "Strobes White 3fps" ||
        type == "Node Single Color") {
        return 1;
    }
    if (type == "4 Channel RGBW" || type == "4 Channel WRGB") return 4;
    if (type == "RGBWW Nodes") return 5;
    if (type == "Superstring") return std::max<int64_t>(1, superStringColours);
    if ((!type.empty() && type[0] == 'W') || (type.size() > 3 && type[3] == 'W')) return 4;
    return 3;
}

bool oneNodePerString(std::string_view type) {
    return startsWith(type, "Single Color") || type == "Strobes" || type == "Strobes White 3fps" ||
           type == "3 Channel RGB" || type == "4 Channel RGBW" || type == "4 Channel WRGB" ||
           type == "Superstring";
}

int64_t stringCount(const XModel& model) {
    const std::string_view type = model.displayAs;
    std::optional<int64_t> strings;
    if (type == "Custom" || type == "Poly Line") {
        strings = model.stringCount;
    } else if (type == "Single Line" || type == "Arches" || type == "Candy Canes" ||
               type == "Circle" || type == "Star" || type == "Icicles" || type == "Wreath" ||
               type == "Spinner" || type == "Sphere" || contains(type, "Matrix") ||
               startsWith(type, "Tree")) {
        strings = model.parm1;
    }
    return std::clamp<int64_t>(strings.value_or(1), 1, kMostNodes);
}

ModelNodeCount countNodes(const XModel& model) {
    const std::string_view type = model.displayAs;
    for (const auto& [parm, value] :
         {std::pair{"parm1", model.parm1}, std::pair{"parm2", model.parm2},
          std::pair{"parm3", model.parm3}}) {
        if (value && (*value < 0 || *value > kMostNodes)) {
            if (startsWith(type, "Dmx")) break;
            return invalid(std::string(parm) + " is " + std::to_string(*value));
        }
    }
    if (startsWith(type, "Dmx")) {
        // A fixture takes parm1 channels and drives no pixels.
        const int64_t channels = std::clamp<int64_t>(model.parm1.value_or(1), 0, kMostNodes);
        return {Kind::Dmx, 0, 0, channels, {}};
    }
    if (type == "Single Line") return stringsTimes(model, model.parm2.value_or(50));
    if (type == "Poly Line") return polyLineNodes(model);
    if (type == "Arches") return arches(model);
    if (type == "Candy Canes" || type == "Circle" || type == "Star" || type == "Icicles") {
        return stringsTimes(model, model.parm2.value_or(1));
    }
    if (type == "Wreath") return stringsTimes(model, model.parm2.value_or(50));
    if (type == "Spinner") return spinner(model);
    if (type == "Window Frame") return windowFrameNodes(model);
    if (type == "Custom") return customModelNodes(model);
    if (contains(type, "Matrix") || startsWith(type, "Tree") || type == "Sphere") {
        return matrixNodes(model);
    }
    return {Kind::NotCovered, 0, 0, 0,
            "the model type \"" + model.displayAs + "\" is not covered by the node count rules"};
}

}  // namespace glintra::show
