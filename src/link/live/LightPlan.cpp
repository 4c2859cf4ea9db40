#include "link/live/LightPlan.h"

#include <algorithm>
#include <map>
#include <memory>

#include "model/ControllerRules.h"
#include "rules/config/StartChannel.h"
#include "rules/fleet/PatchRows.h"

namespace glintra {

namespace {

using Levels = std::map<live::UniverseKey, std::vector<uint8_t>>;

struct Targeted {
    fleet::PatchRow row;
    live::Protocol protocol;
};

// Where one pixel (group) of a row lies: its universe and first channel (from 0).
struct Place {
    int64_t universe;
    int64_t channel;
};

Place placeOf(const fleet::PatchRow& row, int64_t group) {
    const int64_t perUniverse = rules::channelsPerUniverse(row.fourColour);
    const int64_t offset = (row.startChannel - 1) + group * rules::channelsPerPixel(row.fourColour);
    return {row.startUniverse + offset / perUniverse, offset % perUniverse};
}

int64_t groupsOf(const fleet::PatchRow& row) {
    return row.channels / rules::channelsPerPixel(row.fourColour);
}

void paint(Levels& levels, live::Protocol protocol, const fleet::PatchRow& row, int64_t group,
           const std::array<uint8_t, 4>& colour) {
    const Place place = placeOf(row, group);
    auto found = levels.find({protocol, static_cast<uint16_t>(place.universe)});
    if (found == levels.end()) return;
    std::vector<uint8_t>& slots = found->second;
    const int channels = rules::channelsPerPixel(row.fourColour);
    for (int c = 0; c < channels; ++c) {
        const auto at = static_cast<std::size_t>(place.channel + c);
        if (at < slots.size()) slots[at] = colour[static_cast<std::size_t>(c)];
    }
}

constexpr std::array<std::array<uint8_t, 4>, 7> kBars{{
    {255, 0, 0, 0},
    {0, 255, 0, 0},
    {0, 0, 255, 0},
    {255, 255, 0, 0},
    {0, 255, 255, 0},
    {255, 0, 255, 0},
    {255, 255, 255, 0},
}};

// The levels of every universe at `sinceStart`: dark, then the pattern painted over it.
void drawPattern(const std::vector<Targeted>& rows, const LightRequest& request, int outputs,
                 std::chrono::nanoseconds sinceStart, Levels& levels) {
    for (auto& [key, slots] : levels) std::fill(slots.begin(), slots.end(), 0);
    const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceStart).count();
    const int64_t tenths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count() / 100;
    for (const Targeted& t : rows) {
        const fleet::PatchRow& row = t.row;
        const int64_t groups = groupsOf(row);
        switch (request.pattern) {
            case LightPattern::Outputs: {
                const int lit = request.output ? *request.output
                                               : static_cast<int>(seconds % outputs) + 1;
                if (row.output != lit) break;
                for (int64_t g = 0; g < groups; ++g) paint(levels, t.protocol, row, g, request.colour);
                break;
            }
            case LightPattern::Walk:
                if (row.output != request.output.value_or(1) || groups == 0) break;
                paint(levels, t.protocol, row, tenths % groups, request.colour);
                break;
            case LightPattern::Solid:
                for (int64_t g = 0; g < groups; ++g) paint(levels, t.protocol, row, g, request.colour);
                break;
            case LightPattern::Bars: {
                const auto& colour = kBars[static_cast<std::size_t>(row.output - 1) % kBars.size()];
                for (int64_t g = 0; g < groups; ++g) paint(levels, t.protocol, row, g, colour);
                break;
            }
        }
    }
}

QString describe(const TGlintraCtrl& record) {
    const fleet::ControllerIdentity id = fleet::identityOf(record);
    return QString::fromStdString(fleet::describe(id));
}

}  // namespace

std::optional<LightPattern> parsePattern(std::string_view name) {
    for (LightPattern p : {LightPattern::Outputs, LightPattern::Walk, LightPattern::Solid,
                           LightPattern::Bars}) {
        if (name == patternName(p)) return p;
    }
    return std::nullopt;
}

const char* patternName(LightPattern pattern) {
    switch (pattern) {
        case LightPattern::Outputs:
            return "outputs";
        case LightPattern::Walk:
            return "walk";
        case LightPattern::Solid:
            return "solid";
        case LightPattern::Bars:
            return "bars";
    }
    return "";
}

