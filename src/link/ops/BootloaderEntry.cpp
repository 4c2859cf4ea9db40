/*
 * Drives the entry as a small state machine over one single-shot timer and the channel's poll
 * replies. start() sends the request, and request() holds the restart wait. waitOver() then polls,
 * and heard() judges each reply from the target's MAC. The timer's timeout handler changes with
 * each phase, so every new connection is preceded by timer_.disconnect(). finish() is where every
 * path ends: it stops the timer, ends reply watching and emits finished() once. run() wraps
 * start() in a local event loop for callers that block.
 */
#include "link/ops/BootloaderEntry.h"

#include <QEventLoop>
#include <memory>

#include "link/ControllerChannel.h"
#include "link/ControllerName.h"
#include "link/PrintableText.h"
#include "link/SteadyDeadline.h"
#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra::ops {

BootloaderEntry::BootloaderEntry(ControllerChannel& channel, QObject* parent)
    : QObject(parent), channel_(channel) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&channel_, &ControllerChannel::pollReplyHeard, this, &BootloaderEntry::heard);
}

BootloaderEntry::~BootloaderEntry() {
    if (watching_) channel_.stopWatchingReplies();
}

void BootloaderEntry::start(const TGlintraCtrl& record) {
    target_ = record;
    running_ = true;
    // Everything is reset, and the old timeout handler is dropped, so an entry can be started
    // again after it finished.
    result_ = Result{};
    result_.record = record;
    waiting_ = polled_ = switched_ = false;
    requests_ = polls_ = 0;
    timer_.disconnect();
    if (isInBootloader(record)) {
        // Even with nothing to do, the outcome goes through a zero-delay timer, so finished()
        // comes from the event loop after start() returned.
        QTimer::singleShot(0, this, [this] { finish(Outcome::Entered); });
        return;
    }
    // watching_ pairs each watchReplies() with exactly one stopWatchingReplies(), here, in
    // finish() or in the destructor.
    if (!watching_) channel_.watchReplies();
    watching_ = true;
    if (!request()) {
        QTimer::singleShot(0, this, [this] {
            finish(
                Outcome::RequestNotSent,
                QStringLiteral("Could not ask %1 to start its bootloader.").arg(nameOf(target_)));
        });
    }
}

bool BootloaderEntry::request() {
    result_.request = sendBootloaderRequest(channel_.endpoint(), target_);
    if (result_.request != SendOutcome::Sent) return false;
    ++requests_;
    waiting_ = true;
    polled_ = false;
    timer_.disconnect();
    // The restart's wait is never cut short, even by a timer that fires a little early.
    const auto deadline = std::make_shared<SteadyDeadline>(kBootloaderStartMs);
    connect(&timer_, &QTimer::timeout, this, [this, deadline] {
        if (const int left = deadline->remainingMs(); left > 0) {
            timer_.start(left);
            return;
        }
        waitOver();
    });
    timer_.start(kBootloaderStartMs);
    return true;
}

void BootloaderEntry::waitOver() {
    waiting_ = false;
    if (switched_) {
        finish(Outcome::Entered);
        return;
    }
    // From here each timeout polls again while polls_ < retries_.polls, then ends as NoAnswer.
    // With polls = 3 that is three polls, and the message reads "(1 request(s), 3 poll(s))".
    timer_.disconnect();
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (polls_ < retries_.polls) {
            poll();
            return;
        }
        const QString asked =
            QStringLiteral("%1 did not answer after it was asked to start its bootloader")
                .arg(nameOf(target_));
        finish(Outcome::NoAnswer, retries_.polls > 1 || retries_.requests > 1
                                      ? QStringLiteral("%1 (%2 request(s), %3 poll(s)).")
                                            .arg(asked)
                                            .arg(requests_)
                                            .arg(polls_)
                                      : asked + QLatin1Char('.'));
    });
    poll();
}

void BootloaderEntry::poll() {
    polled_ = true;
    ++polls_;
    channel_.pollEveryone();
    timer_.start(kBootloaderAnswerMs);
}

void BootloaderEntry::heard(const TGlintraCtrl& record) {
    // Replies from other MACs, and any reply after finish() cleared watching_, are ignored.
    if (!watching_ || record.MAC != target_.MAC) return;
    if (isInBootloader(record)) {
        result_.record = record;
        switched_ = true;
        // A bootloader reply during the restart's wait only sets switched_. waitOver() then
        // finishes as Entered without polling.
        if (!waiting_) finish(Outcome::Entered);
        return;
    }
    // Only the answer to the poll after the wait tells that it did not switch: before, it may
    // still be restarting.
    if (!polled_ || waiting_) return;
    result_.record = record;
    // It still runs its firmware, with the same MAC address: the request may have been lost.
    if (requests_ < retries_.requests && request()) return;
    const QString firmware = printable(QString::fromStdU16String(record.Firmware));
    finish(Outcome::DidNotSwitch,
           requests_ > 1
               ? QStringLiteral("%1 did not start its bootloader after %2 requests: it still "
                                "runs its firmware (%3).")
                     .arg(nameOf(record))
                     .arg(requests_)
                     .arg(firmware)
               : QStringLiteral("%1 did not start its bootloader: it still runs its firmware "
                                "(%2).")
                     .arg(nameOf(record), firmware));
}

void BootloaderEntry::cancel() {
    if (running_) finish(Outcome::Interrupted, QStringLiteral("Interrupted."));
}

void BootloaderEntry::finish(Outcome outcome, const QString& message) {
    // The guard makes a late reply, a second timer or cancel() after the end do nothing, so
    // finished() is emitted once per start().
    if (!running_) return;
    running_ = false;
    timer_.stop();
    timer_.disconnect();
    if (watching_) channel_.stopWatchingReplies();
    watching_ = false;
    result_.outcome = outcome;
    result_.message = message;
    emit finished(result_);
}

BootloaderEntry::Result BootloaderEntry::run(const TGlintraCtrl& record) {
    QEventLoop loop;
    bool done = false;
    // Connected before start(), so even an outcome delivered on the first loop pass sets done.
    const auto connection = connect(this, &BootloaderEntry::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    start(record);
    while (!done) {
        // A loop ended by someone else: the program is ending, and the entry with it.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) != 0 && !done) cancel();
    }
    disconnect(connection);
    return result_;
}

}  // namespace glintra::ops
