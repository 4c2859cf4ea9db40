/*
 * Tests healthOf, which judges one controller record against HealthSettings and returns findings
 * of a check, a severity and a text. worstOf and severityName sum those findings up, and
 * fleetHealth also compares firmware among controllers of one model. Temperature is read in tenths
 * of a degree and bank voltages in tenths of a volt, and 0xFFFF is no reading on a current
 * controller.
 */
#include "rules/fleet/HealthRules.h"

#include <gtest/gtest.h>

#include "tests/unit/fleet/FleetFixtures.h"

namespace glintra::fleet {
namespace {

using testing::currentController;
using testing::legacyController;

using Finding = std::pair<HealthCheck, Severity>;

// Keeps check and severity in order and drops the texts, which the second test checks on their
// own.
std::vector<Finding> kindsOf(const std::vector<HealthFinding>& findings) {
    std::vector<Finding> kinds;
    for (const auto& f : findings) kinds.emplace_back(f.check, f.severity);
    return kinds;
}

TEST(HealthRules, ReadingsAgainstTheDefaultLimits) {
    auto withTemperature = [](uint16_t raw) {
        TGlintraCtrl c = currentController({10, 0, 0, 1});
        c.Temperature = raw;
        return c;
    };
    // NumBanks follows the list's length, so only the banks written here are judged.
    auto withBanks = [](std::initializer_list<uint16_t> volts) {
        TGlintraCtrl c = currentController({10, 0, 0, 1});
        c.NumBanks = static_cast<uint8_t>(volts.size());
        std::copy(volts.begin(), volts.end(), c.Voltage.begin());
        return c;
    };
    TGlintraCtrl bootloader = currentController({10, 0, 0, 1});
    bootloader.Firmware = u"Bootloader";
    TGlintraCtrl legacyFour = legacyController({10, 0, 0, 2});
    legacyFour.NumStrings = 4;
    // On a legacy record 0 reads as off and 0xFFFF as powered, so only bank 1, which is off, gives
    // a finding.
    legacyFour.Voltage = {0, 0, 0xFFFF, 0xFFFF};  // bank 2 is not on a 4-output model
    TGlintraCtrl legacySixteen = legacyController({10, 0, 0, 3});
    // Bank 2 off gives the warning, and 9.0 V, 25 % under 12 V, gives the error.
    legacySixteen.Voltage = {0xFFFF, 0, 0xFFFF, 90};  // "Powered", "Off", absent, 9.0 V of 12
    TGlintraCtrl tooManyBanks = withBanks({120});
    // A count above four still reads only the four Voltage entries, all 12.0 V.
    tooManyBanks.NumBanks = 9;
    tooManyBanks.Voltage = {120, 120, 120, 120};

    const struct {
        const char* name;
        TGlintraCtrl record;
        std::vector<Finding> findings;
    } cases[] = {
        {"cool and well supplied", withBanks({50, 121, 240}), {}},
        {"no temperature reading", withTemperature(0xFFFF), {}},
        {"just below the warning limit", withTemperature(649), {}},
        {"at the warning limit",
         withTemperature(650),
         {{HealthCheck::Temperature, Severity::Warning}}},
        {"at the error limit", withTemperature(800), {{HealthCheck::Temperature, Severity::Error}}},
        {"below zero is no alarm", withTemperature(0xFFFE), {}},
        {"10 % low is still fine", withBanks({108}), {}},
        {"a low 12 V supply", withBanks({106}), {{HealthCheck::SupplyVoltage, Severity::Warning}}},
        {"a very low 24 V supply",
         withBanks({185}),
         {{HealthCheck::SupplyVoltage, Severity::Error}}},
        {"a high 5 V supply", withBanks({57}), {{HealthCheck::SupplyVoltage, Severity::Warning}}},
        {"a bank that is off",
         withBanks({120, 0}),
         {{HealthCheck::SupplyVoltage, Severity::Warning}}},
        {"no voltage reading", withBanks({0xFFFF}), {}},
        {"only the banks it reports", withBanks({}), {}},
        {"never more than four banks", tooManyBanks, {}},
        {"in its bootloader", bootloader, {{HealthCheck::Bootloader, Severity::Error}}},
        {"legacy 4-output: one bank",
         legacyFour,
         {{HealthCheck::SupplyVoltage, Severity::Warning}}},
        {"legacy 16-output: banks 1, 2 and 4",
         legacySixteen,
         {{HealthCheck::SupplyVoltage, Severity::Warning},
          {HealthCheck::SupplyVoltage, Severity::Error}}},
    };
    // Against the defaults, 650 is 65.0 degrees, the warning limit itself; 108 is 10.8 V, 10 %
    // under 12 V, with no finding, while 106, about 11.7 % under, warns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindsOf(healthOf(c.record, HealthSettings{})), c.findings);
    }
}

TEST(HealthRules, TextsSayWhatIsWrongAndSettingsMoveTheLimits) {
    TGlintraCtrl c = currentController({10, 0, 0, 1});
    // 71.5 degrees passes the 65 warning limit but not the error limit, and bank 2 at 0 counts as
    // off.
    c.Temperature = 715;
    c.NumBanks = 2;
    c.Voltage = {106, 0, 0, 0};
    const auto findings = healthOf(c, HealthSettings{});
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].text,
              "Temperature 71.5\u00B0C is above the warning limit of 65.0\u00B0C");
    EXPECT_EQ(findings[1].text, "Supply bank 1 reads 10.6 V, too low for a 12.0 V supply");
    EXPECT_EQ(findings[2].text, "Supply bank 2 is off");
    EXPECT_EQ(worstOf(findings), Severity::Warning);
    EXPECT_EQ(severityName(worstOf(findings)), "Warning");

    // A 70 degree error limit, a single 12 V nominal and a 5 % error limit make both readings
    // errors; with bankOffIsWarning false the off bank gives no finding.
    HealthSettings strict;
    strict.temperatureErrorCelsius = 70.0;
    strict.nominalVolts = {12.0};
    strict.voltageWarningPercent = 2.0;
    strict.voltageErrorPercent = 5.0;
    strict.bankOffIsWarning = false;
    EXPECT_EQ(kindsOf(healthOf(c, strict)),
              (std::vector<Finding>{{HealthCheck::Temperature, Severity::Error},
                                    {HealthCheck::SupplyVoltage, Severity::Error}}));
    // No findings at all sum up to Ok.
    EXPECT_EQ(worstOf(std::vector<HealthFinding>{}), Severity::Ok);
}

