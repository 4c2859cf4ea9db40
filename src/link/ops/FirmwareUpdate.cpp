/*
 * Updates one controller's firmware in two stages. A BootloaderEntry asks the controller into its
 * bootloader and reports through entered; transfer then runs a FirmwareTransfer on a thread of its
 * own, against the address where the entry found the controller. The thread's outcome comes back
 * through a shared Outcome and the thread's finished signal, which transferEnded turns into the
 * Result emitted by finished. running_ makes late callbacks after a stop do nothing; stopNow ends
 * whichever stage is under way, and run wraps start in a local event loop for callers that block.
 */
#include "link/ops/FirmwareUpdate.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QThread>
#include <QTimer>

#include "link/ControllerChannel.h"
#include "model/NetworkAddress.h"
#include "protocol/Header.h"

namespace glintra::ops {

struct FirmwareUpdate::Outcome {
    // Written on the transfer thread and read only after that thread has been waited for; it reads
    // Interrupted until the thread sets it.
    firmware::TransferResult result = firmware::TransferResult::Interrupted;
    firmware::TransferFailure failure;
};

FirmwareUpdate::FirmwareUpdate(ControllerChannel& channel, firmware::TransferLimits limits,
                               QObject* parent)
    : QObject(parent), limits_(limits), entry_(new BootloaderEntry(channel, this)) {
    connect(entry_, &BootloaderEntry::finished, this, &FirmwareUpdate::entered);
}

// A transfer still under way is interrupted and waited for before its thread is deleted, so the
// thread never outlives the object it reports to.
FirmwareUpdate::~FirmwareUpdate() {
    if (thread_) {
        interrupt();
        thread_->wait();
        delete thread_;
    }
}

void FirmwareUpdate::start(const TGlintraCtrl& record, const QByteArray& firmware, Entry entry) {
    running_ = true;
    firmware_ = firmware;
    // A reused update carries nothing over from its last run.
    result_ = {};
    result_.target = record;
    if (entry == Entry::Skip) {
        // Skip treats the controller as already in its bootloader at `record`'s address; the
        // made-up entry result is delivered from the event loop, so a caller who connects after
        // start still hears it.
        QTimer::singleShot(0, this, [this, record] {
            BootloaderEntry::Result already;
            already.outcome = BootloaderEntry::Outcome::Entered;
            already.record = record;
            entered(already);
        });
        return;
    }
    emit stageChanged(Stage::EnteringBootloader);
    entry_->start(record);
}

void FirmwareUpdate::entered(const BootloaderEntry::Result& entry) {
    // An entry result that arrives after a stop or after finished is ignored.
    if (!running_) return;
    result_.entry = entry;
    // From here on the target is the controller as the entry found it.
    result_.target = entry.record;
    if (entry.outcome != BootloaderEntry::Outcome::Entered) {
        running_ = false;
        emit finished(result_);
        return;
    }
    transfer();
}

void FirmwareUpdate::transfer() {
    result_.transferred = true;
    emit stageChanged(Stage::Connecting);
    // A fresh Outcome for each transfer, shared with the thread's lambda so it stays alive for
    // whichever side lets go of it last.
    outcome_ = std::make_shared<Outcome>();
    const QHostAddress host(toUint32(result_.target.CurrentIP));
    // Everything the thread uses is its own copy; it reports back through queued signals.
    thread_ = QThread::create([this, host, firmware = firmware_, limits = limits_,
                               outcome = outcome_] {
        firmware::FirmwareTransfer transfer(limits);
        // The transfer emits on its own thread while this object lives on another, so these
        // connections are queued and the lambda, like progress, runs on this object's thread.
        connect(&transfer, &firmware::FirmwareTransfer::connected, this, [this] {
            emit stageChanged(Stage::Sending);
            emit connected();
        });
        connect(&transfer, &firmware::FirmwareTransfer::progress, this, &FirmwareUpdate::progress);
        outcome->result = transfer.run(host, kPort, firmware);
        outcome->failure = transfer.failure();
    });
    // Connected before the thread starts, so its finished signal cannot be missed.
    connect(thread_, &QThread::finished, this, &FirmwareUpdate::transferEnded);
    thread_->start();
}

void FirmwareUpdate::transferEnded() {
    if (!thread_) return;
    // The thread has said it is finishing; this waits for the last of it.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    // The thread has ended, so it no longer writes the outcome that is read here.
    result_.transfer = outcome_->result;
    result_.failure = outcome_->failure;
    // Only Sent counts as an update; every other result is a failure.
    result_.updated = outcome_->result == firmware::TransferResult::Sent;
    running_ = false;
    emit finished(result_);
}

void FirmwareUpdate::interrupt() {
    // Ends every event loop of the transfer's thread: each wait of the transfer then ends as
    // interrupted and the connection is reset.
    if (thread_) thread_->exit(1);
}

FirmwareUpdate::Result FirmwareUpdate::run(const TGlintraCtrl& record, const QByteArray& firmware,
                                           Entry entry) {
    QEventLoop loop;
    bool done = false;
    // `done` tells a real finish apart from a loop that was ended from outside.
    const auto connection = connect(this, &FirmwareUpdate::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    start(record, firmware, entry);
    while (!done) {
        // Someone ended the event loops (the program is closing, Ctrl+C on the command line),
        // and no loop runs again until the program's own does: the update is ended here.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) != 0 && !done) stopNow();
    }
    disconnect(connection);
    return result_;
}

void FirmwareUpdate::stopNow() {
    if (!running_) return;
    if (thread_) {
        interrupt();
        // Called directly, waiting for the thread, because the loop that would deliver
        // QThread::finished may not run again; the later queued call then finds thread_ null and
        // returns.
        transferEnded();
    } else if (entry_->running()) {
        entry_->cancel();
    } else {
        // Between the entry and the transfer: nothing is under way.
        result_.transfer = firmware::TransferResult::Interrupted;
        running_ = false;
        emit finished(result_);
    }
}

QString FirmwareUpdate::failureText(const Result& result) {
    if (result.updated) return {};
    // A failure before any transfer uses the entry's own message; transfer failures add
    // failureDetail of the recorded failure.
    if (!result.transferred) return result.entry.message;
    switch (result.transfer) {
        case firmware::TransferResult::Sent:
            return {};
        case firmware::TransferResult::CannotConnect:
            return QStringLiteral("Cannot connect (offline, or not in its bootloader?). %1")
                .arg(firmware::failureDetail(result.failure));
        case firmware::TransferResult::Failed:
            return QStringLiteral("The controller did not take the whole file. %1")
                .arg(firmware::failureDetail(result.failure));
        case firmware::TransferResult::Interrupted:
            return QStringLiteral("Interrupted.");
    }
    // Reached only for a transfer result the switch does not list.
    return {};
}

}  // namespace glintra::ops
