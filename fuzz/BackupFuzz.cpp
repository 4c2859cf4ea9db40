#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "FuzzCheck.h"
#include "link/backup/BackupFile.h"

using glintra::fuzz::require;
namespace backup = glintra::backup;

// Backup files: refused with a reason, or read into a document that is written back and reads
// again to the same document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const backup::BackupReadResult read = backup::readBackupJson(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!read.document) {
        require(!read.error.isEmpty());
        return 0;
    }
    require(read.error.isEmpty());
    const QByteArray written = backup::backupJson(*read.document);
    const backup::BackupReadResult again = backup::readBackupJson(written);
    require(again.document.has_value());
    require(backup::backupJson(*again.document) == written);
    return 0;
}
