/*
 * Decides which controllers a light pattern can be sent to. whyUnlit checks the bootloader, the
 * protocol, the output the pattern names and the universe range, in that order, returning the
 * first reason that fails or else appending the controller's rows. chooseLit collects lit indices,
 * rows and left-out reasons, and for named controllers keeps the first reason other than NoPixels
 * as the refusal. leftOutText turns a reason into one sentence.
 */
#include "rules/live/LightTargets.h"

#include "model/ControllerRules.h"

namespace glintra::live {

namespace {

bool listensToShowData(uint8_t protocol) {
    return protocol == kProtocolSacn || protocol == kProtocolArtNet;
}

// Why the controller cannot be lit, or nothing; `rows` gets its outputs with pixels, each
// carrying the protocol it is sent.
std::optional<LeftOut> whyUnlit(const TGlintraCtrl& record, std::size_t index,
                                std::optional<uint8_t> protocol, const PatternSettings& pattern,
                                std::vector<fleet::PatchRow>& rows) {
    LeftOut left;
    left.controller = index;
    if (isInBootloader(record)) {
        left.why = Unlit::Bootloader;
        return left;
    }
    // A chosen protocol overrides the controller's own, so only an unforced BNM or unknown
    // protocol is refused here.
    if (!protocol && !listensToShowData(record.Protocol)) {
        left.why = Unlit::NotSacnOrArtNet;
        left.protocol = record.Protocol;
        return left;
    }
    const uint8_t sent = protocol.value_or(record.Protocol);
    // Rows are built before the output check, so the named output is compared with the outputs the
    // record really drives, not with NumStrings.
    std::vector<fleet::PatchRow> own = fleet::patchRowsOf(record, index);
    const bool oneOutput = pattern.pattern == Pattern::Outputs || pattern.pattern == Pattern::Walk;
    if (oneOutput && pattern.output && *pattern.output > static_cast<int>(own.size())) {
        left.why = Unlit::NoSuchOutput;
        left.outputs = static_cast<int>(own.size());
        left.wanted = *pattern.output;
        return left;
    }
    // sACN numbers universes from 1, Art-Net from 0; the first output with channels that falls
    // outside this range stops the whole controller.
    const int64_t lowest = sent == kProtocolSacn ? 1 : 0;
    const int64_t highest = sent == kProtocolSacn ? kHighestSacnUniverse : kHighestArtNetUniverse;
    std::vector<fleet::PatchRow> lit;
    for (fleet::PatchRow& row : own) {
        row.protocol = sent;
        if (row.channels <= 0) continue;
        // Data the protocol cannot carry would be left out without a word: the controller is
        // left out instead, and said so.
        if (row.startUniverse < lowest || row.endUniverse > highest) {
            left.why = Unlit::UniversesOutOfRange;
            left.protocol = sent;
            left.row = row;
            return left;
        }
        lit.push_back(row);
    }
    // No output had channels, or the plan had no outputs at all; NoPixels is the one reason that
    // never refuses a named run.
    if (lit.empty()) {
        left.why = Unlit::NoPixels;
        return left;
    }
    // Appended only after every output passed, so a controller's rows are either all in `rows` or
    // all absent.
    rows.insert(rows.end(), lit.begin(), lit.end());
    return std::nullopt;
}

}  // namespace

LightChoice chooseLit(std::span<const TGlintraCtrl> controllers, std::optional<uint8_t> protocol,
                      const PatternSettings& pattern, Chosen chosen) {
    LightChoice choice;
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        const auto left = whyUnlit(controllers[i], i, protocol, pattern, choice.rows);
        if (!left) {
            choice.lit.push_back(i);
            continue;
        }
        choice.leftOut.push_back(*left);
        // Only the first failing controller becomes the refusal; later ones still go into leftOut.
        // With EveryFound the refusal stays empty.
        if (chosen == Chosen::Named && left->why != Unlit::NoPixels && !choice.refusal) {
            choice.refusal = *left;
        }
    }
    return choice;
}

std::string leftOutText(const TGlintraCtrl& record, const LeftOut& left, Wording wording) {
    const std::string name = fleet::controllerName(record);
    switch (left.why) {
        case Unlit::Bootloader:
            return name + " runs its bootloader and takes no show data";
        case Unlit::NotSacnOrArtNet:
            return name + " listens to " + fleet::protocolName(left.protocol) +
                   ", neither sACN nor Art-Net; " +
                   (wording == Wording::CommandLine
                        ? "--protocol sends one anyway"
                        : "choose sACN or Art-Net in the Protocol box to send one anyway");
        case Unlit::NoSuchOutput:
            return name + " has " + std::to_string(left.outputs) + " output(s), not " +
                   std::to_string(left.wanted);
        case Unlit::UniversesOutOfRange: {
            const bool sacn = left.protocol == kProtocolSacn;
            return "output " + std::to_string(left.row.output) + " of " + name +
                   " takes universes " + std::to_string(left.row.startUniverse) + " to " +
                   std::to_string(left.row.endUniverse) + "; " +
                   fleet::protocolName(left.protocol) + " carries " + (sacn ? "1" : "0") + " to " +
                   std::to_string(sacn ? kHighestSacnUniverse : kHighestArtNetUniverse);
        }
        // Falls through to the shared sentence after the switch, which also answers any value
        // outside the enum.
        case Unlit::NoPixels:
            break;
    }
    return name + " has no output with pixels";
}

}  // namespace glintra::live
