#pragma once

// Every file the program reads (backups, remembered controllers, health limits, poll addresses)
// is read through here, with a bound: only a regular file is read, and never more than the
// bound. A device (/dev/zero), a pipe without a writer, a folder or a file far larger than any
// the program writes is refused at once with the reason, so a wrong path never hangs the
// program nor fills its memory.

#include <QByteArray>
#include <QString>

namespace glintra {

struct BoundedRead {
    enum class Status {
        Read,     // `bytes` holds the whole file
        Missing,  // nothing exists at the path (a dangling link included)
        Refused,  // `reason` says why: not a regular file, too large, not readable
    };
    Status status = Status::Refused;
    QByteArray bytes;
    // For Missing and Refused: a short phrase without the path, such as "it is a device, not a
    // file" or "Permission denied", for the caller's own sentence.
    QString reason;

    bool read() const { return status == Status::Read; }
};

// Reads the file at `path` if it is a regular file of at most `maxBytes` bytes. Opening never
// waits: a pipe that nobody writes to is refused like any other file that is not a regular
// file.
BoundedRead readBoundedFile(const QString& path, qint64 maxBytes);

}  // namespace glintra
