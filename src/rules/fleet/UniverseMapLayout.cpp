#include "rules/fleet/UniverseMapLayout.h"

#include <algorithm>
#include <map>
#include <utility>

#include "rules/config/StartChannel.h"

namespace glintra::fleet {

namespace {

// No protocol numbers a universe above this. A record whose pixel count would run an output
// past it (a damaged or hostile poll reply can claim four billion pixels) is drawn up to it,
// so the map never lays out millions of columns.
constexpr int64_t kHighestUniverse = 65535;

struct Span {
    int64_t first;
    int64_t last;
};

Span universesOf(const PatchRow& row) {
    const int64_t first = std::clamp<int64_t>(row.startUniverse, 0, kHighestUniverse);
    return {first, std::clamp<int64_t>(row.endUniverse, first, kHighestUniverse)};
}

// One column per used universe, one per run of unused ones between them.
std::vector<MapColumn> columnsFor(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<MapColumn> columns;
    int64_t next = 0;  // the first universe after the columns so far
    for (const Span& span : spans) {
        const int64_t from = columns.empty() ? span.first : std::max(span.first, next);
        if (!columns.empty() && from > next) columns.push_back({next, from - 1, true});
        for (int64_t u = from; u <= span.last; ++u) columns.push_back({u, u, false});
        if (columns.empty() || span.last + 1 > next) next = std::max(next, span.last + 1);
    }
    return columns;
}

// The start of channel `channel` of `universe` for an output of this kind.
double positionOf(const MapSection& section, const PatchRow& row, int64_t universe,
                  int64_t channel) {
    const double perUniverse = config::channelsPerUniverse(row.fourColour);
    return section.columnOf(universe) + static_cast<double>(channel - 1) / perUniverse;
}

// A universe and channel with the channel inside the universe. A record may claim a start
// channel past its universe's end (channel 515 of a universe of 510): the output's data then
// goes on in the following universes, as the end the record's pixels reach is counted. A
// channel below 1 is taken as the universe's first.
struct Place {
    int64_t universe;
    int64_t channel;
};

Place carried(int64_t universe, int64_t channel, int64_t perUniverse) {
    channel = std::max<int64_t>(channel, 1);
    universe += (channel - 1) / perUniverse;
    channel = (channel - 1) % perUniverse + 1;
    if (universe > kHighestUniverse) return {kHighestUniverse, perUniverse};
    return {std::max<int64_t>(universe, 0), channel};
}

MapStretch stretchOf(const MapSection& section, const PatchRow& row, int64_t fromUniverse,
                     int64_t fromChannel, int64_t toUniverse, int64_t toChannel) {
    const int64_t perUniverse = config::channelsPerUniverse(row.fourColour);
    const Place from = carried(fromUniverse, fromChannel, perUniverse);
    const Place to = carried(toUniverse, toChannel, perUniverse);
    const double start = positionOf(section, row, from.universe, from.channel);
    return {start, std::max(start, positionOf(section, row, to.universe, to.channel + 1))};
}

}  // namespace

int MapSection::columnOf(int64_t universe) const {
    const auto at = std::lower_bound(
        columns.begin(), columns.end(), universe,
        [](const MapColumn& column, int64_t u) { return column.lastUniverse < u; });
    if (at == columns.end() || at->firstUniverse > universe) return -1;
    return static_cast<int>(at - columns.begin());
}

UniverseMapLayout layoutUniverseMap(std::span<const PatchRow> rows,
                                    std::span<const Conflict> conflicts) {
    std::map<uint8_t, std::vector<Span>> used;
    for (const PatchRow& row : rows) {
        if (row.channels > 0) used[row.protocol].push_back(universesOf(row));
    }

    UniverseMapLayout layout;
    std::map<uint8_t, std::size_t> sectionOf;
    for (auto& [protocol, spans] : used) {
        sectionOf[protocol] = layout.sections.size();
        layout.sections.push_back({protocol, columnsFor(std::move(spans)), {}});
    }
    // Where each output's lane is, to mark overlaps on it.
    std::map<std::pair<std::size_t, int>, std::pair<std::size_t, std::size_t>> laneOf;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PatchRow& row = rows[i];
        if (row.channels <= 0) continue;
        MapSection& section = layout.sections[sectionOf[row.protocol]];
        laneOf[{row.controller, row.output}] = {sectionOf[row.protocol], section.lanes.size()};
        section.lanes.push_back({i, row.controller, row.output,
                                 stretchOf(section, row, row.startUniverse, row.startChannel,
                                           row.endUniverse, row.endChannel),
                                 {}});
    }

    for (std::size_t k = 0; k < conflicts.size(); ++k) {
        const Conflict& conflict = conflicts[k];
        if (conflict.kind != ConflictKind::UniverseOverlap || !conflict.second) continue;
        const auto first = laneOf.find({conflict.first, conflict.firstOutput});
        const auto second = laneOf.find({*conflict.second, conflict.secondOutput});
        if (first == laneOf.end() || second == laneOf.end()) continue;
        MapSection& section = layout.sections[first->second.first];
        MapLane& a = section.lanes[first->second.second];
        MapLane& b = section.lanes[second->second.second];
        const auto shared = sharedRange(rows[a.row], rows[b.row]);
        if (!shared) continue;
        for (MapLane* lane : {&a, &b}) {
            const PatchRow& row = rows[lane->row];
            MapStretch stretch =
                stretchOf(section, row, shared->first.universe, shared->first.firstChannel,
                          shared->last.universe, shared->last.lastChannel);
            // The shared channels are counted from the universes the records name, the bar
            // from where the data really starts: the overlap is drawn where it lies on the bar.
            stretch.start = std::max(stretch.start, lane->bar.start);
            stretch.end = std::min(stretch.end, lane->bar.end);
            if (stretch.start < stretch.end) lane->overlaps.push_back({stretch, k});
        }
    }
    return layout;
}

}  // namespace glintra::fleet
