/*
 * Checks three helpers: the network of an address under a mask, the brand table lookup, and MAC
 * address parsing. Each gets good inputs and the malformed ones that must be refused.
 */
#include "model/NetworkAddress.h"

#include <gtest/gtest.h>

#include "model/Brand.h"

namespace glintra {
namespace {

TEST(NetworkAddress, NetworkOfAddressUnderMask) {
    const struct {
        const char* address;
        const char* mask;
        const char* network;
    } cases[] = {
        {"192.168.1.20", "255.255.255.0", "192.168.1.0"},
        {"10.1.2.3", "255.0.0.0", "10.0.0.0"},
        {"172.16.5.77", "255.255.240.0", "172.16.0.0"},
        {"10.1.2.3", "255.255.255.255", "10.1.2.3"},
        // Malformed texts give no network rather than a wrong one.
        {"10.1.2", "255.0.0.0", ""},
        {"10.1.2.3", "255.0.0.0.0", ""},
        {"10.1.2.256", "255.0.0.0", ""},
        {"10.1.2.3", "ff.0.0.0", ""},
        {"", "", ""},
        {"10.1.-2.3", "255.0.0.0", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(networkAddressText(c.address, c.mask), c.network) << c.address << " / " << c.mask;
    }
}

TEST(Brand, UnknownBrandsActAsBrandZero) {
    EXPECT_STREQ(brandInfo(1).title, "Brenmoor Tavrel 16 Utility - V");
    EXPECT_STREQ(brandInfo(3).logoResource, "LogoFennick");
    // brandInfo returns a reference into the brand table. An id without its own entry yields the
    // very same object as brand 0, which comparing addresses proves.
    EXPECT_EQ(&brandInfo(7), &brandInfo(0));
    EXPECT_EQ(&brandInfo(255), &brandInfo(0));
}

TEST(NetworkAddress, MacAddressTexts) {
    const MacAddress mac{0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    // Either '-' or ':' may separate the groups, and hex digits may be upper or lower case.
    EXPECT_EQ(parseMac("0a-1b-2c-3d-4e-5f"), mac);
    EXPECT_EQ(parseMac("0A:1B:2C:3D:4E:5F"), mac);
    // Each of these is refused: five groups, a trailing separator, mixed '-' and ':', a non-hex
    // digit, a leading sign and the empty text.
    for (const char* bad : {"0a-1b-2c-3d-4e", "0a-1b-2c-3d-4e-5f-", "0a-1b:2c-3d-4e-5f",
                            "0a-1b-2c-3d-4e-5g", "+a-1b-2c-3d-4e-5f", ""}) {
        EXPECT_EQ(parseMac(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace glintra
