#include "watch/EventFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace glintra::watch {
namespace {

QList<QByteArray> linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// A file about to pass its bound is set aside as events.jsonl.1 (one older file only) and a new
// one begun, so every event is in one of the two and none is cut in half.
TEST(EventFile, AppendsALineAnEventAndRotatesAtItsBound) {
    QTemporaryDir folder;
    const QString state = folder.filePath("state");
    EventFile file(state, 600);
    QString error;
    ASSERT_TRUE(file.open(error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(state).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    for (int i = 1; i <= 10; ++i) {
        WatchEvent e{static_cast<std::uint64_t>(i),
                     0,
                     EventKind::Found,
                     "02:47:4c:00:00:11",
                     "10.77.0.17",
                     "Stage",
                     "found"};
        ASSERT_TRUE(file.append(e));
    }
    const QList<QByteArray> older = linesOf(file.path() + ".1");
    const QList<QByteArray> newer = linesOf(file.path());
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(newer.isEmpty());
    EXPECT_LE(QFileInfo(file.path()).size(), 600);
    EXPECT_TRUE(newer.back().startsWith("{\"sequence\":10,")) << newer.back().toStdString();
    EXPECT_FALSE(QFile::exists(file.path() + ".2"));
    // The lines of both files follow one another without a gap.
    const int first = newer.front().mid(12).split(',').front().toInt();
    EXPECT_TRUE(older.back().startsWith("{\"sequence\":" + QByteArray::number(first - 1) + ","));
}

}  // namespace
}  // namespace glintra::watch
