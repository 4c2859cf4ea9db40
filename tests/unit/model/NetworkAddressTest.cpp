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
    EXPECT_EQ(&brandInfo(7), &brandInfo(0));
    EXPECT_EQ(&brandInfo(255), &brandInfo(0));
}

}  // namespace
}  // namespace glintra