LightPlan planLight(const std::vector<TGlintraCtrl>& targets, const LightRequest& request,
                    QString& problem) {
    LightPlan plan;
    std::vector<Targeted> rows;
    // Per universe: how many slots it needs and the controllers it goes to.
    std::map<live::UniverseKey, std::pair<std::size_t, std::vector<QHostAddress>>> universes;
    int mostOutputs = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const TGlintraCtrl& record = targets[i];
        if (isInBootloader(record)) {
            problem = QStringLiteral("%1 runs its bootloader and takes no show data")
                          .arg(describe(record));
            return {};
        }
        live::Protocol protocol;
        if (record.Protocol == fleet::kProtocolSacn) {
            protocol = live::Protocol::Sacn;
        } else if (record.Protocol == fleet::kProtocolArtNet) {
            protocol = live::Protocol::ArtNet;
        } else if (request.protocol) {
            protocol = *request.protocol;
        } else {
            problem = QStringLiteral("%1 listens to %2, neither sACN nor Art-Net; --protocol "
                                     "sends one anyway")
                          .arg(describe(record),
                               QString::fromStdString(fleet::protocolName(record.Protocol)));
            return {};
        }
        if (request.protocol && *request.protocol != protocol) {
            plan.warnings.push_back(
                QStringLiteral("%1 is set to %2; sending %3 as asked")
                    .arg(describe(record),
                         QString::fromStdString(fleet::protocolName(record.Protocol)),
                         *request.protocol == live::Protocol::Sacn ? QStringLiteral("sACN")
                                                                   : QStringLiteral("Art-Net")));
            protocol = *request.protocol;
        }
        const auto own = fleet::patchRowsOf(record, i);
        if (request.output && *request.output > static_cast<int>(own.size()) &&
            (request.pattern == LightPattern::Outputs || request.pattern == LightPattern::Walk)) {
            problem = QStringLiteral("%1 has %2 output(s), not %3")
                          .arg(describe(record))
                          .arg(own.size())
                          .arg(*request.output);
            return {};
        }
        mostOutputs = std::max(mostOutputs, static_cast<int>(own.size()));
        const QHostAddress address(QString::fromStdString(addressText(record.CurrentIP)));
        const int64_t lowest = protocol == live::Protocol::Sacn ? e131::kFirstUniverse : 0;
        const int64_t highest =
            protocol == live::Protocol::Sacn ? e131::kLastUniverse : artnet::kMaxPortAddress;
        for (const fleet::PatchRow& row : own) {
            if (row.channels <= 0) continue;
            if (row.startUniverse < lowest || row.endUniverse > highest) {
                problem = QStringLiteral("output %1 of %2 takes universes %3 to %4, outside %5 "
                                         "to %6")
                              .arg(row.output)
                              .arg(describe(record))
                              .arg(row.startUniverse)
                              .arg(row.endUniverse)
                              .arg(lowest)
                              .arg(highest);
                return {};
            }
            rows.push_back({row, protocol});
            for (int64_t u = row.startUniverse; u <= row.endUniverse; ++u) {
                auto& [size, to] = universes[{protocol, static_cast<uint16_t>(u)}];
                // The universe's frame reaches the last channel any output uses there.
                const std::size_t used =
                    u == row.endUniverse ? static_cast<std::size_t>(row.endChannel)
                                         : static_cast<std::size_t>(
                                               rules::channelsPerUniverse(row.fourColour));
                size = std::max(size, used);
                if (std::find(to.begin(), to.end(), address) == to.end()) to.push_back(address);
            }
        }
    }
    if (universes.empty()) {
        problem = QStringLiteral("the targets have no output with pixels: nothing to light");
        return {};
    }

    auto levels = std::make_shared<Levels>();
    for (const auto& [key, entry] : universes) {
        LiveStream stream;
        stream.protocol = key.protocol;
        stream.universe = key.universe;
        // Multicast sACN reaches every controller of the universe at once.
        if (key.protocol == live::Protocol::ArtNet || request.unicast) stream.unicastTo = entry.second;
        stream.levels.assign(std::max<std::size_t>(entry.first, 1), 0);
        (*levels)[key] = stream.levels;
        plan.streams.push_back(std::move(stream));
        ++plan.universesPerProtocol[key.protocol];
        if (key.protocol == live::Protocol::Sacn) ++plan.sacnUniverses;
    }
    plan.maker = [rows, request, mostOutputs, levels](std::chrono::nanoseconds sinceStart,
                                                      std::vector<LiveStream>& streams) {
        drawPattern(rows, request, std::max(mostOutputs, 1), sinceStart, *levels);
        for (LiveStream& stream : streams) {
            const auto& drawn = (*levels)[{stream.protocol, stream.universe}];
            std::copy(drawn.begin(), drawn.end(), stream.levels.begin());
        }
    };
    return plan;
}

}  // namespace glintra
