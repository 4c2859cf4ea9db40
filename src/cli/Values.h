#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::cli {

// "02:47:4c:00:00:11" or "02-47-4C-00-00-11".
std::optional<MacAddress> parseMac(std::string_view text);

// A test mode by name ("red", "rgbw-cycle", "Set Colour"; case, spaces, hyphens and
// underscores do not matter, and "color" spells "colour") or by number, 0 to 8.
std::optional<int> parseTestMode(std::string_view text);
std::string_view testModeName(int mode);

// "R,G,B" or "R,G,B,W", each 0 to 255; white is 0 when left out.
std::optional<std::array<uint8_t, 4>> parseColour(std::string_view text);

// A whole number of milliseconds, 1 to 600000.
std::optional<int> parseMilliseconds(std::string_view text);

// A whole number from `low` to `high`.
std::optional<int> parseWholeNumber(std::string_view text, int low, int high);

// How many controllers `firmware` updates at a time: a whole number from 1 to `most`.
std::optional<int> parseParallel(std::string_view text, int most);

// Which controllers of those that answered a command's TARGET names: the ones at an IP
// address, the one with a MAC address, or those with a nickname (exactly, padding aside).
struct TargetMatch {
    enum Kind { Address, Mac, Nickname } kind = Nickname;
    std::vector<std::size_t> matches;  // indexes into the replies
};
TargetMatch matchTarget(const std::u16string& target, const std::vector<TGlintraCtrl>& replies);

}  // namespace glintra::cli
