#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>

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

// A well-formed Intel HEX file of at least `size` bytes (when `size` is above a few dozen),
// its data records carrying patternBytes, with an extended linear address record wherever the
// address passes a 64 KiB boundary, and the end-of-file record. Lines end in CR LF.
inline QByteArray hexFile(qint64 size) {
    static const char* digits = "0123456789ABCDEF";
    QByteArray file;
    const auto record = [&](quint8 type, quint16 address, const QByteArray& data) {
        QByteArray bytes;
        bytes.append(static_cast<char>(data.size()));
        bytes.append(static_cast<char>(address >> 8));
        bytes.append(static_cast<char>(address & 0xFF));
        bytes.append(static_cast<char>(type));
        bytes.append(data);
        quint8 sum = 0;
        for (char b : bytes) sum = static_cast<quint8>(sum + static_cast<quint8>(b));
        bytes.append(static_cast<char>(static_cast<quint8>(-sum)));
        file.append(':');
        for (char b : bytes) {
            file.append(digits[static_cast<quint8>(b) >> 4]);
            file.append(digits[static_cast<quint8>(b) & 0xF]);
        }
        file.append("\r\n");
    };
    const QByteArray pattern = patternBytes(16);
    const qint64 end = std::max<qint64>(0, size - 13);  // room for the end record
    quint32 address = 0;
    while (file.size() < end) {
        if ((address & 0xFFFF) == 0) {
            QByteArray upper;
            upper.append(static_cast<char>(address >> 24));
            upper.append(static_cast<char>((address >> 16) & 0xFF));
            record(0x04, 0, upper);
        }
        QByteArray data = pattern;
        for (int i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ (address >> 4));
        record(0x00, static_cast<quint16>(address & 0xFFFF), data);
        address += 16;
    }
    record(0x01, 0, {});
    return file;
}

inline QByteArray announceLine() {
    return QByteArray(firmware::kFirmwareAnnounceLine.data(),
                      static_cast<qsizetype>(firmware::kFirmwareAnnounceLine.size()));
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
