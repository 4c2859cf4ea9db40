#include "rules/config/OutputLayout.h"

#include <algorithm>

#include "rules/config/StartChannel.h"

namespace glintra::config {

UniverseChannel outputEnd(UniverseChannel start, int64_t pixels, int64_t group, bool fourColour) {
    const int64_t perGroup = std::max<int64_t>(group, 1);
    // Ceiling of pixels ÷ group; pixel counts below zero have no groups.
    const int64_t groups = pixels > 0 ? (pixels + perGroup - 1) / perGroup : 0;
    const int64_t universeChannels = channelsPerUniverse(fourColour);
    UniverseChannel end{start.universe, start.channel + channelsPerPixel(fourColour) * groups - 1};
    if (end.channel > universeChannels) {
        const int64_t wraps = (end.channel - 1) / universeChannels;
        end.channel -= wraps * universeChannels;
        end.universe += wraps;
    }
    return end;
}

UniverseChannel nextSequentialStart(UniverseChannel previousEnd, bool fourColour) {
    if (previousEnd.channel >= highestStartChannel(fourColour)) {
        return {previousEnd.universe + 1, 1};
    }
    return {previousEnd.universe, previousEnd.channel + 1};
}

namespace {

// The running position of the simple layout: the next free pixel slot. Universe and channel
// are 16-bit values, as the record holds them.
struct SimpleCursor {
    uint16_t universe;
    uint16_t channel;
    int channels;
    int lastChannel;  // a pixel that would start beyond this goes to the next universe

    void placePixel() {
        channel = static_cast<uint16_t>(channel + channels);
        if (channel > lastChannel) {
            channel = 1;
            universe = static_cast<uint16_t>(universe + 1);
        }
    }

    // Places `pixels` pixels: one at a time until the first universe change, after which every
    // universe holds the same number of pixels.
    void placePixels(uint32_t pixels) {
        while (pixels > 0 && channel != 1) {
            placePixel();
            --pixels;
        }
        if (pixels == 0) return;
        const uint32_t perUniverse = static_cast<uint32_t>((lastChannel - 1) / channels + 1);
        universe = static_cast<uint16_t>(universe + pixels / perUniverse);
        channel = static_cast<uint16_t>(1 + (pixels % perUniverse) * channels);
    }
};

}  // namespace

void calculateSimpleOutputs(TGlintraCtrl& record, int count, const SimpleOutputs& settings) {
    const int outputs = std::clamp(count, 0, static_cast<int>(kMaxOutputs));
    SimpleCursor cursor{settings.universe, settings.channel, channelsPerPixel(settings.fourColour),
                        settings.fourColour ? 510 : 508};
    for (int i = 0; i < outputs; ++i) {
        record.NumNodes[i] = settings.pixels;
        record.AdvNull[i] = 0;
        record.AdvZig[i] = 0;
        record.AdvReverse[i] = 0;
        record.AdvUniv[i] = cursor.universe;
        record.AdvChan[i] = cursor.channel;
        cursor.placePixels(settings.pixels);
    }
}

int tabOrderNumber(int row, int column, int rowsInUse, bool tabDown) {
    if (tabDown) return kFirstTabOrder + column * rowsInUse + row;
    return kFirstTabOrder + kTabOrderColumns * row + column;
}

}  // namespace glintra::config
