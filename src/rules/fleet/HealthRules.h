#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::fleet {

// Ordered from harmless to urgent, so the worst of several findings is the largest.
enum class Severity { Ok, Warning, Error };

// "OK", "Warning", "Error": the severity in words, for views that must not rely on colour.
std::string severityName(Severity severity);

enum class HealthCheck { Temperature, SupplyVoltage, Bootloader, Firmware };

struct HealthFinding {
    HealthCheck check = HealthCheck::Temperature;
    Severity severity = Severity::Ok;
    std::string text;  // UTF-8, e.g. "Temperature 71.5°C is above the warning limit of 65.0°C"

    bool operator==(const HealthFinding&) const = default;
};

// The limits a controller's readings are held against.
struct HealthSettings {
    // Board temperature in °C: at or above the first a warning, at or above the second an error.
    double temperatureWarningCelsius = 65.0;
    double temperatureErrorCelsius = 80.0;
    // Pixel supplies run at one of these nominal voltages; a reading is held against the
    // nominal voltage nearest to it (by ratio), so 10.6 V is a low 12 V supply.
    std::vector<double> nominalVolts{5.0, 12.0, 24.0};
    // How far a reading may stray from its nominal voltage, in percent, before it is a warning
    // or an error (either way: low or high).
    double voltageWarningPercent = 10.0;
    double voltageErrorPercent = 20.0;
    // A bank that reads 0 V ("Off" in the configuration dialog) is a warning.
    bool bankOffIsWarning = true;
};

// What one controller's record says about its health: only findings that are not OK, in the
// order temperature, supply banks, bootloader, firmware. `newestFirmware` is the newest
// firmware text seen for the controller's model (see newestFirmwareByModel); empty: none.
std::vector<HealthFinding> healthOf(const TGlintraCtrl& record, const HealthSettings& settings,
                                    const Text& newestFirmware = {});

// The same for every controller, each compared with the newest firmware that any controller
// of its model reports (controllers in their bootloader do not count).
std::vector<std::vector<HealthFinding>> fleetHealth(std::span<const TGlintraCtrl> controllers,
                                                    const HealthSettings& settings);

// The worst severity of the findings; OK when there are none.
Severity worstOf(std::span<const HealthFinding> findings);

// The supply banks a record reports, as indices into Voltage: the first NumBanks (at most 4) of
// a current controller; of a legacy one bank 1, bank 2 on a 16-output model, and banks 3 and 4
// when its reply carried them.
std::vector<int> reportedBanks(const TGlintraCtrl& record);

}  // namespace glintra::fleet
