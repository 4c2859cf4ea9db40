/*
 * Keeps a status, per MAC, of every controller heard on the network, and turns each poll's replies
 * and each diagnostic message into WatchEvents. afterPoll builds the next state from known_ plus
 * this poll's replies and judges health over that whole fleet. It then compares each controller
 * that answered with its previous status to emit found, back, address, settings and health events.
 * Controllers that did not answer have their unanswered polls counted so they can be marked
 * missing, and only after all that does known_ change. controllers and find read the same state,
 * and forget removes only controllers already marked missing.
 */
#include "rules/watch/FleetWatch.h"

#include <algorithm>
#include <array>

#include "model/ControllerRules.h"
#include "model/config/ConfigFields.h"
#include "rules/fleet/ControllerName.h"
#include "rules/fleet/TextUtf8.h"

namespace glintra::watch {

namespace {

// Gives the check's name for the "is OK again" text; "health" covers a value the switch does not
// list.
std::string checkName(fleet::HealthCheck check) {
    switch (check) {
        case fleet::HealthCheck::Temperature:
            return "temperature";
        case fleet::HealthCheck::SupplyVoltage:
            return "supply voltage";
        case fleet::HealthCheck::Bootloader:
            return "bootloader";
        case fleet::HealthCheck::Firmware:
            return "firmware";
    }
    return "health";
}

// Builds the event with id 0, the MAC as colon text, and the address and nickname from the
// record's identity.
WatchEvent eventFor(EventKind kind, const TGlintraCtrl& record, std::int64_t nowMs,
                    std::string text) {
    const fleet::ControllerIdentity who = fleet::identityOf(record);
    return {0, nowMs, kind, macColonText(record.MAC), who.address, who.nickname, std::move(text)};
}

// The worst severity of each check among the findings: a reading's text changes with every
// reply, its check and severity only when the controller's health does.
std::map<fleet::HealthCheck, fleet::Severity> worstByCheck(
    const std::vector<fleet::HealthFinding>& findings) {
    // The first finding of a check sets its entry and later findings of that check can only raise
    // it: a warning followed by an error for temperature leaves the error.
    std::map<fleet::HealthCheck, fleet::Severity> worst;
    for (const fleet::HealthFinding& f : findings) {
        auto [at, added] = worst.emplace(f.check, f.severity);
        if (!added) at->second = std::max(at->second, f.severity);
    }
    return worst;
}

// A finding is reported only when its check is new or that check's worst severity rose, and then
// only the findings at the new worst severity. A check that stays at a warning with a changed text
// gives no event, and neither does one that drops from error to warning. A check present before
// and absent now gives a cleared event.
void addHealthEvents(const ControllerStatus& before, const ControllerStatus& after,
                     std::int64_t nowMs, std::vector<WatchEvent>& events) {
    const auto was = worstByCheck(before.health);
    const auto now = worstByCheck(after.health);
    for (const fleet::HealthFinding& f : after.health) {
        const auto previous = was.find(f.check);
        const bool worse = previous == was.end() || previous->second < now.at(f.check);
        if (worse && f.severity == now.at(f.check)) {
            events.push_back(eventFor(EventKind::Health, after.record, nowMs,
                                      fleet::severityName(f.severity) + ": " + f.text));
        }
    }
    for (const auto& [check, severity] : was) {
        if (now.count(check) == 0) {
            events.push_back(eventFor(EventKind::HealthCleared, after.record, nowMs,
                                      checkName(check) + " is OK again"));
        }
    }
}

}  // namespace

// Both records are read with the field list of the newer record's protocol version, and each
// differing field reads as "name: old -> new".
std::vector<std::string> changedSettings(const TGlintraCtrl& before, const TGlintraCtrl& after) {
    std::vector<std::string> changes;
    for (const config::FieldInfo* field : config::fieldsFor(after.QuorvaneProtVer)) {
        const auto from = config::readField(before, *field);
        const auto to = config::readField(after, *field);
        if (from != to) {
            changes.push_back(std::string(field->name) + ": " + config::formatValue(*field, from) +
                              " -> " + config::formatValue(*field, to));
        }
    }
    return changes;
}

std::vector<WatchEvent> FleetWatch::afterPoll(std::span<const TGlintraCtrl> replies,
                                              std::int64_t nowMs) {
    // The last reply of each MAC, in address order.
    std::map<MacAddress, const TGlintraCtrl*> heard;
    // A later reply from the same MAC overwrites the earlier one, so only the last counts. The
    // pointers point into `replies` and are used only within this call.
    for (const TGlintraCtrl& r : replies) heard[r.MAC] = &r;
    std::vector<const TGlintraCtrl*> answered;
    for (const auto& [mac, record] : heard) answered.push_back(record);
    std::stable_sort(
        answered.begin(), answered.end(),
        [](const TGlintraCtrl* a, const TGlintraCtrl* b) { return a->CurrentIP < b->CurrentIP; });

    // Health is judged against the whole fleet as this poll leaves it.
    std::map<MacAddress, ControllerStatus> next = known_;
    for (const TGlintraCtrl* r : answered) {
        ControllerStatus& s = next[r->MAC];
        s.record = *r;
        s.mac = macColonText(r->MAC);
    }
    // Each controller's findings are at its place in the map's (MAC) order.
    std::vector<TGlintraCtrl> fleetRecords;
    std::map<MacAddress, std::size_t> placeOf;
    for (const auto& [mac, status] : next) {
        placeOf.emplace(mac, fleetRecords.size());
        fleetRecords.push_back(status.record);
    }
    const std::vector<std::vector<fleet::HealthFinding>> health =
        fleet::fleetHealth(fleetRecords, settings_);

    // Events are gathered by kind and joined at the end in this order: found, back, moved,
    // changed, health, missing. Within each kind, controllers that answered come in address order.
    std::vector<WatchEvent> found, back, moved, changed, healthEvents, missing;
    for (const TGlintraCtrl* r : answered) {
        const auto previous = known_.find(r->MAC);
        ControllerStatus& now = next[r->MAC];
        // An answer clears the unanswered count and the missing mark, stamps the time and replaces
        // the health findings.
        now.unanswered = 0;
        now.missing = false;
        now.lastSeenMs = nowMs;
        now.health = health[placeOf.at(r->MAC)];
        // A newly found controller reports every finding it has, and nothing else is compared for
        // it.
        if (previous == known_.end()) {
            found.push_back(
                eventFor(EventKind::Found, *r, nowMs, "found: " + fleet::controllerName(*r)));
            for (const fleet::HealthFinding& f : now.health) {
                healthEvents.push_back(eventFor(EventKind::Health, *r, nowMs,
                                                fleet::severityName(f.severity) + ": " + f.text));
            }
            continue;
        }
        const ControllerStatus& before = previous->second;
        // The time away is whole seconds, rounded down: 95400 ms since the controller was last
        // seen reads "back after 95 s".
        if (before.missing) {
            back.push_back(eventFor(EventKind::Back, *r, nowMs,
                                    "back after " +
                                        std::to_string((nowMs - before.lastSeenMs) / 1000) +
                                        " s: " + fleet::controllerName(*r)));
        }
        if (before.record.CurrentIP != r->CurrentIP) {
            moved.push_back(eventFor(EventKind::AddressChanged, *r, nowMs,
                                     "address " + addressText(before.record.CurrentIP) + " -> " +
                                         addressText(r->CurrentIP)));
        }
        // Most replies are the same as the last: nothing to compare field by field.
        if (!(before.record == *r) && !isInBootloader(before.record) && !isInBootloader(*r)) {
            // If either record is in its bootloader, no field-by-field comparison runs at all.
            const std::vector<std::string> changes = changedSettings(before.record, *r);
            if (!changes.empty()) {
                std::string text = "settings changed: ";
                for (std::size_t i = 0; i < changes.size(); ++i) {
                    if (i > 0) text += "; ";
                    text += changes[i];
                }
                changed.push_back(eventFor(EventKind::SettingsChanged, *r, nowMs, text));
            }
        }
        addHealthEvents(before, now, nowMs, healthEvents);
    }
    // Every known controller that did not answer adds one to its unanswered count, while its
    // lastSeenMs stays as it was. The missing event fires only once, on the poll where the count
    // reaches kPollsBeforeMissing; after that the count keeps growing without new events.
    for (auto& [mac, status] : next) {
        if (heard.count(mac) != 0) continue;
        ++status.unanswered;
        if (!status.missing && status.unanswered >= kPollsBeforeMissing) {
            status.missing = true;
            missing.push_back(eventFor(EventKind::Missing, status.record, nowMs,
                                       "missing: " + fleet::controllerName(status.record) +
                                           " left " + std::to_string(status.unanswered) +
                                           " polls unanswered"));
        }
    }
    std::stable_sort(missing.begin(), missing.end(),
                     [](const WatchEvent& a, const WatchEvent& b) { return a.ip < b.ip; });
    // known_ is replaced only here, because the loops above read it as the previous state.
    known_ = std::move(next);

    std::vector<WatchEvent> events;
    for (auto* group : {&found, &back, &moved, &changed, &healthEvents, &missing}) {
        events.insert(events.end(), group->begin(), group->end());
    }
    return events;
}

// Only errors (0) and warnings (1) give an event, and a diagnostic never changes known_.
std::vector<WatchEvent> FleetWatch::diagnostic(const MacAddress& mac, const Ipv4& sender,
                                               const Text& nickname, std::uint8_t severity,
                                               const Text& message, std::int64_t nowMs) {
    // Errors are 0, warnings 1; anything else is for information only.
    if (severity > 1) return {};
    WatchEvent event{
        0,
        nowMs,
        EventKind::Diagnostic,
        macColonText(mac),
        addressText(sender),
        fleet::utf8Of(nickname),
        std::string(severity == 0 ? "Error" : "Warning") + ": " + fleet::utf8Of(message)};
    // Fixed-length texts arrive padded with NULs.
    event.nickname.erase(std::find(event.nickname.begin(), event.nickname.end(), '\0'),
                         event.nickname.end());
    event.text.erase(std::find(event.text.begin(), event.text.end(), '\0'), event.text.end());
    // When the message carries no nickname once the NULs are trimmed, the known record's nickname
    // fills in.
    if (const auto known = known_.find(mac); known != known_.end() && event.nickname.empty()) {
        event.nickname = fleet::identityOf(known->second.record).nickname;
    }
    return {event};
}

// Returns a copy sorted by current address; the stable sort keeps controllers with the same
// address in MAC order.
std::vector<ControllerStatus> FleetWatch::controllers() const {
    std::vector<ControllerStatus> all;
    for (const auto& [mac, status] : known_) all.push_back(status);
    std::stable_sort(all.begin(), all.end(),
                     [](const ControllerStatus& a, const ControllerStatus& b) {
                         return a.record.CurrentIP < b.record.CurrentIP;
                     });
    return all;
}

// Removes only controllers that are marked missing and were last seen at least missingForMs ago,
// and returns their colon-text MACs. erase hands back the next iterator, so the loop goes on
// without skipping any entry.
std::vector<std::string> FleetWatch::forget(std::int64_t nowMs, std::int64_t missingForMs) {
    std::vector<std::string> forgotten;
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->second.missing && nowMs - it->second.lastSeenMs >= missingForMs) {
            forgotten.push_back(it->second.mac);
            it = known_.erase(it);
        } else {
            ++it;
        }
    }
    return forgotten;
}

// The pointer points into known_ and should not be kept across afterPoll, which replaces the map,
// or forget, which can erase the entry.
const ControllerStatus* FleetWatch::find(const MacAddress& mac) const {
    const auto found = known_.find(mac);
    return found == known_.end() ? nullptr : &found->second;
}

}  // namespace glintra::watch
