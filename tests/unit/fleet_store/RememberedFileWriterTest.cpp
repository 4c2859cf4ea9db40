#include "link/fleet/RememberedFileWriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>

#include "link/fleet/RememberedControllerStore.h"

namespace glintra::fleet {
namespace {

RememberedNetworks networkOf(int controllers) {
    RememberedNetworks networks;
    auto& list = networks[QStringLiteral("10.77.0.0/255.255.0.0")];
    for (int i = 0; i < controllers; ++i) {
        RememberedController c;
        c.mac = QStringLiteral("02-47-4c-00-%1-%2").arg(i / 256, 2, 16, QChar('0')).arg(
            i % 256, 2, 16, QChar('0'));
        c.lastAddress = QStringLiteral("10.77.%1.%2").arg(i / 256).arg(i % 256);
        c.lastSeen = QDateTime::fromString("2026-12-07T09:00:00.000Z", Qt::ISODateWithMs);
        list.append(c);
    }
    return networks;
}

int controllersIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QString error;
    const auto read = rememberedFromJson(file.readAll(), error);
    return read ? static_cast<int>(read->value(QStringLiteral("10.77.0.0/255.255.0.0")).size())
                : -2;
}

// Snapshots queued faster than they are written: whatever is dropped on the way, the file ends
// with the last one queued, never an earlier one written after it.
TEST(RememberedFileWriter, TheLastSnapshotQueuedIsTheOneTheFileKeeps) {
    QTemporaryDir dir;
    const QString path = dir.filePath("remembered.json");
    std::atomic<int> writes = 0;
    std::atomic<int> afterWrites = 0;
    {
        RememberedFileWriter writer([&] { ++afterWrites; });
        for (int n = 1; n <= 40; ++n) {
            writer.queue(path, networkOf(n * 50), [&](const RememberedWriteResult& result) {
                EXPECT_TRUE(result.ok) << result.error.toStdString();
                ++writes;
            });
        }
        EXPECT_TRUE(writer.waitUntilWritten().ok);
        EXPECT_EQ(controllersIn(path), 2000);
        EXPECT_GE(writes.load(), 1);
        EXPECT_EQ(afterWrites.load(), writes.load());

        // Queued and not waited for: still written before the writer is gone.
        writer.queue(path, networkOf(7));
    }
    EXPECT_EQ(controllersIn(path), 7);
}

TEST(RememberedFileWriter, AFolderThatCannotBeMadeIsReportedByTheWriteThatNeededIt) {
    QTemporaryDir dir;
    // A file stands where the folder would have to be.
    QFile blocker(dir.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath("config/glintra/remembered.json");

    RememberedFileWriter writer;
    QString reported;
    writer.queue(path, networkOf(3),
                 [&](const RememberedWriteResult& result) { reported = result.error; });
    const RememberedWriteResult result = writer.waitUntilWritten();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, reported);
    EXPECT_TRUE(result.error.contains("cannot be made")) << result.error.toStdString();
}

// A save that waits comes after a background save queued before it, so the file holds the
// store's latest state.
TEST(RememberedFileWriter, TheStoresWaitingSaveFollowsItsBackgroundSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("remembered.json");
    RememberedControllerStore store(path);
    ASSERT_TRUE(store.load(QDateTime::currentDateTimeUtc()));
    const QString network = QStringLiteral("10.77.0.0/255.255.0.0");
    store.recordSearch(network, networkOf(3000).value(network));
    ASSERT_TRUE(store.saveInBackground());
    store.recordSearch(network, networkOf(3001).value(network));
    ASSERT_TRUE(store.save()) << store.lastError().toStdString();
    EXPECT_EQ(controllersIn(path), 3001);
}

}  // namespace
}  // namespace glintra::fleet
