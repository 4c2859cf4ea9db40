/*
 * Turns controller records into patch rows. outputPlan decides how many outputs a record drives
 * and whether its simple settings or its per-output table lay them out. patchRowsOf expands a
 * simple layout onto a copy of the record, then reads each output's start, pixels and grouping
 * from that copy and derives its channel count and end. patchRows concatenates every record's
 * rows, tagging each with the record's index, so a record in its bootloader adds no rows.
 */
#include "rules/fleet/PatchRows.h"

#include <algorithm>

#include "rules/config/OutputLayout.h"
#include "rules/config/PixelLimits.h"
#include "rules/config/StartChannel.h"
#include "rules/fleet/TextUtf8.h"
#include "model/ControllerRules.h"

namespace glintra::fleet {

namespace {

// Legacy records carry per-output entries for 16 outputs only.
constexpr int kLegacyOutputs = 16;

bool isFourColour(const TGlintraCtrl& record) {
    // Current records store 1 for RGBW; the legacy flow treats any non-zero value as RGBW.
    return isLegacy(record) ? record.LedType != 0 : record.LedType == 1;
}

// Clamps NumDrivers to the stored DriverExpandable entries, so the span never reaches past the
// array however large the reported count is.
int usableOutputsOf(const TGlintraCtrl& record) {
    const std::size_t drivers =
        std::min<std::size_t>(record.NumDrivers, record.DriverExpandable.size());
    return config::usableOutputs(record.NumStrings, record.CondensedMode == 1,
                                 std::span<const uint8_t>(record.DriverExpandable.data(), drivers));
}

}  // namespace

std::string protocolName(uint8_t protocol) {
    switch (protocol) {
        case kProtocolSacn:
            return "sACN (E1.31)";
        case kProtocolArtNet:
            return "Art-Net";
        case kProtocolBnm:
            return "BNM";
        default:
            return "Protocol " + std::to_string(protocol);
    }
}

OutputPlan outputPlan(const TGlintraCtrl& record) {
    if (isInBootloader(record)) return {};
    // NumStrings is capped at kMaxOutputs first, so no later branch can plan more outputs than
    // that.
    const int outputs = std::min<int>(record.NumStrings, static_cast<int>(kMaxOutputs));
    if (isLegacy(record)) return {std::min(outputs, kLegacyOutputs), record.SacnUniv != 0};
    if (record.SimpleConfig & 1) return {outputs, true};
    // Per-output table: the outputs usable in the chip's mode, but never more than NumStrings asks
    // for.
    return {std::min(usableOutputsOf(record), outputs), false};
}

std::vector<PatchRow> patchRowsOf(const TGlintraCtrl& record, std::size_t controllerIndex) {
    const OutputPlan plan = outputPlan(record);
    const bool fourColour = isFourColour(record);
    // A copy, so the simple layout can rewrite AdvUniv, AdvChan and NumNodes without touching the
    // caller's record; with a per-output table the copy's values are the record's own.
    TGlintraCtrl layout = record;
    if (plan.simple) {
        const bool legacy = isLegacy(record);
        config::calculateSimpleOutputs(
            layout, plan.outputs,
            {legacy ? record.SacnUniv : record.AdvUniv[0],
             legacy ? record.SacnChan : record.AdvChan[0], record.NumNodes[0], fourColour});
    }

    std::vector<PatchRow> rows;
    rows.reserve(static_cast<std::size_t>(plan.outputs));
    for (int i = 0; i < plan.outputs; ++i) {
        PatchRow row;
        row.controller = controllerIndex;
        row.output = i + 1;
        row.protocol = record.Protocol;
        row.fourColour = fourColour;
        row.startUniverse = layout.AdvUniv[i];
        row.startChannel = layout.AdvChan[i];
        row.pixels = layout.NumNodes[i];
        // A grouping of 0 or less counts as 1. Example: 100 pixels grouped by 3 make (100 + 3 - 1)
        // / 3 = 34 groups, so 34 times channelsPerPixel channels; 64-bit arithmetic keeps pixels +
        // group - 1 from overflowing near the uint32 maximum.
        const int64_t group = std::max<int64_t>(layout.Grouping[i], 1);
        const int64_t groups = (int64_t{row.pixels} + group - 1) / group;
        row.channels = groups * config::channelsPerPixel(fourColour);
        const auto end = config::outputEnd({row.startUniverse, row.startChannel}, row.pixels,
                                           layout.Grouping[i], fourColour);
        row.endUniverse = end.universe;
        row.endChannel = end.channel;
        rows.push_back(row);
    }
    return rows;
}

std::vector<PatchRow> patchRows(std::span<const TGlintraCtrl> controllers) {
    std::vector<PatchRow> rows;
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        // Rows of each record follow those of the records before it, so the result is ordered by
        // controller, then by output.
        auto own = patchRowsOf(controllers[i], i);
        rows.insert(rows.end(), own.begin(), own.end());
    }
    return rows;
}

}  // namespace glintra::fleet
