#pragma once

// Which of the controllers found go into a backup: the one rule behind the window's "Back Up…"
// and `glintra backup`. A backup holds each controller (each MAC address) once, since a restore
// finds controllers by MAC and refuses a file that names one twice. So when one MAC answers
// from several addresses (a cloned or mis-programmed controller) the backup stops, unless the
// user has named which of those addresses to keep.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::restore {

// A controller that cannot be backed up and why (config::backupProblem): left out, said so.
struct LeftOutOfBackup {
    TGlintraCtrl record;
    std::string reason;
};

// One MAC address answering from several addresses, none or more than one of them kept.
struct MacAnsweredTwice {
    MacAddress mac{};
    std::vector<Ipv4> addresses;  // in the order found
};

struct BackupCandidates {
    // One record per MAC address, in the order found: what the backup writes.
    std::vector<TGlintraCtrl> records;
    std::vector<LeftOutOfBackup> leftOut;
    // When not empty, nothing may be written.
    std::vector<MacAnsweredTwice> answeredTwice;

    bool ok() const { return answeredTwice.empty(); }
};

// `found`: the controllers to back up (every one listed, or those named), in order. `keep`: the
// addresses the user named as the ones to keep where a MAC answers from several; an address of
// a MAC that answers from one address only changes nothing. Records with the same MAC and the
// same address are one controller answering twice, and are taken once.
BackupCandidates chooseBackupCandidates(std::span<const TGlintraCtrl> found,
                                        std::span<const Ipv4> keep = {});

// "02-47-4c-00-00-31 answers from two addresses, 10.77.0.31 and 10.77.0.32", with the MAC
// address spelt as the caller shows it.
std::string answeredTwiceText(const MacAnsweredTwice& conflict, std::string_view macShown);

}  // namespace glintra::restore
