#pragma once

// The check after configuration messages, one for every job that sends them and must know they
// were taken: restore and the xLights import in the window and on the command line, and
// glintra set. The controllers are left the moment they need to apply their settings, everyone
// is asked to answer, and each controller's next poll reply is held against what it was sent
// (WriteVerifier). How everyone is asked, and how their replies reach the verifier, is the
// front end's.

#include <QString>
#include <functional>
#include <span>
#include <vector>

#include "link/WriteVerifier.h"
#include "model/GlintraCtrl.h"
#include "model/config/ConfigCompare.h"

namespace glintra::ops {

// How a front end hears its controllers for the check.
struct WriteCheckMeans {
    // Fed every poll reply, with its length, by the front end's link or poll collector.
    WriteVerifier* verifier = nullptr;
    // Asks every controller to answer: it may return at once (the window's search) or once the
    // replies are in (glintra's poll).
    std::function<void()> askEveryone;
    // How long each controller has to answer.
    int answerLimitMs = WriteVerifier::kAnswerLimitMs;
};

// The two ways the check fails, worded once:
//   Glintra 16 MkII "Stage" at 10.77.0.11 (02:47:4c:00:00:11) did not take every field:
//     dhcp: sent true, reports false
//   Glintra 16 MkII "Stage" at 10.77.0.11 (02:47:4c:00:00:11) did not answer after the
//   configuration: it may not have taken it
QString notTakenText(const TGlintraCtrl& sent,
                     const std::vector<config::FieldDifference>& differences);
QString unansweredText(const TGlintraCtrl& sent);

using WriteCheckDone = std::function<void(const TGlintraCtrl& sent, const QString& failure)>;

// Checks every record sent and returns once each has its outcome. `done` hears of each record
// once, as its outcome is known: an empty failure when the controller reports every field as
// sent, otherwise notTakenText or unansweredText.
void checkWritten(const WriteCheckMeans& means, std::span<const TGlintraCtrl> sent,
                  const WriteCheckDone& done);

}  // namespace glintra::ops
