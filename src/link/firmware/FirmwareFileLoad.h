#pragma once

#include <QByteArray>
#include <QString>

namespace glintra::firmware {

// A firmware file read and checked before anything is sent: its bytes, unchanged, go to the
// controller only when it is a well-formed Intel HEX file.
struct LoadedFirmware {
    enum class Verdict {
        Good,         // `bytes` may be sent
        CannotRead,   // missing, unreadable, or not a regular file (a device, a FIFO...)
        NotIntelHex,  // read, but empty, too large or not well-formed Intel HEX
    };
    Verdict verdict = Verdict::CannotRead;
    QByteArray bytes;
    // Why not, for the user: the system's reason after CannotRead, the line and the fault
    // after NotIntelHex ("line 3: the checksum is 1F, the record needs 20").
    QString reason;

    bool good() const { return verdict == Verdict::Good; }
};

// Reads the file at `path` with a bound: only a regular file is opened (a device, a FIFO or a
// socket is refused at once, never waited on), and no more than one byte past the size bound
// is read. Then checks its content.
LoadedFirmware loadFirmwareFile(const QString& path);

}  // namespace glintra::firmware
