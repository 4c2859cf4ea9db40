#include "link/ops/FirmwareBatch.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace glintra::ops {

FirmwareBatch::FirmwareBatch(ControllerChannel& channel, firmware::TransferLimits limits,
                             QObject* parent)
    : QObject(parent), channel_(channel), limits_(limits) {}

FirmwareBatch::~FirmwareBatch() = default;

void FirmwareBatch::setParallel(int updatesAtOnce) {
    parallel_ = std::clamp(updatesAtOnce, 1, kMaxParallel);
}

void FirmwareBatch::start(std::vector<TGlintraCtrl> targets, QByteArray firmware) {
    targets_ = std::move(targets);
    firmware_ = std::move(firmware);
    statuses_.assign(targets_.size(), Status::Waiting);
    results_.assign(targets_.size(), {});
    updates_.clear();
    updates_.resize(targets_.size());
    std::vector<std::size_t> all(targets_.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
        emit statusChanged(i, Status::Waiting);
    }
    run(std::move(all));
}

void FirmwareBatch::retryFailed() {
    std::vector<std::size_t> again;
    for (std::size_t i = 0; i < statuses_.size(); ++i) {
        if (statuses_[i] == Status::Failed || statuses_[i] == Status::NotSent) again.push_back(i);
    }
    for (std::size_t i : again) {
        // A controller that failed in its bootloader is still there: the retry sends to the
        // address it answered from, without asking it again.
        if (results_[i].entry.outcome == BootloaderEntry::Outcome::Entered) {
            targets_[i] = results_[i].target;
        }
        setStatus(i, Status::Waiting);
    }
    run(std::move(again));
}

void FirmwareBatch::run(std::vector<std::size_t> indices) {
    queue_ = std::move(indices);
    nextInQueue_ = 0;
    stopped_ = false;
    running_ = true;
    underWay_ = 0;
    // Started from the event loop, so a caller connects to the signals first.
    QTimer::singleShot(0, this, &FirmwareBatch::startNext);
}

void FirmwareBatch::startNext() {
    if (!running_) return;
    while (underWay_ < parallel_ && nextInQueue_ < queue_.size() && !stopped_) {
        const std::size_t index = queue_[nextInQueue_++];
        auto update = std::make_unique<FirmwareUpdate>(channel_, limits_);
        FirmwareUpdate* raw = update.get();
        // Many controllers on a site network: a lost request or poll is not a failed update.
        raw->setBootloaderRetries(kBootloaderRetries);
        connect(raw, &FirmwareUpdate::stageChanged, this, [this, index](FirmwareUpdate::Stage s) {
            setStatus(index, s == FirmwareUpdate::Stage::EnteringBootloader
                                 ? Status::EnteringBootloader
                                 : Status::Sending);
        });
        connect(raw, &FirmwareUpdate::connected, this,
                [this, index, raw] { emit connected(index, raw->target()); });
        connect(raw, &FirmwareUpdate::progress, this,
                [this, index](qint64 sent, qint64 size) { emit progress(index, sent, size); });
        connect(raw, &FirmwareUpdate::finished, this,
                [this, index](const FirmwareUpdate::Result& result) {
                    results_[index] = result;
                    --underWay_;
                    setStatus(index, result.updated ? Status::Done : Status::Failed);
                    if (!result.updated && stopOnFailure_) stopped_ = true;
                    emit updateFinished(index, result);
                    // The finished update is let go from the event loop, not from its signal.
                    QTimer::singleShot(0, this, [this, index] {
                        if (updates_[index] && !updates_[index]->running()) updates_[index].reset();
                        startNext();
                    });
                });
        ++underWay_;
        updates_[index] = std::move(update);
        raw->start(targets_[index], firmware_);
    }
    if (underWay_ > 0) return;
    // Nothing under way and nothing more to start: the rest were held back by a failure.
    for (std::size_t i = nextInQueue_; i < queue_.size(); ++i)
        setStatus(queue_[i], Status::NotSent);
    nextInQueue_ = queue_.size();
    running_ = false;
    emit finished();
}

void FirmwareBatch::waitUntilFinished() {
    if (!running_) return;
    QEventLoop loop;
    const auto connection = connect(this, &FirmwareBatch::finished, &loop, &QEventLoop::quit);
    while (running_) {
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) != 0 && running_) {
            // The event loops were ended from outside (Ctrl+C, the program closing): every
            // update under way stops, and no loop runs again, so each is ended here.
            stopped_ = true;
            for (auto& update : updates_) {
                if (update) update->stopNow();
            }
            startNext();
        }
    }
    disconnect(connection);
}

bool FirmwareBatch::hasFailures() const {
    return std::any_of(statuses_.begin(), statuses_.end(),
                       [](Status s) { return s == Status::Failed || s == Status::NotSent; });
}

FirmwareBatch::Summary FirmwareBatch::summary() const {
    Summary s;
    for (Status status : statuses_) {
        s.updated += status == Status::Done ? 1 : 0;
        s.failed += status == Status::Failed ? 1 : 0;
        s.notSent += status == Status::NotSent ? 1 : 0;
    }
    return s;
}

QString FirmwareBatch::summaryText(const Summary& summary) {
    QString text = QStringLiteral("%1 updated, %2 failed").arg(summary.updated).arg(summary.failed);
    if (summary.notSent > 0) text += QStringLiteral(", %1 not sent").arg(summary.notSent);
    return text + QLatin1Char('.');
}

void FirmwareBatch::setStatus(std::size_t index, Status status) {
    statuses_[index] = status;
    emit statusChanged(index, status);
}

}  // namespace glintra::ops
