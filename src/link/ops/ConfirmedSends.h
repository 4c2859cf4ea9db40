#pragma once

// Messages that must be seen taken, on a network that loses datagrams: each controller is sent
// its message, left the moment it needs to apply it, and polled by unicast until a reply shows
// what it was sent. A poll that gets no answer is repeated; a reply that still shows the old
// settings gets the message again (each message carries everything it sets, so a repeat is
// harmless). Only a reply that shows the message taken counts as success. Several controllers
// are worked on at a time; their results come back in the order they were given.
//
// Restore, the xLights import and glintra set, test and identify send through this. The main
// window's own configuration flow sends once and searches, as it always has.

#include <QString>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"
#include "model/config/ConfigCompare.h"

namespace glintra {
class ControllerChannel;
class UdpEndpoint;
}  // namespace glintra

namespace glintra::ops {

// How hard one controller is tried before it counts as failed.
struct RetryBudget {
    // Messages sent to it, the first included.
    int sends = 4;
    // Unicast polls after its messages, all messages together.
    int polls = 8;
    // How long each poll waits for the answer.
    int answerMs = 300;
};

// How many times a search's poll goes out within its time where the network may lose
// datagrams (the command line and the operations that go beyond the window's own search).
inline constexpr int kSearchPolls = 3;

// Controllers worked on at the same time: the command line's --parallel and the windows' "At a
// time" box.
inline constexpr int kDefaultAtATime = 8;
inline constexpr int kMostAtATime = 32;

// What one controller must be sent and how its reply is judged.
struct ConfirmedMessage {
    // Sends the message; empty when it went out, otherwise the front end's sentence for why not.
    std::function<QString(const TGlintraCtrl& record)> send;
    // What a reply reports otherwise than the record sent; empty when the message was taken.
    std::function<std::vector<config::FieldDifference>(
        const TGlintraCtrl& sent, const TGlintraCtrl& reply, std::size_t replyLength)>
        differences;
    // The message as failures name it: "the configuration", "the test message".
    QString name;
};

struct ConfirmedResult {
    TGlintraCtrl record;  // what was sent
    bool taken = false;
    QString failure;  // why not, when not taken
    int sends = 0;    // messages that went out
    int polls = 0;    // unicast polls after them
};

// The failures, with the attempts made:
//   NAME did not answer after the configuration (1 attempt, 8 polls): it may not have taken it
//   NAME did not take every field after 4 attempts:
//     dhcp: sent true, reports false
QString unansweredAfterAttemptsText(const TGlintraCtrl& sent, const QString& message, int sends,
                                    int polls);
QString notTakenAfterAttemptsText(const TGlintraCtrl& sent,
                                  const std::vector<config::FieldDifference>& differences,
                                  int sends);

// Where a controller is polled after its message: at the address it answers from, unless the
// message moves it (one of `changedFields` is an address setting), then everyone is polled.
QString checkPollAddress(const TGlintraCtrl& sent, const std::vector<std::string>& changedFields);

struct ConfirmedJob {
    TGlintraCtrl record;  // what to send
    QString pollTo;       // where to poll for its reply (checkPollAddress)
};

using ConfirmedInOrder = std::function<void(std::size_t index, const ConfirmedResult& result)>;

// Sends each job's record and confirms it, `atATime` controllers at once (two records for one
// MAC address never at once). `inOrder` hears of each result in the order of `jobs`, as soon as
// it and every earlier one are known. Returns the results in that order.
std::vector<ConfirmedResult> sendConfirmed(ControllerChannel& channel,
                                           std::span<const ConfirmedJob> jobs,
                                           const ConfirmedMessage& message, int atATime,
                                           const RetryBudget& budget = {},
                                           const ConfirmedInOrder& inOrder = {});

}  // namespace glintra::ops
