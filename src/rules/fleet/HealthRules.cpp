/*
 * Holds one controller record, or a whole fleet, against HealthSettings and returns as sentences
 * the findings that are not OK. healthOf runs the temperature check first. A controller in its
 * bootloader then gets a bootloader error and no further checks; any other gets a check of each
 * bank that reportedBanks lists and a firmware comparison. fleetHealth first finds the newest
 * firmware per model text among controllers not in their bootloader, then passes it to healthOf.
 * worstOf relies on the declared order of Severity.
 */
#include "rules/fleet/HealthRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "rules/fleet/PatchRows.h"
#include "model/ControllerRules.h"
#include "model/Versions.h"

namespace glintra::fleet {

namespace {

// A bank reading of this value is skipped as absent. Any other raw value counts tenths of a volt.
constexpr uint16_t kNoVoltageReading = 0xFFFF;
constexpr int kLegacySixteenOutputs = 16;

std::string oneDecimal(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

std::string celsius(double value) {
    return oneDecimal(value) + "\u00B0C";
}

void checkTemperature(const TGlintraCtrl& record, const HealthSettings& s,
                      std::vector<HealthFinding>& out) {
    if (isInBootloader(record)) return;  // a bootloader reply carries no temperature
    const auto t = temperatureCelsius(record.Temperature);
    if (!t) return;
    // The error limit is tested first, so a reading gets one finding at most: 85 °C with the
    // defaults is only an error.
    if (*t >= s.temperatureErrorCelsius) {
        out.push_back({HealthCheck::Temperature, Severity::Error,
                       "Temperature " + celsius(*t) + " is above the error limit of " +
                           celsius(s.temperatureErrorCelsius)});
    } else if (*t >= s.temperatureWarningCelsius) {
        out.push_back({HealthCheck::Temperature, Severity::Warning,
                       "Temperature " + celsius(*t) + " is above the warning limit of " +
                           celsius(s.temperatureWarningCelsius)});
    }
}

// The distance is measured by ratio, as |log(volts/nominal)|. For 10.6 V this is 0.12 from 12 V
// and 0.75 from 5 V, so 12 V is picked. Nominals of 0 or below are ignored, and 0 comes back when
// none is usable.
double nearestNominal(double volts, const std::vector<double>& nominals) {
    double best = 0;
    double bestDistance = 0;
    for (const double nominal : nominals) {
        if (nominal <= 0) continue;
        const double distance = std::abs(std::log(volts / nominal));
        // best still 0 means no nominal has been taken yet; on a tie the earlier nominal stays,
        // because the test is strict.
        if (best == 0 || distance < bestDistance) {
            best = nominal;
            bestDistance = distance;
        }
    }
    return best;
}

void checkBank(int bank, uint16_t raw, const HealthSettings& s, std::vector<HealthFinding>& out) {
    // Bank indices count from 0, but the message counts from 1.
    const std::string name = "Supply bank " + std::to_string(bank + 1);
    if (raw == kNoVoltageReading) return;
    // A 0 V bank is off, not held against a nominal voltage; the log ratio would be undefined for
    // it.
    if (raw == 0) {
        if (s.bankOffIsWarning)
            out.push_back({HealthCheck::SupplyVoltage, Severity::Warning, name + " is off"});
        return;
    }
    const double volts = raw / 10.0;
    const double nominal = nearestNominal(volts, s.nominalVolts);
    if (nominal == 0) return;
    // Example: 10.6 V on 12 V is 1.4 / 12 = 11.7%, over the 10% warning limit but not the 20%
    // error limit, so a Warning results. Exactly 10% stays OK, because the tests are strict.
    const double percent = std::abs(volts - nominal) / nominal * 100.0;
    const Severity severity = percent > s.voltageErrorPercent     ? Severity::Error
                              : percent > s.voltageWarningPercent ? Severity::Warning
                                                                  : Severity::Ok;
    if (severity == Severity::Ok) return;
    out.push_back({HealthCheck::SupplyVoltage, severity,
                   name + " reads " + oneDecimal(volts) + " V, too " +
                       (volts < nominal ? "low" : "high") + " for a " + oneDecimal(nominal) +
                       " V supply"});
}

// Firmware is grouped by the model text, so two models that report the same name share one newest
// version.
std::string modelKey(const TGlintraCtrl& record) {
    return identityOf(record).model;
}

}  // namespace

std::string severityName(Severity severity) {
    switch (severity) {
        case Severity::Ok:
            return "OK";
        case Severity::Warning:
            return "Warning";
        case Severity::Error:
            return "Error";
    }
    return {};
}

std::vector<int> reportedBanks(const TGlintraCtrl& record) {
    std::vector<int> banks;
    if (!isLegacy(record)) {
        // NumBanks is clamped to kMaxBanks so that later indexing of Voltage stays in range.
        const int count = std::min<int>(record.NumBanks, static_cast<int>(kMaxBanks));
        for (int i = 0; i < count; ++i) banks.push_back(i);
        return banks;
    }
    // A legacy record always reports bank 1, reports bank 2 only on a 16-output model, and reports
    // the later banks only when they carry a reading.
    banks.push_back(0);
    if (record.NumStrings == kLegacySixteenOutputs) banks.push_back(1);
    for (int i = 2; i < static_cast<int>(kMaxBanks); ++i) {
        if (record.Voltage[i] != kNoVoltageReading) banks.push_back(i);
    }
    return banks;
}

std::vector<HealthFinding> healthOf(const TGlintraCtrl& record, const HealthSettings& settings,
                                    const Text& newestFirmware) {
    std::vector<HealthFinding> out;
    checkTemperature(record, settings, out);
    // checkTemperature already returns early in the bootloader, so such a record gets this single
    // finding.
    if (isInBootloader(record)) {
        out.push_back(
            {HealthCheck::Bootloader, Severity::Error, "In its bootloader: waiting for firmware"});
        return out;
    }
    for (const int bank : reportedBanks(record))
        checkBank(bank, record.Voltage[bank], settings, out);

    // When either text does not parse, no firmware finding is made.
    const auto running = parseFirmwareVersion(record.Firmware);
    const auto newest = parseFirmwareVersion(newestFirmware);
    if (running && newest && *running < *newest) {
        out.push_back({HealthCheck::Firmware, Severity::Warning,
                       "Firmware V" + std::to_string(running->major) + "." +
                           std::to_string(running->imp) + "." + std::to_string(running->minor) +
                           " is older than V" + std::to_string(newest->major) + "." +
                           std::to_string(newest->imp) + "." + std::to_string(newest->minor) +
                           ", the newest seen on this model"});
    }
    return out;
}

std::vector<std::vector<HealthFinding>> fleetHealth(std::span<const TGlintraCtrl> controllers,
                                                    const HealthSettings& settings) {
    // Model text maps to the newest version seen and to the firmware text of a controller that
    // reported it. The pointer refers into `controllers` and is used only while the span is alive.
    std::map<std::string, std::pair<FirmwareVersion, const Text*>> newest;
    for (const auto& c : controllers) {
        if (isInBootloader(c)) continue;
        const auto version = parseFirmwareVersion(c.Firmware);
        if (!version) continue;
        auto [it, inserted] = newest.try_emplace(modelKey(c), *version, &c.Firmware);
        // On equal versions the first controller's text is kept.
        if (!inserted && it->second.first < *version) it->second = {*version, &c.Firmware};
    }
    std::vector<std::vector<HealthFinding>> all;
    all.reserve(controllers.size());
    for (const auto& c : controllers) {
        const auto it = newest.find(modelKey(c));
        // A model with no parsed firmware gets an empty text, which the header defines as no
        // newest firmware.
        all.push_back(healthOf(c, settings, it == newest.end() ? Text{} : *it->second.second));
    }
    return all;
}

Severity worstOf(std::span<const HealthFinding> findings) {
    Severity worst = Severity::Ok;
    // Because Ok < Warning < Error, the maximum is the worst.
    for (const auto& f : findings) worst = std::max(worst, f.severity);
    return worst;
}

}  // namespace glintra::fleet
