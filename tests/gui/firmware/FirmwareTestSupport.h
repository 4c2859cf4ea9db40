#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "rules/firmware/FirmwareFile.h"

namespace glintra::test {

// File contents that no two offsets share by accident: a wrong or repeated piece shows.
inline QByteArray patternBytes(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

inline QByteArray announceLine() {
    return QByteArray(kFirmwareAnnounceLine.data(),
                      static_cast<qsizetype>(kFirmwareAnnounceLine.size()));
}

// Firmware files in a folder of their own, removed with it.
class FirmwareFiles {
  public:
    QString write(const QString& name, const QByteArray& content) {
        const QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        return path;
    }
    QString path(const QString& name) const { return folder_.filePath(name); }

  private:
    QTemporaryDir folder_;
};

}  // namespace glintra::test
