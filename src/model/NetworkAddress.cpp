/*
 * Parses dotted IPv4 and MAC address text into byte arrays and derives a network address from an
 * address and a mask; each function checks the whole text and returns nothing, or an empty string,
 * on any mismatch.
 */
#include "model/NetworkAddress.h"

#include <charconv>

#include "model/ControllerRules.h"

namespace glintra {

std::optional<Ipv4> parseIpv4(std::string_view text) {
    Ipv4 ip{};
    std::size_t pos = 0;
    for (std::size_t octet = 0; octet < ip.size(); ++octet) {
        if (octet > 0) {
            if (pos >= text.size() || text[pos] != '.') return std::nullopt;
            ++pos;
        }
        const char* begin = text.data() + pos;
        const char* end = text.data() + text.size();
        // Each octet must begin with a digit; more than three digits, as in "0001", or a value
        // over 255 is rejected, while "010" reads as 10.
        if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;
        unsigned value = 0;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || value > 255 || result.ptr - begin > 3) return std::nullopt;
        ip[octet] = static_cast<uint8_t>(value);
        pos += static_cast<std::size_t>(result.ptr - begin);
    }
    // Trailing text such as "1.2.3.4.5" makes the whole address invalid.
    if (pos != text.size()) return std::nullopt;
    return ip;
}

std::string networkAddressText(std::string_view address, std::string_view mask) {
    const auto ip = parseIpv4(address);
    const auto bits = parseIpv4(mask);
    if (!ip || !bits) return {};
    Ipv4 network{};
    for (std::size_t i = 0; i < network.size(); ++i) network[i] = (*ip)[i] & (*bits)[i];
    return addressText(network);
}

std::optional<MacAddress> parseMac(std::string_view text) {
    constexpr std::size_t kLength = 17;  // six pairs of digits and five separators
    if (text.size() != kLength) return std::nullopt;
    // The separator at position 2 must repeat at every other boundary, so mixed "-" and ":" fail.
    const char separator = text[2];
    if (separator != '-' && separator != ':') return std::nullopt;
    MacAddress mac{};
    for (std::size_t i = 0; i < mac.size(); ++i) {
        const auto pair = text.substr(i * 3, 2);
        if (i > 0 && text[i * 3 - 1] != separator) return std::nullopt;
        unsigned value = 0;
        const auto result = std::from_chars(pair.data(), pair.data() + 2, value, 16);
        // Both characters of each pair must be hexadecimal digits, of either case.
        if (result.ec != std::errc() || result.ptr != pair.data() + 2) return std::nullopt;
        mac[i] = static_cast<uint8_t>(value);
    }
    return mac;
}

}  // namespace glintra
