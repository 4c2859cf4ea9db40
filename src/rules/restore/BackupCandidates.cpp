/*
 * Sorts found controller records into what a backup writes. Records with a backup problem are set
 * aside with the reason; the rest are grouped by MAC in first-seen order, with repeats at the same
 * address collapsed. A MAC seen at one address is written as is; one seen at several is written
 * only when exactly one of those addresses is in keep, and is otherwise reported as answering
 * twice.
 */
#include "rules/restore/BackupCandidates.h"

#include <algorithm>
#include <map>

#include "model/ControllerRules.h"
#include "model/config/SavedController.h"

namespace glintra::restore {

namespace {

bool contains(std::span<const Ipv4> addresses, const Ipv4& address) {
    return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

// Two and three are spelt out, any other count is written in digits.
std::string countText(std::size_t count) {
    switch (count) {
        case 2:
            return "two";
        case 3:
            return "three";
        default:
            return std::to_string(count);
    }
}

}  // namespace

BackupCandidates chooseBackupCandidates(std::span<const TGlintraCtrl> found,
                                        std::span<const Ipv4> keep) {
    BackupCandidates chosen;
    // Per MAC address, the backup-able records at distinct addresses, in the order found.
    std::vector<MacAddress> order;
    // The pointers refer into `found`; each chosen record is copied out before returning.
    std::map<MacAddress, std::vector<const TGlintraCtrl*>> byMac;
    for (const TGlintraCtrl& record : found) {
        if (std::string problem = config::backupProblem(record); !problem.empty()) {
            chosen.leftOut.push_back({record, std::move(problem)});
            continue;
        }
        auto& same = byMac[record.MAC];
        // A MAC enters the order on its first backup-able record, so left-out records never fix
        // its position.
        if (same.empty()) order.push_back(record.MAC);
        const bool sameAddress = std::any_of(same.begin(), same.end(), [&](const auto* r) {
            return r->CurrentIP == record.CurrentIP;
        });
        // The same MAC at the same address again is one controller answering twice and is skipped.
        if (!sameAddress) same.push_back(&record);
    }

    for (const MacAddress& mac : order) {
        const auto& answers = byMac[mac];
        if (answers.size() == 1) {
            chosen.records.push_back(*answers.front());
            continue;
        }
        std::vector<const TGlintraCtrl*> kept;
        for (const auto* r : answers) {
            if (contains(keep, r->CurrentIP)) kept.push_back(r);
        }
        // Keeping none or two or more of a MAC's addresses both fall through to the conflict.
        if (kept.size() == 1) {
            chosen.records.push_back(*kept.front());
            continue;
        }
        MacAnsweredTwice conflict{mac, {}};
        for (const auto* r : answers) conflict.addresses.push_back(r->CurrentIP);
        chosen.answeredTwice.push_back(std::move(conflict));
    }
    return chosen;
}

std::string answeredTwiceText(const MacAnsweredTwice& conflict, std::string_view macShown) {
    std::string text = std::string(macShown) + " answers from " +
                       countText(conflict.addresses.size()) + " addresses, ";
    for (std::size_t i = 0; i < conflict.addresses.size(); ++i) {
        // Commas between addresses and " and " before the last: three addresses read "a, b and c".
        if (i > 0) text += i + 1 == conflict.addresses.size() ? " and " : ", ";
        text += addressText(conflict.addresses[i]);
    }
    return text;
}

}  // namespace glintra::restore
