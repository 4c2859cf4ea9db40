/*
 * Turns --send-sacn arguments into streams. parseSacnSource splits the text at each ':' into two
 * to four fields and checks them in order; the first failure sets the error and returns nothing.
 * sacnStreams numbers the requests from 1. A later request reuses the CID of an earlier stream
 * with the same name and address.
 */
#include "sim/SacnSourceRequest.h"

#include <charconv>

#include "model/NetworkAddress.h"

namespace glintra::sim {

namespace {

// Accepts only decimal digits that fill the whole text and stay at most max. Empty text, a sign,
// trailing characters or overflow give nothing: "12a" stops at 'a' and fails.
std::optional<unsigned> number(std::string_view text, unsigned max) {
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc{} || end != text.data() + text.size() || value > max)
        return std::nullopt;
    return value;
}

// Empty fields are kept: "1:100:" gives three fields, the last one empty, and empty text gives one
// empty field.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ':') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

std::optional<SacnSourceRequest> parseSacnSource(std::string_view text, std::string& error) {
    const auto parts = fields(text);
    if (parts.size() < 2 || parts.size() > 4) {
        error = "takes UNIVERSE:PRIORITY[:NAME[:FROMADDRESS]]";
        return std::nullopt;
    }
    SacnSourceRequest request;
    const auto universe = number(parts[0], kSacnMaxUniverse);
    // Zero passes number but is not a universe.
    if (!universe || *universe < 1) {
        error = "the universe must be 1 to 63999";
        return std::nullopt;
    }
    const auto priority = number(parts[1], kSacnMaxPriority);
    if (!priority) {
        error = "the priority must be 0 to 200";
        return std::nullopt;
    }
    request.universe = static_cast<uint16_t>(*universe);
    request.priority = static_cast<uint8_t>(*priority);
    if (parts.size() > 2) {
        if (parts[2].size() >= kSacnSourceNameLength) {
            error = "the name may have at most 63 bytes";
            return std::nullopt;
        }
        request.name = std::string(parts[2]);
    }
    if (parts.size() > 3) {
        request.from = parseIpv4(parts[3]);
        if (!request.from) {
            error = "\"" + std::string(parts[3]) + "\" is not an address";
            return std::nullopt;
        }
    }
    return request;
}

std::vector<SacnStream> sacnStreams(const std::vector<SacnSourceRequest>& requests,
                                    const Ipv4& defaultFrom) {
    std::vector<SacnStream> streams;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const SacnSourceRequest& request = requests[i];
        SacnStream s;
        const auto number = static_cast<uint16_t>(i + 1);
        s.name = request.name.empty() ? "glintra-sim source " + std::to_string(number) : request.name;
        s.priority = request.priority;
        s.universe = request.universe;
        s.from = request.from.value_or(defaultFrom);
        // number is cast to a byte, so the 256th request sends level 0.
        s.level = static_cast<uint8_t>(number);
        s.cid = {0x67, 0x6c, 0x73, 0x6d, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0,
                 static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number & 0xFF)};
        // An earlier match already holds its source's first CID. So the 1st and 3rd requests with
        // one name and address both carry the CID that ends in 1.
        for (const SacnStream& earlier : streams) {
            if (earlier.name == s.name && earlier.from == s.from) {
                s.cid = earlier.cid;
                break;
            }
        }
        streams.push_back(s);
    }
    return streams;
}

}  // namespace glintra::sim
