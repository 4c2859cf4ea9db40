/*
 * Sends one message to many controllers and confirms each by polling until a reply matches.
 * ConfirmedRun keeps a queue of waiting jobs, with at most atATime under way and never two for one
 * MAC. Each job has a single-shot timer that alternates between a settle wait and a poll's answer
 * wait, and replies are matched to jobs by MAC. Every job ends taken, not taken, unanswered or
 * unsent. Results go to inOrder strictly in job order, held back until all earlier ones are done.
 * All of it runs inside one local event loop that quits once every result is reported.
 */
#include "link/ops/ConfirmedSends.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "link/ControllerChannel.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"
#include "link/ops/ControllerTimings.h"
#include "model/config/ConfigFields.h"

namespace glintra::ops {

namespace {

QString attempts(int sends) {
    return sends == 1 ? QStringLiteral("1 attempt") : QStringLiteral("%1 attempts").arg(sends);
}

// One run of sendConfirmed: every job's state, the controllers under way by MAC address, and
// the results waiting for an earlier one before they are reported.
class ConfirmedRun {
  public:
    ConfirmedRun(ControllerChannel& channel, std::span<const ConfirmedJob> jobs,
                 const ConfirmedMessage& message, int atATime, const RetryBudget& budget,
                 const ConfirmedInOrder& inOrder)
        : channel_(channel),
          jobs_(jobs),
          message_(message),
          atATime_(std::clamp(atATime, 1, kMostAtATime)),
          budget_(budget),
          inOrder_(inOrder),
          states_(jobs.size()),
          results_(jobs.size()) {
        for (std::size_t i = 0; i < jobs.size(); ++i) waiting_.push_back(i);
    }

    std::vector<ConfirmedResult> exec() {
        // No jobs: nothing is watched and no loop runs.
        if (jobs_.empty()) return {};
        channel_.watchReplies();
        const auto connection = QObject::connect(
            &channel_, &ControllerChannel::pollReplyHeard, &loop_,
            [this](const TGlintraCtrl& reply, std::size_t length) { heard(reply, length); });
        startMore();
        // startMore() may already have reported every job, for example when every send failed. The
        // loop is entered only while results are outstanding, since nothing would remain to quit
        // it.
        if (reported_ < jobs_.size()) loop_.exec(QEventLoop::ExcludeUserInputEvents);
        QObject::disconnect(connection);
        channel_.stopWatchingReplies();
        std::vector<ConfirmedResult> results;
        results.reserve(results_.size());
        // Every entry holds a result here: reported_ reaches the job count only once each one is
        // filled.
        for (std::optional<ConfirmedResult>& r : results_) results.push_back(std::move(*r));
        return results;
    }

  private:
    struct State {
        std::unique_ptr<QTimer> timer;
        // A poll is out and any answer counts; until then only an answer that shows the
        // message taken does.
        bool answering = false;
        int sends = 0;
        int polls = 0;
        std::vector<config::FieldDifference> lastDifferences;
        bool answered = false;  // some reply came since the first message
    };

    // Starts waiting jobs while there is room, never two for one MAC address at once.
    void startMore() {
        // A job whose MAC is under way stays in its place in the queue while later jobs pass it.
        // With atATime 2 and jobs A (MAC 1), B (MAC 1) and C (MAC 2), A and C start, and B waits
        // for A.
        auto it = waiting_.begin();
        while (underWay_.size() < static_cast<std::size_t>(atATime_) && it != waiting_.end()) {
            const std::size_t index = *it;
            if (underWay_.contains(jobs_[index].record.MAC)) {
                ++it;
                continue;
            }
            it = waiting_.erase(it);
            start(index);
        }
        // The quit is here because every result, from finish() or from a failed send, leads back
        // to this check.
        if (reported_ == jobs_.size()) loop_.quit();
    }

    void start(std::size_t index) {
        State& state = states_[index];
        state.timer = std::make_unique<QTimer>();
        state.timer->setSingleShot(true);
        QObject::connect(state.timer.get(), &QTimer::timeout, &loop_,
                         [this, index] { timerFired(index); });
        // A failed send has already recorded the result, so the job never enters underWay_ and its
        // timer never starts.
        if (!send(index)) return;
        underWay_[jobs_[index].record.MAC] = index;
    }

    // Sends the message (again); false when it could not go out, the job then has its result.
    bool send(std::size_t index) {
        State& state = states_[index];
        if (QString failure = message_.send(jobs_[index].record); !failure.isEmpty()) {
            ConfirmedResult result{jobs_[index].record, false, std::move(failure), state.sends,
                                   state.polls};
            record(index, std::move(result));
            return false;
        }
        ++state.sends;
        // A controller that applies its settings at once shows them in its answer to a poll
        // right behind the message. One that needs a moment may still answer with its old
        // settings: only after that moment (kSettleMs) does such an answer count.
        sendPoll(index);
        state.answering = false;
        state.timer->start(kSettleMs);
        return true;
    }

    void sendPoll(std::size_t index) {
        ++states_[index].polls;
        const QString& to = jobs_[index].pollTo;
        // checkPollAddress gives kBroadcastAddress when a network field changed; otherwise the
        // poll goes to the controller's address alone.
        if (to == kBroadcastAddress) {
            channel_.pollEveryone();
        } else {
            sendPollRequest(channel_.endpoint(), to);
        }
    }