// A finding goes to each controller whose version is below the newest of its model; versions
// compare part by part as numbers, and bootloader or unparsable texts take no part.
TEST(HealthRules, FirmwareOlderThanTheNewestOfTheSameModel) {
    auto controller = [](const char16_t* model, const char16_t* firmware) {
        TGlintraCtrl c = currentController({10, 0, 0, 1});
        c.ModelName = model;
        c.Firmware = firmware;
        return c;
    };
    TGlintraCtrl legacy = legacyController({10, 0, 0, 2});  // "Glintra 16 LR", V1.4.11
    TGlintraCtrl newerLegacy = legacy;
    newerLegacy.Firmware = u"V1.4.12";
    const std::vector<TGlintraCtrl> fleet{
        controller(u"Glintra 16 MkII", u"V3.9.0"),
        controller(u"Glintra 16 MkII", u"V3.10.0"),            // numbers, not text: 10 > 9
        controller(u"Glintra 16 MkII", u"Bootloader V9.9.9"),  // does not count
        controller(u"Glintra 4 MkII", u"V1.0.0"),              // alone on its model
        controller(u"Glintra 16 MkII", u"unknown"),            // no version to compare
        legacy,
        newerLegacy,
    };
    const auto health = fleetHealth(fleet, HealthSettings{});
    ASSERT_EQ(health.size(), fleet.size());
    // The expected lists follow the fleet's order, one per controller.
    const std::vector<std::vector<Finding>> expected{
        {{HealthCheck::Firmware, Severity::Warning}},
        {},
        {{HealthCheck::Bootloader, Severity::Error}},
        {},
        {},
        {{HealthCheck::Firmware, Severity::Warning}},
        {},
    };
    for (std::size_t i = 0; i < fleet.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kindsOf(health[i]), expected[i]);
    }
    // The text names both versions as written.
    EXPECT_EQ(health[0][0].text,
              "Firmware V3.9.0 is older than V3.10.0, the newest seen on this model");
}

}  // namespace
}  // namespace glintra::fleet
