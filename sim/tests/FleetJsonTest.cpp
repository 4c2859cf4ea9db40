/*
 * Tests the fleet JSON loader and the two fleet builders. The checks cover the default fleet's mix
 * of protocol versions and features, a print-and-read round trip, defaults for omitted keys, the
 * error text for each kind of bad input, and address and MAC assignment in a generated fleet. Each
 * test calls defaultFleet, generatedFleet, fleetToJson or fleetFromJson directly and inspects the
 * resulting SimController records.
 */
#include "sim/FleetJson.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/ControllerRules.h"
#include "sim/tests/SimTestSupport.h"

namespace glintra::sim {
namespace {

using testing::text;

TEST(DefaultFleet, CoversEveryGenerationAndDriverVariant) {
    const auto fleet = defaultFleet();
    // Seven controllers must span the six protocol versions 3 to 8, so at least one version
    // appears twice.
    ASSERT_EQ(fleet.size(), 7u);
    std::set<int> versions;
    std::set<std::string> legacyModels;
    std::set<Text> firmware;
    bool bootloader = false, brand1 = false, dmx = false, expandable = false, clock = false;
    std::set<uint32_t> addresses;
    for (const auto& c : fleet) {
        const auto& r = c.rec;
        versions.insert(r.QuorvaneProtVer);
        // Packs the four octets into one number so the set's size counts distinct addresses; a
        // size equal to the fleet's means no two controllers share an address.
        addresses.insert(r.CurrentIP[0] << 24 | r.CurrentIP[1] << 16 | r.CurrentIP[2] << 8 |
                         r.CurrentIP[3]);
        EXPECT_EQ(r.CurrentIP[0], 10);
        EXPECT_EQ(r.CurrentIP[1], 77);
        // Each flag only needs one controller to show its feature: a bootloader firmware text,
        // brand 1, DMX outputs, an expandable driver, or driver speed 4.
        bootloader |= isInBootloader(r.Firmware);
        brand1 |= r.Brand == 1;
        dmx |= r.DMXOutputs > 0;
        for (uint8_t e : r.DriverExpandable) expandable |= e == 1;
        for (uint8_t s : r.DriverSpeed) clock |= s == 4;
        // Only legacy controllers add model texts and firmware, so the two sets describe the
        // legacy controllers alone.
        if (c.isLegacy()) {
            legacyModels.insert(c.legacyModelText);
            firmware.insert(r.Firmware);
        }
    }
    EXPECT_EQ(versions, (std::set<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(addresses.size(), fleet.size());
    EXPECT_EQ(legacyModels, (std::set<std::string>{"Glintra 16 LR", "Glintra 4 Pro"}));
    EXPECT_EQ(firmware, (std::set<Text>{text("V1.2.8"), text("V1.4.11")}));
    EXPECT_TRUE(bootloader);
    EXPECT_TRUE(brand1);
    EXPECT_TRUE(dmx);
    EXPECT_TRUE(expandable);
    EXPECT_TRUE(clock);
}

TEST(FleetJson, PrintedFleetReadsBackAsTheSameControllers) {
    const auto fleet = defaultFleet();
    const auto load = fleetFromJson(fleetToJson(fleet));
    ASSERT_EQ(load.error, "");
    ASSERT_EQ(load.controllers.size(), fleet.size());
    // Compares index by index, so the round trip must also keep the controllers' order.
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        EXPECT_EQ(load.controllers[i].rec, fleet[i].rec) << i;
        EXPECT_EQ(load.controllers[i].legacyModelText, fleet[i].legacyModelText);
        EXPECT_EQ(load.controllers[i].legacyReplyLength, fleet[i].legacyReplyLength);
        EXPECT_EQ(load.controllers[i].appFirmware, fleet[i].appFirmware);
    }
}

TEST(FleetJson, OmittedFieldsTakeDefaults) {
    // The first entry gives only an address; the second is a version-2 controller with a model and
    // reply length, which takes the legacy path.
    const auto load = fleetFromJson(R"([{"ip": "10.0.0.5"}, {"ip": "10.0.0.6",
        "QuorvaneProtVer": 2, "Model": "Glintra 4 Rugged", "ReplyLength": 383}])");
    ASSERT_EQ(load.error, "");
    const auto& current = load.controllers[0].rec;
    EXPECT_EQ(current.QuorvaneProtVer, 8);
    EXPECT_EQ(current.CurrentSM, (Ipv4{255, 255, 255, 0}));
    EXPECT_EQ(current.StaticIP, current.CurrentIP);
    EXPECT_EQ(current.NumStrings, 16);
    // Strings 0 to 15 get 170 nodes each by default while index 16 stays 0, in line with the
    // default NumStrings of 16.
    EXPECT_EQ(current.NumNodes[15], 170u);
    EXPECT_EQ(current.NumNodes[16], 0u);
    EXPECT_GT(current.NumDrivers, 0);
    EXPECT_EQ(current.DriverType.size(), current.NumDrivers);
    EXPECT_EQ(current.MAC, (MacAddress{0x02, 0x47, 0x4c, 0, 0, 5}));
    const auto& legacy = load.controllers[1];
    EXPECT_EQ(legacy.rec.NumStrings, 4);
    EXPECT_EQ(legacy.rec.Voltage[2], 0xFFFF);  // the short reply has no banks 3 and 4
    EXPECT_EQ(legacy.rec.NumDrivers, 0);
}

TEST(FleetJson, ReportsWhatIsWrong) {
    const std::pair<std::string, const char*> cases[] = {
        {"{", "not JSON"},
        {R"({"fleet": []})", "expected"},
        {R"([{"mask": "255.0.0.0"}])", "controller 0: every controller needs its \"ip\""},
        {R"([{"ip": "10.0.0.300"}])", "controller 0: ip is not a valid address"},
        {R"([{"ip": "10.0.0.1", "mac": "00:11"}])", "controller 0: mac is not a valid MAC"},
        {R"([{"ip": "10.0.0.1", "NumStrings": 33}])", "controller 0: NumStrings must be"},
        {R"([{"ip": "10.0.0.1", "DMXOutputs": 5}])", "controller 0: DMXOutputs must be"},
        {R"([{"ip": "10.0.0.1", "NumNodes": [1, -2]}])", "controller 0: NumNodes holds"},
        {R"([{"ip": "10.0.0.1"}, {"ip": "10.0.0.2", "Nickame": "x"}])",
         "controller 1: unknown key \"Nickame\""},
        {R"([{"ip": "10.0.0.1", "QuorvaneProtVer": 4, "ReplyLength": 390}])",
         "controller 0: ReplyLength must be"},
        {R"([{"ip": "10.0.0.1", "DriverNames": ["A", "B"], "DriverType": [0]}])",
         "controller 0: DriverType must have one entry per driver"},
        {R"([{"ip": "10.0.0.1", "MinHelmsaryVer": "2.3"}])", "controller 0: MinHelmsaryVer"},
        // Longer than the record's fixed 40-character field: refused, and never written past
        // the field's end on the way.
        {R"([{"ip": "10.0.0.1", "Nickname": ")" + std::string(5000, '-').append(R"("}])"),
         "controller 0: Nickname is longer than 40"},
        {R"([{"ip": "10.0.0.1", "QuorvaneProtVer": 4, "Model": ")" +
             std::string(300, 'x').append(R"("}])"),
         "controller 0: Model is longer than 20"},
    };
    // rfind(error, 0) returns 0 only when the message starts with the expected text, so each case
    // checks a prefix. A failed load must also return no controllers, even when earlier entries,
    // as in the "Nickame" case, were valid.
    for (const auto& [json, error] : cases) {
        const auto load = fleetFromJson(QByteArray::fromStdString(json));
        EXPECT_EQ(load.error.rfind(error, 0), 0u) << json << " gave: " << load.error;
        EXPECT_TRUE(load.controllers.empty());
    }
}

TEST(GeneratedFleet, ConsecutiveAddressesAndDistinctMacs) {
    const auto fleet = generatedFleet(300, {10, 78, 0, 250}, {255, 255, 0, 0});
    ASSERT_EQ(fleet.size(), 300u);
    EXPECT_EQ(fleet[0].rec.CurrentIP, (Ipv4{10, 78, 0, 250}));
    EXPECT_EQ(fleet[6].rec.CurrentIP, (Ipv4{10, 78, 1, 0}));
    EXPECT_EQ(fleet[299].rec.CurrentIP, (Ipv4{10, 78, 2, 37}));
    std::set<MacAddress> macs;
    for (const auto& c : fleet) {
        EXPECT_EQ(c.rec.QuorvaneProtVer, 8);
        EXPECT_EQ(c.rec.CurrentSM, (Ipv4{255, 255, 0, 0}));
        macs.insert(c.rec.MAC);
    }
    // Every one of the 300 MACs must differ, including those of controllers past an octet carry.
    EXPECT_EQ(macs.size(), fleet.size());
}

}  // namespace
}  // namespace glintra::sim
