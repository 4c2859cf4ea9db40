/*
 * Turns the show's port sheet into a controller's per-output table. showOutputs merges the ports
 * into one entry per output number and sorts each output's models by first channel. It takes the
 * first model's settings and notes later models that differ, smart remotes and channel gaps.
 * configureFromShow copies the target, moves it to the per-output table, then runs writeOutput on
 * each show output in ascending order and stops at the first refusal. Afterwards, any output not
 * taken from the show whose channels overlap a show output is set to 0 pixels, with a note.
 */
#include "rules/show/ShowOutputs.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "model/ColourOrders.h"
#include "model/ControllerRules.h"
#include "rules/config/ConfigDraft.h"
#include "rules/config/OutputLayout.h"
#include "rules/config/PixelLimits.h"
#include "rules/config/StartChannel.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::show {

namespace {

constexpr int64_t kMost16Bit = 65535;  // universes and grouping are 16-bit
constexpr int64_t kMostBrightness = 100;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Remotes 1 to 26 are shown as letters, 1 giving "A" and 3 giving "C"; any other number, 0 or 27
// included, is written as digits.
std::string remoteLetter(int64_t remote) {
    return remote >= 1 && remote <= 26 ? std::string(1, static_cast<char>('A' + remote - 1))
                                       : std::to_string(remote);
}

// Null when no model of that name exists or the model has no connection settings.
const XControllerConnection* connectionOf(std::span<const XModel> models, const std::string& name) {
    const XModel* model = modelNamed(models, name);
    return model && model->connection ? &*model->connection : nullptr;
}

template <typename T>
std::string valueText(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// A note for a later model on the port that asks for another value of a setting the output
// takes from its first model.
template <typename T>
void noteDiffering(const char* setting, const std::optional<T>& first, const std::optional<T>& own,
                   const std::string& firstName, const std::string& ownName, ShowOutput& out) {
    // Nothing is noted when the later model leaves the setting empty or asks for the same value;
    // an empty first value is described as the controller's.
    if (!own || own == first) return;
    out.notes.push_back("model " + quoted(ownName) + " asks for " + setting + " " +
                        valueText(*own) + "; output " + std::to_string(out.output) + " takes " +
                        (first ? valueText(*first) : std::string("the controller's")) + " from " +
                        quoted(firstName) + ", the first model on it");
}

void noteRemotesAndGaps(std::span<const PortModel> models, ShowOutput& out) {
    // Holds the highest channel covered by earlier models; 0 means no model has been seen yet, so
    // the first model never reports a gap.
    int64_t reached = 0;
    for (const PortModel& m : models) {
        if (m.smartRemote > 0) {
            out.notes.push_back("model " + quoted(m.model) + " is on smart remote " +
                                remoteLetter(m.smartRemote) + " of output " +
                                std::to_string(out.output) +
                                ": these controllers have no smart receivers, so it counts on "
                                "the output itself");
        }
        // Example: a model on channels 1 to 300 followed by one starting at 451 leaves reached at
        // 300, so channels 301 to 450 are reported.
        if (reached > 0 && m.firstChannel > reached + 1) {
            out.notes.push_back("the show leaves channels " + std::to_string(reached + 1) + " to " +
                                std::to_string(m.firstChannel - 1) + " before " + quoted(m.model) +
                                " unused: output " + std::to_string(out.output) +
                                " drives pixels there too");
        }
        // The max keeps a short model lying inside an earlier, longer one from pulling reached
        // back.
        reached = std::max(reached, m.firstChannel + m.channels - 1);
    }
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The index is into the controller's RGB or RGBW order list, looked up after upper-casing and
// dashing the show's text; it is nullopt when the list has no such entry.
std::optional<uint8_t> colourOrderIndex(const std::string& order, bool fourColour) {
    const std::vector<std::string> list = fourColour ? buildRgbwList() : buildRgbList();
    const auto found = std::find(list.begin(), list.end(), dashedColourOrder(upper(order)));
    if (found == list.end()) return std::nullopt;
    return static_cast<uint8_t>(found - list.begin());
}

// Lexical position of a universe and channel, for comparing where outputs lie.
int64_t position(int64_t universe, int64_t channel) {
    // The order holds while channels stay below 1024: universe 1 channel 512 gives 1536, universe
    // 2 channel 1 gives 2049.
    return universe * 1024 + channel;
}

// An output configured from the show, with its start and end as position values and as text for
// notes.
struct Placed {
    int output = 0;
    int64_t from = 0;
    int64_t to = 0;
    std::string text;  // "5/1 to 5/450"
};

// The record's outputs on the per-output table, each where it lies now.
void toPerOutputTable(TGlintraCtrl& rec) {
    const fleet::OutputPlan plan = fleet::outputPlan(rec);
    // Only a simple output plan is converted; any other record is left as it is.
    if (!plan.simple) return;
    const bool legacy = isLegacy(rec);
    const std::vector<fleet::PatchRow> rows = fleet::patchRowsOf(rec, 0);
    const bool fourColour = !rows.empty() && rows.front().fourColour;
    // Lays the simple outputs out from the record's start universe and channel. Legacy controllers
    // take these from the sACN fields, others from the first per-output entry. Output 1's pixel
    // count and colour mode are used, and only then is the per-output table switched on.
    config::calculateSimpleOutputs(
        rec, plan.outputs,
        {legacy ? rec.SacnUniv : rec.AdvUniv[0], legacy ? rec.SacnChan : rec.AdvChan[0],
         rec.NumNodes[0], fourColour});
    config::usePerOutputTable(rec);
}

// Why the show's output cannot be given to the record's output, or empty when it was written.
std::string writeOutput(const ShowOutput& show, std::span<const ShowSpan> spans,
                        const config::ConfigDraft& draft, bool fourColour, TGlintraCtrl& rec,
                        std::vector<std::string>& notes) {
    const std::string output = "output " + std::to_string(show.output);
    const int64_t perPixel = config::channelsPerPixel(fourColour);
    // Every refusal below is returned before rec is touched, so a refused output leaves the record
    // unchanged.
    if (show.span.channelsPerNode != perPixel) {
        return output + " carries " + std::to_string(show.span.channelsPerNode) +
               " channel(s) per pixel in the show, but the controller is set to " +
               (fourColour ? "4-colour (RGBW)" : "3-colour (RGB)") + " pixels";
    }
    // The draft was made from the target before conversion, so its limits reflect the controller
    // as found.
    const int64_t most = draft.maxPixelsPerOutput();
    if (show.pixels > most) {
        return output + ": the show has " + std::to_string(show.pixels) +
               " pixels there, the output drives at most " + std::to_string(most);
    }
    // The null limit depends on the firmware type and the record's MaxPixels.
    const int64_t mostNulls = config::nullPixelLimit(draft.legacy(), rec.MaxPixels);
    if (show.nulls > mostNulls) {
        return output + ": the show puts " + std::to_string(show.nulls) +
               " null pixels before it, the controller takes at most " + std::to_string(mostNulls);
    }
    const std::optional<UniverseChannel> start = locate(spans, show.span.firstChannel);
    // An empty result means the show's channel lies outside this controller's spans.
    if (!start) {
        return output + ": the show starts it at channel " +
               std::to_string(show.span.firstChannel) + ", outside this controller's universes";
    }
    // The universe must fit 16 bits, and the channel may be no later than the highest start the
    // controller accepts for this colour mode.
    if (start->universe > kMost16Bit || start->channel > config::highestStartChannel(fourColour)) {
        return output + ": the show starts it at " + universeChannelText(*start) +
               ", where the controller cannot start an output (channel " +
               std::to_string(config::highestStartChannel(fourColour)) + " at most)";
    }
    // Without a group from the show, the record's current grouping for this output is used, with 0
    // read as 1. show.output is 1-based, and the caller has already checked it against the output
    // count.
    const int64_t group = show.group.value_or(std::max<int64_t>(rec.Grouping[show.output - 1], 1));
    if (group < 1 || group > kMost16Bit) {
        return output + ": group count " + std::to_string(group) + " is beyond 1 to 65535";
    }
    // Only a grouping of more than 1 from the show needs firmware support, which the draft's
    // holdLastFrame flag decides.
    if (show.group && *show.group > 1 && !draft.holdLastFrame()) {
        return output + ": the show groups its pixels by " + std::to_string(*show.group) +
               ", and the controller's firmware has no grouping";
    }
    // The controller fills each universe with its channels and goes on in the next universe; the
    // show must lay the output's channels out the same way, or its pixels would arrive shifted.
    const config::UniverseChannel end =
        config::outputEnd({start->universe, start->channel}, show.pixels, group, fourColour);
    // Ceiling division: 100 pixels grouped by 3 give 34 groups, and each group takes one pixel's
    // channels in the show.
    const int64_t groups = (show.pixels + group - 1) / group;
    if (groups > 0) {
        const std::optional<UniverseChannel> showEnd =
            locate(spans, show.span.firstChannel + groups * perPixel - 1);
        if (!showEnd) {
            return output + " runs past the universes xLights gives this controller";
        }
        // A mismatch means the show crosses universe boundaries elsewhere than the controller,
        // which takes channelsPerUniverse channels from each universe.
        if (showEnd->universe != end.universe || showEnd->channel != end.channel) {
            return output + " runs from " + universeChannelText(*start) + " to " +
                   universeChannelText(*showEnd) +
                   " in the show, but the controller would lay it out to " +
                   universeChannelText({end.universe, end.channel}) + ": it takes " +
                   std::to_string(config::channelsPerUniverse(fourColour)) + " channels of " +
                   (fourColour ? "4-colour" : "3-colour") +
                   " pixels from each universe, one universe after the other";
        }
    }
    // Brightness is range-checked even when the firmware will only note it.
    if (show.brightness && (*show.brightness < 0 || *show.brightness > kMostBrightness)) {
        return output + ": brightness " + std::to_string(*show.brightness) +
               " is beyond 0 to 100 %";
    }
    const int64_t mostZig =
        config::zigZagLimit(draft.legacy(), draft.sixteenOutputs(), rec.MaxPixels);
    // The zig-zag limit depends on the legacy flag, the 16-output flag and MaxPixels.
    if (show.zigZag && (*show.zigZag < 0 || *show.zigZag > mostZig)) {
        return output + ": zig-zag " + std::to_string(*show.zigZag) + " is beyond 0 to " +
               std::to_string(mostZig);
    }
    // Index into the record's per-output arrays.
    const std::size_t i = static_cast<std::size_t>(show.output - 1);
    if (show.colourOrder) {
        // On legacy controllers the colour order is only noted, never written, so an unknown order
        // is not refused there.
        if (isLegacy(rec)) {
            notes.push_back(output + ": colour order " +
                            dashedColourOrder(upper(*show.colourOrder)) +
                            " is left alone on this controller; set it in its configuration");
        } else if (const auto index = colourOrderIndex(*show.colourOrder, fourColour)) {
            rec.AdvRgbOrder[i] = *index;
        } else {
            return output + ": the show asks for colour order " + *show.colourOrder +
                   ", which the controller does not offer for " +
                   (fourColour ? "4-colour" : "3-colour") + " pixels";
        }
    }
    // Universe and channel have passed the 16-bit and start-channel checks above before being
    // narrowed.
    rec.NumNodes[i] = static_cast<uint32_t>(show.pixels);
    rec.AdvNull[i] = static_cast<uint8_t>(show.nulls);
    rec.AdvUniv[i] = static_cast<uint16_t>(start->universe);
    rec.AdvChan[i] = static_cast<uint16_t>(start->channel);
    // Optional settings the show leaves empty keep the record's value.
    if (show.reverse) rec.AdvReverse[i] = *show.reverse ? 1 : 0;
    if (show.group) rec.Grouping[i] = static_cast<uint16_t>(*show.group);
    if (show.zigZag) rec.AdvZig[i] = static_cast<uint16_t>(*show.zigZag);
    if (show.brightness) {
        // Brightness is written only under the same holdLastFrame flag that allows grouping.
        if (draft.holdLastFrame()) {
            rec.Brightness[i] = static_cast<uint8_t>(*show.brightness);
        } else {
            notes.push_back(output + ": brightness " + std::to_string(*show.brightness) +
                            " % is left alone; the controller's firmware has no brightness "
                            "per output");
        }
    }
    // Gamma is never written; it only yields a note.
    if (show.gamma) {
        notes.push_back(output + ": gamma " + valueText(*show.gamma) +
                        " is left alone; the controller keeps one gamma for all its outputs");
    }
    return {};
}

}  // namespace

std::vector<ShowOutput> showOutputs(std::span<const ControllerPort> ports,
                                    std::span<const XModel> models) {
    // The std::map keys by port number, so outputs come out in ascending order, and a port listed
    // under several xLights controllers merges into one.
    std::map<int64_t, std::vector<PortModel>> byOutput;
    for (const ControllerPort& port : ports) {
        auto& on = byOutput[port.port];
        on.insert(on.end(), port.models.begin(), port.models.end());
    }
    std::vector<ShowOutput> outputs;
    for (auto& [number, on] : byOutput) {
        // The stable sort keeps models with the same first channel in the order their ports listed
        // them, so the choice of lead model is repeatable.
        std::stable_sort(on.begin(), on.end(), [](const PortModel& a, const PortModel& b) {
            return a.firstChannel < b.firstChannel;
        });
        ShowOutput out;
        out.output = static_cast<int>(number);
        out.span = portSpan(on);
        // The lead model's connection supplies every setting. Without one (no models, an unknown
        // model or no connection), the output keeps only its span and defaults.
        const XControllerConnection* lead =
            on.empty() ? nullptr : connectionOf(models, on.front().model);
        if (lead) {
            out.colourOrder = lead->colorOrder;
            // The connection stores reverse as a number; any nonzero value means reversed.
            if (lead->reverse) out.reverse = *lead->reverse != 0;
            out.group = lead->groupCount;
            out.brightness = lead->brightness;
            out.zigZag = lead->zigZag;
            out.gamma = lead->gamma;
            // Negative start nulls are read as 0.
            out.nulls = std::max<int64_t>(lead->startNulls.value_or(0), 0);
        }
        // Example: 50 nodes with group count 3 give 150 physical pixels; a missing or non-positive
        // group counts as 1.
        out.pixels = out.span.nodes * std::max<int64_t>(out.group.value_or(1), 1);
        noteRemotesAndGaps(on, out);
        // Only colour order, reverse, group count and brightness are compared. Later entries for
        // the lead model itself, and models without a connection, are skipped.
        for (std::size_t k = 1; lead && k < on.size(); ++k) {
            const XControllerConnection* own = connectionOf(models, on[k].model);
            if (!own || on[k].model == on.front().model) continue;
            const std::string& name = on.front().model;
            noteDiffering("colour order", lead->colorOrder, own->colorOrder, name, on[k].model,
                          out);
            noteDiffering("reverse", lead->reverse, own->reverse, name, on[k].model, out);
            noteDiffering("group count", lead->groupCount, own->groupCount, name, on[k].model, out);
            noteDiffering("brightness", lead->brightness, own->brightness, name, on[k].model, out);
        }
        outputs.push_back(std::move(out));
    }
    return outputs;
}

ShowConfiguration configureFromShow(const TGlintraCtrl& target, std::span<const ShowSpan> spans,
                                    std::span<const ControllerPort> ports,
                                    std::span<const XModel> models) {
    ShowConfiguration result;
    // Works on a copy. The target is only read, and makeConfigDraft sees it before conversion to
    // the per-output table.
    result.record = target;
    TGlintraCtrl& rec = result.record;
    toPerOutputTable(rec);
    // The output count and colour mode are read after the conversion, the colour mode from the
    // first row.
    const std::vector<fleet::PatchRow> before = fleet::patchRowsOf(rec, 0);
    const int outputs = static_cast<int>(before.size());
    const bool fourColour = !before.empty() && before.front().fourColour;
    const config::ConfigDraft draft = config::makeConfigDraft(target);

    for (const ShowOutput& show : showOutputs(ports, models)) {
        // An output number outside 1 to the output count refuses the whole import. Outputs written
        // earlier stay in the returned record, but the refusal marks it invalid.
        if (show.output < 1 || show.output > outputs) {
            result.refusal = "the show puts models on output " + std::to_string(show.output) +
                             ", the controller has " + std::to_string(outputs) + " outputs";
            return result;
        }
        // writeOutput may push its own notes (colour order, brightness, gamma) before this
        // output's notes from showOutputs are appended.
        std::string refusal = writeOutput(show, spans, draft, fourColour, rec, result.notes);
        if (!refusal.empty()) {
            result.refusal = std::move(refusal);
            return result;
        }
        result.notes.insert(result.notes.end(), show.notes.begin(), show.notes.end());
        result.outputs.push_back(show.output);
    }

    // The outputs the show leaves alone keep their settings, unless they would take channels the
    // show gives an output of its own.
    const std::vector<fleet::PatchRow> after = fleet::patchRowsOf(rec, 0);
    std::vector<Placed> placed;
    for (const int output : result.outputs) {
        const fleet::PatchRow& row = after[static_cast<std::size_t>(output - 1)];
        // Outputs with no channels cannot overlap anything and are not placed.
        if (row.channels <= 0) continue;
        placed.push_back({output, position(row.startUniverse, row.startChannel),
                          position(row.endUniverse, row.endChannel),
                          universeChannelText({row.startUniverse, row.startChannel}) + " to " +
                              universeChannelText({row.endUniverse, row.endChannel})});
    }
    for (const fleet::PatchRow& row : after) {
        const bool fromShow = std::find(result.outputs.begin(), result.outputs.end(), row.output) !=
                              result.outputs.end();
        // Only outputs the show left alone are checked against the placed ones.
        if (fromShow || row.channels <= 0) continue;
        const int64_t from = position(row.startUniverse, row.startChannel);
        const int64_t to = position(row.endUniverse, row.endChannel);
        for (const Placed& other : placed) {
            // Closed ranges overlap unless one ends before the other starts, so a shared endpoint
            // counts as overlap.
            if (from > other.to || other.from > to) continue;
            // Zeroing the pixel count is the only change made to a clashing output, and only the
            // first clash found is noted.
            rec.NumNodes[static_cast<std::size_t>(row.output - 1)] = 0;
            result.notes.push_back(
                "output " + std::to_string(row.output) + " (" + std::to_string(row.pixels) +
                " pixels) would take channels the show gives output " +
                std::to_string(other.output) + " (" + other.text + "): it is set to 0 pixels");
            break;
        }
    }
    return result;
}

}  // namespace glintra::show
