#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchRows.h"

namespace glintra::fleet {

// Where everything of the universe map goes, in units a picture scales as it likes: along the
// axis one column per universe some output uses, and one column for each run of universes
// nobody uses between two used ones (a gap); across it one lane per output that has channels.
// Positions along the axis are column numbers with the channel as a fraction: channel c of a
// universe at column k starts at k + (c - 1) / channels-per-universe of the output's pixels.

// One column of a protocol's axis: a used universe, or a gap of unused ones.
struct MapColumn {
    int64_t firstUniverse = 0;
    int64_t lastUniverse = 0;  // equal to firstUniverse for a used universe
    bool gap = false;

    bool operator==(const MapColumn&) const = default;
};

// A stretch of a lane: [start, end) in column positions.
struct MapStretch {
    double start = 0;
    double end = 0;

    bool operator==(const MapStretch&) const = default;
};

// A stretch of a lane that another output's channels overlap; `conflict` is the index of the
// overlap in the conflict list it came from (its text is the tooltip).
struct MapOverlap {
    MapStretch stretch;
    std::size_t conflict = 0;

    bool operator==(const MapOverlap&) const = default;
};

// One output: its patch row, and the bar over the channels it takes.
struct MapLane {
    std::size_t row = 0;  // index into the patch rows
    std::size_t controller = 0;
    int output = 0;
    MapStretch bar;
    std::vector<MapOverlap> overlaps;

    bool operator==(const MapLane&) const = default;
};

// The universes and lanes of one protocol.
struct MapSection {
    uint8_t protocol = 0;
    std::vector<MapColumn> columns;
    std::vector<MapLane> lanes;  // by controller, then output, as the patch rows come

    bool operator==(const MapSection&) const = default;
    // The column that holds `universe`; -1 when the section has none.
    int columnOf(int64_t universe) const;
};

struct UniverseMapLayout {
    std::vector<MapSection> sections;  // by protocol number
};

// Lays out the map of these patch rows (from patchRows) and the conflicts found among them
// (from findConflicts on the same rows): each universe overlap marks the stretch the two
// outputs share (sharedRange) on both lanes. Outputs without channels get no lane.
UniverseMapLayout layoutUniverseMap(std::span<const PatchRow> rows,
                                    std::span<const Conflict> conflicts);

}  // namespace glintra::fleet
