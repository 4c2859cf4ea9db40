#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "link/firmware/FirmwareTransfer.h"
#include "link/ops/BootloaderEntry.h"
#include "model/GlintraCtrl.h"

class QThread;

namespace glintra {
class ControllerChannel;
}  // namespace glintra

namespace glintra::ops {

// The firmware update of one controller, the same for every front end: the controller is put
// into its bootloader and found there (BootloaderEntry), then the file's bytes, read and
// checked beforehand (prepareFirmware), go to it over TCP (FirmwareTransfer). It counts as
// updated only when the transfer ends Sent: every byte taken and the connection closed in
// order. A controller that did not switch is sent nothing, not even a connection.
//
// The transfer runs on a thread of its own, so several updates can run side by side while the
// event loop goes on handling datagrams, timers and windows.
class FirmwareUpdate : public QObject {
    Q_OBJECT
  public:
    enum class Stage { EnteringBootloader, Connecting, Sending };

    struct Result {
        bool updated = false;
        BootloaderEntry::Result entry;  // how the switch went (Entered when it was skipped)
        bool transferred = false;       // a transfer was tried (the entry succeeded)
        firmware::TransferResult transfer = firmware::TransferResult::Failed;
        firmware::TransferFailure failure;  // why, after CannotConnect or Failed
        TGlintraCtrl target;                // the controller the file went to (or was meant for)
    };

    explicit FirmwareUpdate(ControllerChannel& channel, firmware::TransferLimits limits = {},
                            QObject* parent = nullptr);
    ~FirmwareUpdate() override;

    // How often the bootloader entry asks (once each by default).
    void setBootloaderRetries(BootloaderEntry::Retries retries) { entry_->setRetries(retries); }

    // With Skip, the controller is known to run its bootloader at `record`'s address already
    // (the caller switched it, or found it there), so no request is sent.
    enum class Entry { Enter, Skip };

    // Starts the update; finished() reports how it ended, from the event loop.
    void start(const TGlintraCtrl& record, const QByteArray& firmware, Entry entry = Entry::Enter);
    // Starts it and runs the event loop until it ended; user input waits meanwhile. When the
    // program is told to end meanwhile, the transfer is stopped and counts as Interrupted.
    Result run(const TGlintraCtrl& record, const QByteArray& firmware, Entry entry = Entry::Enter);
    // Stops a transfer under way (it then ends Interrupted, the connection reset).
    void interrupt();
    // Ends the update at once, without the event loop: a transfer under way is stopped and
    // waited for, an entry under way abandoned; finished() is emitted before this returns.
    void stopNow();
    bool running() const { return running_; }
    // The controller the update works on: after the entry, as found in its bootloader.
    const TGlintraCtrl& target() const { return result_.target; }

    // One sentence for a failed update: why the switch or the transfer failed.
    static QString failureText(const Result& result);

  signals:
    void stageChanged(glintra::ops::FirmwareUpdate::Stage stage);
    // The transfer's connection is made: the file is about to go out.
    void connected();
    void progress(qint64 sent, qint64 fileSize);
    void finished(const glintra::ops::FirmwareUpdate::Result& result);

  private:
    void entered(const BootloaderEntry::Result& entry);
    void transfer();
    void transferEnded();

    firmware::TransferLimits limits_;
    BootloaderEntry* entry_;
    QByteArray firmware_;
    Result result_;
    bool running_ = false;
    QThread* thread_ = nullptr;
    // What the transfer thread hands back once it ends.
    struct Outcome;
    std::shared_ptr<Outcome> outcome_;
};

}  // namespace glintra::ops
