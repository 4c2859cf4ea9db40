/*
 * Builds a port sheet that sets a show's outputs beside one controller's current settings. Ports
 * from several xLights controllers are merged by output and their models ordered by first channel.
 * Each output's per-port settings come from its first model's connection, and its start is found
 * by walking the spans' universes. Each output is then compared with the record's patch row and
 * null pixels, and every difference is added as a sentence. Spans number channels from 1 over
 * every controller in the networks file, so spansOf must see the whole file even when only some
 * names are wanted.
 */
#include "rules/show/PortSheet.h"

#include <algorithm>
#include <map>

#include "rules/fleet/PatchRows.h"

namespace glintra::show {

namespace {

// The ports of the sheet by output, a port several xLights controllers list merged into one.
std::map<int64_t, std::vector<PortModel>> modelsByOutput(std::span<const ControllerPort> ports) {
    // std::map yields the outputs in ascending port order, which is the order the sheet's rows
    // take.
    std::map<int64_t, std::vector<PortModel>> byOutput;
    for (const ControllerPort& port : ports) {
        auto& models = byOutput[port.port];
        models.insert(models.end(), port.models.begin(), port.models.end());
    }
    for (auto& [output, models] : byOutput) {
        // A stable sort keeps the listing order of models that share a first channel.
        std::stable_sort(models.begin(), models.end(), [](const PortModel& a, const PortModel& b) {
            return a.firstChannel < b.firstChannel;
        });
    }
    return byOutput;
}

void addPixelMismatch(SheetOutput& row) {
    // Nothing is said when the controller has no such output or when the counts agree.
    if (!row.controllerPixels || *row.controllerPixels == row.showPixels) return;
    const int64_t show = row.showPixels;
    const int64_t drives = *row.controllerPixels;
    std::string text = "the show has " + std::to_string(show) + " pixels here, the output drives " +
                       std::to_string(drives) + ": ";
    // For example, a show of 120 pixels on an output driving 100 gives "the last 20 stay dark".
    if (show > drives) {
        text += "the last " + std::to_string(show - drives) + " stay dark";
    } else {
        text += "the show sends nothing to the last " + std::to_string(drives - show);
    }
    row.mismatches.push_back(std::move(text));
}

void addStartMismatch(SheetOutput& row) {
    if (row.models.empty()) return;
    // An empty start means no span's universes hold the first model's channel, so there is no
    // universe/channel to compare.
    if (!row.start) {
        row.mismatches.push_back("the show starts this output at channel " +
                                 std::to_string(row.models.front().startChannel) + " (" +
                                 row.models.front().name +
                                 "), outside this controller's universes");
        return;
    }
    if (row.controllerStart && *row.controllerStart != *row.start) {
        row.mismatches.push_back("the show starts this output at " +
                                 universeChannelText(*row.start) + ", the controller at " +
                                 universeChannelText(*row.controllerStart));
    }
}

}  // namespace

std::vector<ShowController> showControllersOf(const XNetworksFile& file) {
    std::vector<ShowController> controllers;
    for (const XController& c : file.controllers) {
        ShowController shown{c.name, c.ip, {}};
        const bool capped = countsInUniverses(c.protocol);
        for (const XUniverse& u : c.universes) {
            // For a protocol that counts in universes, a universe is capped at kUniverseChannels,
            // and a negative size is stored as 0.
            const int64_t channels =
                capped ? std::min(u.maxChannels, kUniverseChannels) : u.maxChannels;
            shown.universes.push_back({u.number, std::max<int64_t>(channels, 0)});
        }
        controllers.push_back(std::move(shown));
    }
    return controllers;
}

std::vector<ShowSpan> spansOf(const XNetworksFile& file, std::span<const std::string> names) {
    std::vector<ShowSpan> spans;
    // Every controller advances `next`, named or not, so each span keeps its place in whole-show
    // numbering. For example, with A of two 512-channel universes listed first, B starts at 1025.
    int64_t next = 1;
    for (const ShowController& c : showControllersOf(file)) {
        int64_t channels = 0;
        for (const ShowUniverse& u : c.universes) channels += u.channels;
        if (std::find(names.begin(), names.end(), c.name) != names.end()) {
            spans.push_back({c.name, next, c.universes});
        }
        next += channels;
    }
    return spans;
}

std::string universeChannelText(const UniverseChannel& where) {
    return std::to_string(where.universe) + "/" + std::to_string(where.channel);
}

const XModel* modelNamed(std::span<const XModel> models, const std::string& name) {
    const auto found =
        std::find_if(models.begin(), models.end(), [&](const XModel& m) { return m.name == name; });
    return found == models.end() ? nullptr : &*found;
}

std::optional<UniverseChannel> locate(std::span<const ShowSpan> spans, int64_t channel) {
    for (const ShowSpan& span : spans) {
        int64_t first = span.firstChannel;
        for (const ShowUniverse& u : span.universes) {
            // The range is half-open, and the result is 1-based within the universe. For example,
            // with a span from 1 over universes of 512 and 512, channel 600 is 2/88.
            if (channel >= first && channel < first + u.channels) {
                return UniverseChannel{u.number, channel - first + 1};
            }
            first += u.channels;
        }
    }
    return std::nullopt;
}

std::string dashedColourOrder(std::string_view order) {
    std::string dashed;
    for (const char c : order) {
        if (!dashed.empty()) dashed += '-';
        dashed += c;
    }
    return dashed;
}

bool PortSheet::matches() const {
    return std::all_of(outputs.begin(), outputs.end(),
                       [](const SheetOutput& o) { return o.mismatches.empty(); });
}

PortSheet portSheet(std::string xlightsName, std::span<const ShowSpan> spans,
                    std::span<const ControllerPort> ports, std::span<const XModel> models,
                    const TGlintraCtrl& record) {
    PortSheet sheet;
    sheet.xlightsName = std::move(xlightsName);
    const std::vector<fleet::PatchRow> rows = fleet::patchRowsOf(record, 0);
    // Null pixels are read from AdvNull and compared only when the record's output plan is not
    // simple; otherwise the controller's nulls count as 0.
    const bool perOutput = !fleet::outputPlan(record).simple;

    for (const auto& [output, portModels] : modelsByOutput(ports)) {
        SheetOutput row;
        row.output = static_cast<int>(output);
        for (const PortModel& m : portModels) {
            row.models.push_back({m.model, m.nodes, m.firstChannel});
        }
        // The output drives every pixel from the first model's first channel to the last one's
        // last, each node as many pixels as the port groups together.
        int64_t group = 1;
        // The port's settings are those of its first model, as xLights uploads them.
        const XModel* first =
            portModels.empty() ? nullptr : modelNamed(models, portModels[0].model);
        if (first && first->connection) {
            const XControllerConnection& c = *first->connection;
            if (c.colorOrder) row.colourOrder = dashedColourOrder(*c.colorOrder);
            if (c.reverse) row.reverse = *c.reverse != 0;
            // Negative null counts are taken as 0, and a group count below 1 as 1.
            row.nullPixels = std::max<int64_t>(c.startNulls.value_or(0), 0);
            group = std::max<int64_t>(c.groupCount.value_or(1), 1);
        }
        // For example, 100 nodes grouped by 2 after 3 nulls give 203 show pixels.
        row.showPixels = portSpan(portModels).nodes * group + row.nullPixels;
        if (!row.models.empty()) row.start = locate(spans, row.models.front().startChannel);

        // Output numbers are 1-based, so output N reads patch row N - 1. Any output beyond the
        // rows is reported as missing.
        if (output >= 1 && output <= static_cast<int64_t>(rows.size())) {
            const fleet::PatchRow& now = rows[static_cast<std::size_t>(output - 1)];
            // The output's physical pixels: its null pixels, then the pixels it drives.
            const int64_t nulls =
                perOutput ? record.AdvNull[static_cast<std::size_t>(output - 1)] : 0;
            // This count includes the nulls, matching showPixels, which also counts them.
            row.controllerPixels = now.pixels + nulls;
            row.controllerStart = UniverseChannel{now.startUniverse, now.startChannel};
            addPixelMismatch(row);
            addStartMismatch(row);
            if (perOutput && nulls != row.nullPixels) {
                row.mismatches.push_back("the show puts " + std::to_string(row.nullPixels) +
                                         " null pixels before this output, the controller " +
                                         std::to_string(nulls));
            }
        } else {
            // Even without a controller output, a start outside the controller's universes is
            // still reported.
            addStartMismatch(row);
            row.mismatches.push_back("the show puts models on output " + std::to_string(output) +
                                     ", the controller has " + std::to_string(rows.size()) +
                                     " outputs");
        }
        sheet.outputs.push_back(std::move(row));
    }
    return sheet;
}

}  // namespace glintra::show
