/*
 * Finds and reads the health-limits file under the user's configuration directory. A missing file
 * gives a default read with no problems, a file that cannot be read gives one problem naming the
 * reason, and any other file's text goes to fleet::readHealthLimits.
 */
#include "app/installation/HealthLimitsFile.h"

#include <QDir>
#include <QStandardPaths>

#include "link/BoundedFile.h"

namespace glintra::installation {

namespace {

// A few lines of "key = value"; anything far longer is not this file.
constexpr qint64 kLargestFile = 64 * 1024;

}  // namespace

QString healthLimitsFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("glintra-config/health-limits.conf"));
}

fleet::HealthLimitsRead loadHealthLimits() {
    const BoundedRead file = readBoundedFile(healthLimitsFilePath(), kLargestFile);
    // Checked before read(): an absent file is the ordinary case and adds no problem, unlike a
    // file that is present but unreadable.
    if (file.status == BoundedRead::Status::Missing) return {};
    if (!file.read()) {
        fleet::HealthLimitsRead unread;
        unread.problems.push_back("The file was not read (" + file.reason.toStdString() +
                                  "); the built-in limits apply.");
        return unread;
    }
    return fleet::readHealthLimits(file.bytes.toStdString());
}

}  // namespace glintra::installation
