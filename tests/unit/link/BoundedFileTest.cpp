// The bounded reader on real paths: regular files at and over the bound, and every kind of path
// that is not a regular file, each refused at once instead of being read forever.
#include "link/BoundedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace glintra::files {
namespace {

constexpr qint64 kBound = 1000;

class BoundedFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& content) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(BoundedFileTest, RegularFilesUpToTheBoundAreReadWhole) {
    for (const qint64 size : {qint64{0}, qint64{1}, kBound - 1, kBound}) {
        SCOPED_TRACE(size);
        const QByteArray content(static_cast<qsizetype>(size), 'x');
        const BoundedRead read = readBoundedFile(write("file", content), kBound);
        ASSERT_EQ(read.status, BoundedRead::Status::Read) << read.reason.toStdString();
        EXPECT_EQ(read.bytes, content);
    }
}

TEST_F(BoundedFileTest, WhatIsNotASmallRegularFileIsRefusedWithTheReason) {
    const QString fifo = dir_.filePath("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir_.filePath("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString linkToZero = dir_.filePath("zero-link");
    ASSERT_TRUE(QFile::link("/dev/zero", linkToZero));

    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {write("big", QByteArray(kBound + 1, 'x')), "it is larger than 1000 bytes"},
        {QStringLiteral("/dev/zero"), "it is a device, not a file"},
        {linkToZero, "it is a device, not a file"},
        // Nobody writes to the pipe: opening it must not wait for a writer.
        {fifo, "it is a pipe (FIFO), not a file"},
        {folder, "it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const BoundedRead read = readBoundedFile(c.path, kBound);
        EXPECT_EQ(read.status, BoundedRead::Status::Refused);
        EXPECT_EQ(read.reason.toStdString(), c.reason);
        EXPECT_TRUE(read.bytes.isEmpty());
    }
}

TEST_F(BoundedFileTest, MissingAndUnreadableAreToldApart) {
    EXPECT_EQ(readBoundedFile(dir_.filePath("absent"), kBound).status,
              BoundedRead::Status::Missing);
    const QString dangling = dir_.filePath("dangling");
    ASSERT_TRUE(QFile::link(dir_.filePath("nowhere"), dangling));
    EXPECT_EQ(readBoundedFile(dangling, kBound).status, BoundedRead::Status::Missing);
    // Below a regular file nothing can exist.
    const BoundedRead below = readBoundedFile(write("plain", "x") + "/child", kBound);
    EXPECT_EQ(below.status, BoundedRead::Status::Refused);
    EXPECT_FALSE(below.reason.isEmpty());
}

}  // namespace
}  // namespace glintra::files
