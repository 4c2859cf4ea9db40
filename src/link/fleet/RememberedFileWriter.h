#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "link/fleet/RememberedJson.h"

namespace glintra::fleet {

// What became of one write of the remembered controllers' file.
struct RememberedWriteResult {
    bool ok = true;
    // Why the file could not be written; empty when it was.
    QString error;
};

// Writes the whole store atomically (a temporary file renamed over the old one), creating the
// folder when needed.
RememberedWriteResult writeRememberedFile(const QString& filePath,
                                          const RememberedNetworks& networks);

// Writes snapshots of the remembered controllers on a thread of its own, so that turning ten
// thousand controllers into JSON and writing them never holds up the window.
//
// Writes happen one at a time in the order they were queued, so an earlier state never
// overwrites a later one. A snapshot still waiting when a newer one is queued is dropped: only
// the newest state needs to reach the file. The snapshot is a copy the caller no longer
// touches (Qt's containers share their data until one side changes it).
class RememberedFileWriter {
  public:
    // Called on the writer's thread once a snapshot was written or failed, then `afterWrite`.
    using Done = std::function<void(const RememberedWriteResult&)>;

    explicit RememberedFileWriter(std::function<void()> afterWrite = {});
    // Writes what is still queued, then stops the thread.
    ~RememberedFileWriter();
    RememberedFileWriter(const RememberedFileWriter&) = delete;
    RememberedFileWriter& operator=(const RememberedFileWriter&) = delete;

    void queue(QString filePath, RememberedNetworks snapshot, Done done = {});

    // Blocks until every queued snapshot has been written; the result of the last write.
    RememberedWriteResult waitUntilWritten();

  private:
    struct Job {
        QString filePath;
        RememberedNetworks snapshot;
        Done done;
    };

    void run();

    std::function<void()> afterWrite_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    RememberedWriteResult last_;
    // Declared last: it starts once everything it uses exists.
    std::thread thread_;
};

}  // namespace glintra::fleet
