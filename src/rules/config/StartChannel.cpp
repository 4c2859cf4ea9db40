/*
 * Keeps start-channel text on the first channel of a pixel. Validation parses, snaps and clamps
 * the value, and the ▲/▼ step validates first and then moves by one pixel.
 */
#include "rules/config/StartChannel.h"

namespace glintra::config {

int64_t snapToPixelStart(int64_t value, int channels) {
    if ((value - 1) % channels == 0) return value;
    // With 3 channels, 6 snaps to 3 × round(5/3) + 1 = 7. With 4 channels, 7 gives 6/4 = 1.5,
    // which goes to the even 2, so 9.
    return channels * roundHalfEven(value - 1, channels) + 1;
}

std::string validateStartChannel(std::string_view text, bool fourColour) {
    const auto parsed = parseWholeNumber(text);
    if (!parsed) return "1";
    const int64_t snapped = snapToPixelStart(*parsed, channelsPerPixel(fourColour));
    if (snapped < 1) return "1";
    if (snapped > highestStartChannel(fourColour)) {
        return std::to_string(highestStartChannel(fourColour));
    }
    // Returning the text itself keeps a valid form such as "+4" as typed.
    return snapped == *parsed ? std::string(text) : std::to_string(snapped);
}

std::string stepStartChannel(std::string_view text, bool fourColour, Step step) {
    const std::string valid = validateStartChannel(text, fourColour);
    // The validated text always parses.
    const int32_t start = parseWholeNumber(valid).value_or(1);
    const int s = channelsPerPixel(fourColour);
    // At 508 with 3 colours a step up would reach 511, so the text stays.
    if (step == Step::Up && start + s <= highestStartChannel(fourColour)) {
        return std::to_string(start + s);
    }
    if (step == Step::Down && start - s >= 1) return std::to_string(start - s);
    return valid;
}

}  // namespace glintra::config
