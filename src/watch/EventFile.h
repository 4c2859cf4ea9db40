#pragma once

// The watch's events on disk: one JSON object per line in events.jsonl in the state folder,
// appended as they happen. At 10 MB the file is renamed to events.jsonl.1 (the one before that
// is dropped) and a new one begun, so a show that runs for weeks never fills the disk.

#include <QFile>
#include <QString>

#include "rules/watch/WatchEvents.h"

namespace glintra::watch {

class EventFile {
  public:
    static constexpr qint64 kRotateBytes = 10 * 1024 * 1024;

    explicit EventFile(QString folder, qint64 rotateBytes = kRotateBytes);

    // Opens the file for appending, making the folder (0700) when it is missing. False with the
    // reason in `error`.
    bool open(QString& error);
    // Appends the event; false when it could not be written (the service goes on either way).
    bool append(const WatchEvent& event);
    QString path() const;

  private:
    bool rotate();

    QString folder_;
    qint64 rotateBytes_;
    QFile file_;
};

}  // namespace glintra::watch
