/*
 * Saves the remembered controllers to disk, either directly through writeRememberedFile or through
 * a RememberedFileWriter that owns one worker thread. queue() puts a single job in a slot guarded
 * by mutex_ and wakes run(), which writes it with the lock released. waitUntilWritten() waits on
 * the same condition variable until the slot is empty and no write is running. The destructor sets
 * stopping_ and joins the thread, and run() still writes a job that is already queued before it
 * exits.
 */
#include "link/fleet/RememberedFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace glintra::fleet {

RememberedWriteResult writeRememberedFile(const QString& filePath,
                                          const RememberedNetworks& networks) {
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // returns early.
    const QString dir = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(dir)) {
        return {false,
                QStringLiteral("The folder %1 for the remembered controllers cannot be made.")
                    .arg(dir)};
    }
    QSaveFile file(filePath);
    // QSaveFile writes to a temporary file and only replaces filePath on commit(), so a failed
    // open, write or commit leaves the old file as it was.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(rememberedToJson(networks));
        // An empty result means ok is true and error is empty.
        if (file.commit()) return {};
    }
    return {false, QStringLiteral("The remembered controllers cannot be written to %1 (%2).")
                       .arg(filePath, file.errorString())};
}

RememberedFileWriter::RememberedFileWriter(std::function<void()> afterWrite)
    : afterWrite_(std::move(afterWrite)), thread_([this] { run(); }) {}

RememberedFileWriter::~RememberedFileWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void RememberedFileWriter::queue(QString filePath, RememberedNetworks snapshot, Done done) {
    {
        std::lock_guard lock(mutex_);
        // This overwrites a job that has not started yet, and that job's done callback is never
        // called.
        pending_ = Job{std::move(filePath), std::move(snapshot), std::move(done)};
    }
    changed_.notify_all();
}

RememberedWriteResult RememberedFileWriter::waitUntilWritten() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !pending_ && !writing_; });
    return last_;
}

void RememberedFileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // What is queued when the program closes is still written.
        if (!pending_) return;
        Job job = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        // The lock is dropped for the slow write, so queue() can fill pending_ again while this
        // job is running.
        lock.unlock();

        const RememberedWriteResult result = writeRememberedFile(job.filePath, job.snapshot);
        // done and afterWrite_ run before last_ is updated and writing_ is cleared, so
        // waitUntilWritten() does not return until both have finished.
        if (job.done) job.done(result);
        // The snapshot and its JSON are freed before the memory goes back to the system.
        job = {};
        if (afterWrite_) afterWrite_();

        lock.lock();
        last_ = result;
        writing_ = false;
        // This wakes waitUntilWritten() callers and the loop's own wait, which runs again only if
        // a new job arrived during the write.
        changed_.notify_all();
    }
}

}  // namespace glintra::fleet
