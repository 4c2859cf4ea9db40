/*
 * Finds the health limits file in the user's configuration folder and parses its whole text; a
 * file that fails to open gives a default-constructed result.
 */
#include "app/HealthLimitsFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace glintra {

QString healthLimitsFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("glintra-config/health-limits.conf"));
}

fleet::HealthLimitsRead loadHealthLimits() {
    QFile file(healthLimitsFilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return fleet::readHealthLimits(file.readAll().toStdString());
}

}  // namespace glintra
