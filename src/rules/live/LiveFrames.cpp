#include "rules/live/LiveFrames.h"

#include <algorithm>

#include "rules/config/StartChannel.h"

namespace glintra::live {

namespace {

bool isSent(uint8_t protocol) {
    return protocol == kProtocolSacn || protocol == kProtocolArtNet;
}

int64_t highestUniverse(uint8_t protocol) {
    return protocol == kProtocolArtNet ? kHighestArtNetUniverse : kHighestSacnUniverse;
}

// Where channel offset `offset` (from the row's start channel, counted from 0) lands.
struct Place {
    int64_t universe;
    std::size_t slot;  // from 0
};

Place placeOf(const fleet::PatchRow& row, int64_t offset) {
    const int64_t perUniverse = config::channelsPerUniverse(row.fourColour);
    const int64_t linear = (row.startChannel - 1) + offset;
    return {row.startUniverse + linear / perUniverse,
            static_cast<std::size_t>(linear % perUniverse)};
}

bool isSendable(const fleet::PatchRow& row, int64_t universe) {
    return isSent(row.protocol) && universe >= 1 && universe <= highestUniverse(row.protocol);
}

UniverseKey keyOf(const fleet::PatchRow& row, int64_t universe) {
    return {row.protocol, static_cast<uint16_t>(universe)};
}

// A row's start channel below 1 has no place on the wire; such a row (which the dialogs never
// make) is left out rather than guessed at.
bool hasChannels(const fleet::PatchRow& row) {
    return row.channels > 0 && row.startChannel >= 1;
}

}  // namespace

int64_t groupsOf(const fleet::PatchRow& row) {
    return row.channels > 0 ? row.channels / config::channelsPerPixel(row.fourColour) : 0;
}

std::set<UniverseKey> universesOf(std::span<const fleet::PatchRow> rows) {
    std::set<UniverseKey> keys;
    for (const auto& [key, frame] : darkFrames(rows)) keys.insert(key);
    return keys;
}

std::map<UniverseKey, std::set<std::size_t>> listenersOf(std::span<const fleet::PatchRow> rows) {
    std::map<UniverseKey, std::set<std::size_t>> listeners;
    for (const auto& row : rows) {
        const std::span<const fleet::PatchRow> one(&row, 1);
        for (const auto& [key, frame] : darkFrames(one)) listeners[key].insert(row.controller);
    }
    return listeners;
}

Frames darkFrames(std::span<const fleet::PatchRow> rows) {
    Frames frames;
    for (const auto& row : rows) {
        if (!hasChannels(row)) continue;
        const Place first = placeOf(row, 0);
        const Place last = placeOf(row, row.channels - 1);
        for (int64_t universe = first.universe; universe <= last.universe; ++universe) {
            if (!isSendable(row, universe)) continue;
            const std::size_t reach =
                universe == last.universe
                    ? last.slot + 1
                    : static_cast<std::size_t>(config::channelsPerUniverse(row.fourColour));
            Frame& frame = frames[keyOf(row, universe)];
            frame.used = std::max(frame.used, reach);
        }
    }
    return frames;
}

void setGroup(Frames& frames, const fleet::PatchRow& row, int64_t group, Colour colour) {
    if (!hasChannels(row) || group < 0 || group >= groupsOf(row)) return;
    const int perPixel = config::channelsPerPixel(row.fourColour);
    const uint8_t values[] = {colour.r, colour.g, colour.b, colour.w};
    // Channel by channel: a start channel off a pixel's first channel (which the dialogs
    // snap away, but a record may still hold) lets a group run on into the next universe.
    for (int c = 0; c < perPixel; ++c) {
        const Place place = placeOf(row, group * perPixel + c);
        if (!isSendable(row, place.universe)) continue;
        frames[keyOf(row, place.universe)].levels[place.slot] = values[c];
    }
}

void fillRow(Frames& frames, const fleet::PatchRow& row, Colour colour) {
    for (int64_t group = 0; group < groupsOf(row); ++group) setGroup(frames, row, group, colour);
}

}  // namespace glintra::live