    void poll(std::size_t index) {
        State& state = states_[index];
        sendPoll(index);
        state.answering = true;
        state.timer->start(budget_.answerMs);
    }

    void timerFired(std::size_t index) {
        State& state = states_[index];
        // The settle wait is over: this is the poll whose answer counts whatever it shows.
        if (!state.answering) {
            poll(index);
            return;
        }
        // The poll went unanswered.
        if (state.polls < budget_.polls) {
            poll(index);
            return;
        }
        const TGlintraCtrl& sent = jobs_[index].record;
        finish(index,
               state.answered
                   ? notTakenAfterAttemptsText(sent, state.lastDifferences, state.sends)
                   : unansweredAfterAttemptsText(sent, message_.name, state.sends, state.polls));
    }

    void heard(const TGlintraCtrl& reply, std::size_t length) {
        const auto found = underWay_.find(reply.MAC);
        // Replies from MACs not under way are ignored, including late ones for jobs already
        // finished.
        if (found == underWay_.end()) return;
        const std::size_t index = found->second;
        State& state = states_[index];
        const TGlintraCtrl& sent = jobs_[index].record;
        std::vector<config::FieldDifference> differences =
            message_.differences(sent, reply, length);
        // A matching reply ends the job as taken in either phase, even during the settle wait.
        if (differences.empty()) {
            finish(index, {});
            return;
        }
        // The controller may not have applied the message yet.
        if (!state.answering) return;
        state.answered = true;
        state.lastDifferences = std::move(differences);
        // A resend needs room in both budgets, since send() adds one send and one poll. With sends
        // = 2, the second mismatching answer finishes the job as not taken.
        if (state.sends < budget_.sends && state.polls < budget_.polls) {
            send(index);
            // When the resend failed, its result is recorded and the MAC leaves underWay_, so a
            // slot is free for startMore() to fill.
            if (!underWay_.contains(sent.MAC)) startMore();
            return;
        }
        finish(index, notTakenAfterAttemptsText(sent, state.lastDifferences, state.sends));
    }

    void finish(std::size_t index, QString failure) {
        State& state = states_[index];
        state.timer->stop();
        state.answering = false;
        underWay_.erase(jobs_[index].record.MAC);
        const bool taken = failure.isEmpty();
        record(index, {jobs_[index].record, taken, std::move(failure), state.sends, state.polls});
        startMore();
    }

    // Keeps the result and reports every result that no earlier one holds back.
    void record(std::size_t index, ConfirmedResult result) {
        // The erase is repeated here because a failed send reaches record() without going through
        // finish().
        underWay_.erase(jobs_[index].record.MAC);
        results_[index] = std::move(result);
        // If job 2 ends before jobs 0 and 1, it is held. When 0 ends only 0 is reported; when 1
        // ends, 1 and 2 follow together.
        while (reported_ < results_.size() && results_[reported_]) {
            if (inOrder_) inOrder_(reported_, *results_[reported_]);
            ++reported_;
        }
    }

    ControllerChannel& channel_;
    std::span<const ConfirmedJob> jobs_;
    const ConfirmedMessage& message_;
    const int atATime_;
    const RetryBudget budget_;
    const ConfirmedInOrder& inOrder_;
    std::vector<State> states_;
    std::vector<std::optional<ConfirmedResult>> results_;
    std::deque<std::size_t> waiting_;
    std::map<MacAddress, std::size_t> underWay_;
    std::size_t reported_ = 0;
    QEventLoop loop_;
};

}  // namespace

QString unansweredAfterAttemptsText(const TGlintraCtrl& sent, const QString& message, int sends,
                                    int polls) {
    return QStringLiteral("%1 did not answer after %2 (%3, %4 poll(s)): it may not have taken it")
        .arg(nameOf(sent), message, attempts(sends))
        .arg(polls);
}

QString notTakenAfterAttemptsText(const TGlintraCtrl& sent,
                                  const std::vector<config::FieldDifference>& differences,
                                  int sends) {
    QStringList lines{
        QStringLiteral("%1 did not take every field after %2:").arg(nameOf(sent), attempts(sends))};
    for (const config::FieldDifference& d : differences) {
        lines << QStringLiteral("  ") + differenceText(d);
    }
    return lines.join(QLatin1Char('\n'));
}

QString checkPollAddress(const TGlintraCtrl& sent, const std::vector<std::string>& changedFields) {
    // Names findField does not know are skipped. A single changed field of the Network group is
    // enough for the broadcast.
    for (const std::string& name : changedFields) {
        const config::FieldInfo* field = config::findField(name);
        if (field && field->group == config::FieldGroup::Network) return kBroadcastAddress;
    }
    return destinationOf(sent);
}

std::vector<ConfirmedResult> sendConfirmed(ControllerChannel& channel,
                                           std::span<const ConfirmedJob> jobs,
                                           const ConfirmedMessage& message, int atATime,
                                           const RetryBudget& budget,
                                           const ConfirmedInOrder& inOrder) {
    ConfirmedRun run(channel, jobs, message, atATime, budget, inOrder);
    return run.exec();
}

}  // namespace glintra::ops
