/*
 * Renders the fleet and the watch's counters in the Prometheus text exposition format. Each metric
 * family gets its HELP and TYPE lines, then one sample per controller labelled by MAC and
 * nickname, or one per event kind. Temperature and voltage samples are left out for controllers
 * without current readings, so those series disappear rather than show stale values.
 */
#include "watch/http/MetricsText.h"

#include <cstdio>

#include "model/ControllerRules.h"
#include "rules/fleet/ControllerName.h"
#include "rules/fleet/HealthRules.h"

namespace glintra::watch {

namespace {

// Formats into a 32-byte buffer that snprintf always NUL-terminates; "%.1f" turns 23.46 into
// "23.5".
std::string number(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// HELP and TYPE must come before a family's samples; the help text is written as given, without
// escaping.
void family(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + ' ' + help + '\n';
    out += std::string("# TYPE ") + name + ' ' + type + '\n';
}

std::string labels(const ControllerStatus& c) {
    const fleet::ControllerIdentity who = fleet::identityOf(c.record);
    // Both label values go through labelValue, so any nickname yields a valid label.
    return "mac=\"" + labelValue(c.mac) + "\",nickname=\"" + labelValue(who.nickname) + '"';
}

// Readings are the last reply's; a controller that stopped answering has none.
bool hasReadings(const ControllerStatus& c) {
    return !c.missing && !isInBootloader(c.record);
}

}  // namespace

// Escapes the three characters a label value cannot hold as they are: a nickname Stage "A" becomes
// Stage \"A\".
std::string labelValue(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string metricsText(const std::vector<ControllerStatus>& controllers,
                        const WatchCounts& counts) {
    std::string out;
    family(out, "glintra_controller_up", "gauge",
           "1 while the controller answers the polls, 0 once it is missing.");
    for (const ControllerStatus& c : controllers) {
        // Missing controllers stay in the list with 0 until the service forgets them.
        out += "glintra_controller_up{" + labels(c) + "} " + (c.missing ? "0" : "1") + '\n';
    }
    family(out, "glintra_controller_temperature_celsius", "gauge",
           "Board temperature in the controller's last reply.");
    for (const ControllerStatus& c : controllers) {
        const auto celsius = temperatureCelsius(c.record.Temperature);
        if (!hasReadings(c) || !celsius) continue;
        out += "glintra_controller_temperature_celsius{" + labels(c) + "} " +
               number(*celsius, "%.1f") + '\n';
    }
    family(out, "glintra_controller_supply_volts", "gauge",
           "Voltage of each pixel supply bank in the controller's last reply.");
    for (const ControllerStatus& c : controllers) {
        if (!hasReadings(c)) continue;
        for (const int bank : fleet::reportedBanks(c.record)) {
            const double volts = c.record.Voltage[static_cast<std::size_t>(bank)] / 10.0;
            // Banks are counted from zero in the record but labelled from one: index 0 becomes
            // bank="1".
            out += "glintra_controller_supply_volts{" + labels(c) + ",bank=\"" +
                   std::to_string(bank + 1) + "\"} " + number(volts, "%.1f") + '\n';
        }
    }
    family(out, "glintra_controller_health", "gauge",
           "The worst health finding of the controller: 0 OK, 1 warning, 2 error.");
    for (const ControllerStatus& c : controllers) {
        // The worst severity's enumerator value is written as the number, so the help text's 0, 1,
        // 2 follows the enum's order.
        out += "glintra_controller_health{" + labels(c) + "} " +
               std::to_string(static_cast<int>(fleet::worstOf(c.health))) + '\n';
    }
    family(out, "glintra_controller_last_seen_seconds", "gauge",
           "When the controller last answered, in seconds since the epoch.");
    for (const ControllerStatus& c : controllers) {
        // Milliseconds become seconds with three decimals: 1234567 ms is written as 1234.567.
        out += "glintra_controller_last_seen_seconds{" + labels(c) + "} " +
               number(static_cast<double>(c.lastSeenMs) / 1000.0, "%.3f") + '\n';
    }
    family(out, "glintra_watch_events_total", "counter", "Events logged, by kind.");
    // One sample per kind, zeros included, indexed by the kind's position in EventKind, so every
    // counter series exists from the first scrape.
    for (std::size_t k = 0; k < kEventKinds; ++k) {
        out += "glintra_watch_events_total{kind=\"" + kindName(static_cast<EventKind>(k)) + "\"} " +
               std::to_string(counts.events[k]) + '\n';
    }
    family(out, "glintra_watch_polls_total", "counter", "Polls of the fleet completed.");
    // Watch-wide series carry no labels.
    out += "glintra_watch_polls_total " + std::to_string(counts.polls) + '\n';
    family(out, "glintra_watch_poll_interval_seconds", "gauge", "Seconds between polls.");
    out += "glintra_watch_poll_interval_seconds " + std::to_string(counts.intervalSeconds) + '\n';
    return out;
}

}  // namespace glintra::watch
