#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/GlintraCtrl.h"

namespace glintra {

// "192.168.1.20" as four octets; nothing unless the text is four decimal numbers of 0 to 255
// joined by ".".
std::optional<Ipv4> parseIpv4(std::string_view text);

// The network an address belongs to under a mask, as dotted text ("192.168.1.0"); empty
// when either text is not a dotted IPv4 address.
std::string networkAddressText(std::string_view address, std::string_view mask);

// "0a-1b-2c-3d-4e-5f" (also with ":" between the bytes, either case) as six bytes; nothing for
// any other text.
std::optional<MacAddress> parseMac(std::string_view text);

inline uint32_t toUint32(const Ipv4& ip) {
    return (uint32_t{ip[0]} << 24) | (uint32_t{ip[1]} << 16) | (uint32_t{ip[2]} << 8) | ip[3];
}

}  // namespace glintra
