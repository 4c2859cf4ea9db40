#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "rules/fleet/PatchRows.h"
#include "rules/live/LivePatterns.h"

// Which controllers a light pattern reaches, and why each of the others is left out: the one
// rule behind the Live page's "Start sending" and glintra light.
//
// A controller can be lit when it runs its application (not its bootloader), listens to sACN or
// Art-Net (or the user chose one of them for every controller), has the output the pattern
// names, has no output whose universes the protocol cannot carry, and has an output with pixels.
//
// How the controllers were chosen decides what happens to one that cannot be lit:
//  - every controller found (the Live page with no controller selected): it is left out and
//    named, and the others are lit;
//  - controllers named one by one (glintra light's targets, the controllers selected in the
//    Fleet view): the whole run is refused, naming the first such controller, since the user
//    asked for that one in particular. Only a controller without pixels, which has nothing
//    that could go wrong, is named without stopping the others.
namespace glintra::live {

enum class Chosen { EveryFound, Named };

enum class Unlit {
    Bootloader,           // runs its bootloader: no outputs, no show data
    NotSacnOrArtNet,      // listens to BNM (or a protocol no controller should report)
    NoSuchOutput,         // the pattern names an output the controller does not have
    UniversesOutOfRange,  // an output's universes lie outside what the protocol carries
    NoPixels,             // no output has pixels
};

struct LeftOut {
    std::size_t controller = 0;  // index into the controllers given
    Unlit why = Unlit::NoPixels;
    // NotSacnOrArtNet: the protocol the controller listens to. UniversesOutOfRange: the
    // protocol it would be sent.
    uint8_t protocol = 0;
    // NoSuchOutput: the outputs it has, and the one the pattern names.
    int outputs = 0;
    int wanted = 0;
    // UniversesOutOfRange: the first output whose universes the protocol cannot carry.
    fleet::PatchRow row;

    bool operator==(const LeftOut&) const = default;
};

struct LightChoice {
    // The controllers lit, in the order given, and their outputs with pixels, each row carrying
    // the protocol it is sent (PatchRow::controller indexes the controllers given).
    std::vector<std::size_t> lit;
    std::vector<fleet::PatchRow> rows;
    // Every controller left out, in the order given.
    std::vector<LeftOut> leftOut;
    // Named controllers only: the first one that stops the run. When set, nothing is sent.
    std::optional<LeftOut> refusal;
};

// `protocol`: kProtocolSacn or kProtocolArtNet to send every controller that protocol whatever
// it listens to; nothing to send each the protocol it listens to.
LightChoice chooseLit(std::span<const TGlintraCtrl> controllers, std::optional<uint8_t> protocol,
                      const PatternSettings& pattern, Chosen chosen);

// The command line names its option where the window names its control; otherwise the two say
// the same.
enum class Wording { Window, CommandLine };

// Why `record` (the controller `left` is about) is left out, as one sentence naming it:
//   Glintra 16 MkII "Stage" at 10.77.0.34 (02:47:4c:00:00:34) listens to BNM, neither sACN nor
//   Art-Net; --protocol sends one anyway
// UTF-8.
std::string leftOutText(const TGlintraCtrl& record, const LeftOut& left, Wording wording);

}  // namespace glintra::live
