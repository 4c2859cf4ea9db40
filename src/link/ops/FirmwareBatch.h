#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "link/firmware/FirmwareTransfer.h"
#include "link/ops/FirmwareUpdate.h"
#include "model/GlintraCtrl.h"

namespace glintra {
class ControllerChannel;
}  // namespace glintra

namespace glintra::ops {

// One firmware file for several controllers, up to a number of them at a time, each through
// its own FirmwareUpdate. After a failure either the others go on, or none is started any
// more (those already under way finish) and the rest count as not sent. "Retry" runs again
// only those that failed or were not sent.
class FirmwareBatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultParallel = 4;
    static constexpr int kMaxParallel = 16;
    // Each controller's bootloader request is sent up to three times, while it still answers
    // from its firmware, and the poll after it repeated up to three times.
    static constexpr BootloaderEntry::Retries kBootloaderRetries{3, 3};

    enum class Status { Waiting, EnteringBootloader, Sending, Done, Failed, NotSent };

    struct Summary {
        int updated = 0;
        int failed = 0;
        int notSent = 0;
    };

    explicit FirmwareBatch(ControllerChannel& channel, firmware::TransferLimits limits = {},
                           QObject* parent = nullptr);
    ~FirmwareBatch() override;

    // 1 to kMaxParallel updates at a time.
    void setParallel(int updatesAtOnce);
    void setStopOnFailure(bool stop) { stopOnFailure_ = stop; }

    // Updates every target (copies: a search may rebuild the list meanwhile).
    void start(std::vector<TGlintraCtrl> targets, QByteArray firmware);
    // Updates again those that failed or were not sent in the last run, as they were found
    // then; the others keep their status.
    void retryFailed();
    // Runs the event loop until the batch has finished; user input waits meanwhile.
    void waitUntilFinished();

    bool running() const { return running_; }
    bool hasFailures() const;
    const std::vector<TGlintraCtrl>& targets() const { return targets_; }
    Status status(std::size_t index) const { return statuses_.at(index); }
    const FirmwareUpdate::Result& result(std::size_t index) const { return results_.at(index); }
    Summary summary() const;
    // "2 updated, 1 failed." with ", 1 not sent" before the stop when some were not sent.
    static QString summaryText(const Summary& summary);

  signals:
    void statusChanged(std::size_t index, glintra::ops::FirmwareBatch::Status status);
    // The transfer's connection to `target` (the controller as found in its bootloader) is made.
    void connected(std::size_t index, const glintra::TGlintraCtrl& target);
    void progress(std::size_t index, qint64 sent, qint64 fileSize);
    void updateFinished(std::size_t index, const glintra::ops::FirmwareUpdate::Result& result);
    void finished();

  private:
    void run(std::vector<std::size_t> indices);
    void startNext();
    void setStatus(std::size_t index, Status status);

    ControllerChannel& channel_;
    firmware::TransferLimits limits_;
    int parallel_ = kDefaultParallel;
    bool stopOnFailure_ = true;
    bool stopped_ = false;
    bool running_ = false;
    QByteArray firmware_;
    std::vector<TGlintraCtrl> targets_;
    std::vector<Status> statuses_;
    std::vector<FirmwareUpdate::Result> results_;
    std::vector<std::size_t> queue_;  // indices still to start, in order
    std::size_t nextInQueue_ = 0;
    std::vector<std::unique_ptr<FirmwareUpdate>> updates_;  // one per target while it runs
    int underWay_ = 0;
};

}  // namespace glintra::ops
