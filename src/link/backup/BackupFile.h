#pragma once

// The backup file: one JSON document holding, per controller, its identity and every
// configurable field of its generation by name. Written with sorted keys and indentation so
// that two backups compare line by line; read back with every value checked, so a restore
// never sends a value the file got wrong. docs/backup-format.md describes the format.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <span>
#include <vector>

#include "model/GlintraCtrl.h"
#include "model/config/SavedController.h"

namespace glintra::backup {

// The "format" value that marks a backup file, and the one format version this program reads
// and writes.
inline constexpr const char* kFormatName = "glintra-config backup";
inline constexpr int kFormatVersion = 1;

struct BackupDocument {
    int formatVersion = kFormatVersion;
    QString programVersion;  // "2.3.22": the program that wrote the file
    QDateTime time;          // when it was written, UTC
    std::vector<config::SavedController> controllers;
};

// A backup of these records, by this program, at `time` (converted to UTC). Records for which
// config::backupProblem gives a reason belong in no backup: callers leave them out and say so.
BackupDocument makeBackup(std::span<const TGlintraCtrl> records,
                          const QDateTime& time = QDateTime::currentDateTimeUtc());

// A controller's settings as a backup's "settings" object holds them, by field name: what
// `glintra show --json` prints too.
QJsonObject settingsJson(const std::vector<config::NamedValue>& values);

// The document as indented JSON (UTF-8) with its keys in a fixed order.
QByteArray backupJson(const BackupDocument& backup);

struct BackupReadResult {
    std::optional<BackupDocument> document;
    // Empty when the document was read. Otherwise one sentence naming what is wrong and, where
    // there is one, the controller (by MAC address and its place in the file) and the field.
    QString error;
};

// Refuses anything that is not valid JSON, is cut short, is not a backup, is of another format
// version, or holds a controller with a missing, unknown, repeated, mistyped or out-of-range
// field. Never crashes, whatever the bytes.
BackupReadResult readBackupJson(const QByteArray& json);

// The same from a file; a file that cannot be opened, is not a regular file (a device, a pipe,
// a folder) or is far larger than any backup is refused with its name and the reason.
BackupReadResult readBackupFile(const QString& path);

// Writes the file atomically (the old file stays whole until the new one is complete). A
// document that readBackupJson would refuse (a controller twice, say) is not written. Empty on
// success, otherwise why not.
QString writeBackupFile(const QString& path, const BackupDocument& backup);

}  // namespace glintra::backup
