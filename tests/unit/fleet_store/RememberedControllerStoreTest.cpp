/*
 * Tests the store that remembers controllers per network, keyed by a masked network address and by
 * MAC, and the file it keeps them in. load(now) reads the file, or starts empty when there is
 * none, and moves any file it cannot read to a name built from that time. recordSearch merges a
 * search's replies and returns the remembered controllers that did not answer, while remember
 * merges a burst of replies and reports none missing. forget, markConfigured, find and controllers
 * work on the lists in memory, and save writes them by replacing the file whole.
 */
#include "link/fleet/RememberedControllerStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace glintra::fleet {
namespace {

const QString kNet = QStringLiteral("10.77.0.0/255.255.255.0");
const QString kOtherNet = QStringLiteral("10.20.30.0/255.255.255.0");
const QDateTime kMonday = QDateTime::fromString("2026-12-07T09:00:00.000Z", Qt::ISODateWithMs);
const QDateTime kTuesday = QDateTime::fromString("2026-12-08T09:30:00.000Z", Qt::ISODateWithMs);

// Builds a reply record whose address and MAC both end in last, so one number identifies a
// controller. The nickname is copied up to kNicknameLength characters.
TGlintraCtrl found(uint8_t last, const char16_t* nickname = u"",
                   const char16_t* model = u"Glintra 16 MkII") {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.CurrentIP = {10, 77, 0, last};
    c.MAC = {2, 0x47, 0x4c, 0, 0, last};
    c.ModelName = model;
    c.Firmware = u"V3.2.1";
    for (std::size_t i = 0; nickname[i] && i < kNicknameLength; ++i) c.Nickname[i] = nickname[i];
    return c;
}

// Gives the store's MAC text for found(last): two lowercase hex digits, so 11 becomes ...-0b,
// matching the entry in the hand-written file used below.
QString macOf(uint8_t last) {
    return QStringLiteral("02-47-4c-00-00-%1").arg(last, 2, 16, QChar('0'));
}

QStringList macsOf(const QList<RememberedController>& list) {
    QStringList macs;
    for (const auto& c : list) macs << c.mac;
    return macs;
}

// A file that cannot be opened reads as a marker that equals no expected contents, so a missing
// file fails a comparison instead of passing as empty bytes.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT here only returns from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class RememberedStore : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
    // The file sits two folders below the temporary folder, and neither folder exists yet, so load
    // and save must cope with absent folders. Because it is built from dir_, dir_ has to be
    // declared first.
    QString path_ = dir_.filePath("config/glintra/remembered-controllers.json");
};

TEST_F(RememberedStore, ASearchTellsWhichRememberedControllersAreMissing) {
    {
        // This store lives in its own block, so it is gone before the second store reads what it
        // saved.
        RememberedControllerStore store(path_);
        ASSERT_TRUE(store.load(kMonday));  // no file yet: empty, no error
        const std::vector<TGlintraCtrl> monday{found(11, u"Truss"), found(12), found(13)};
        // On a network seen for the first time, nothing can be missing.
        EXPECT_TRUE(store.recordSearch(kNet, monday, kMonday).isEmpty());
        EXPECT_TRUE(store.recordSearch(kOtherNet, std::vector{found(40)}, kMonday).isEmpty());
        // markConfigured succeeds only for a MAC already remembered on that network.
        EXPECT_TRUE(store.markConfigured(kNet, macOf(11), kMonday));
        EXPECT_FALSE(store.markConfigured(kNet, macOf(99), kMonday));
        ASSERT_TRUE(store.save()) << store.lastError().toStdString();
    }
    RememberedControllerStore store(path_);
    ASSERT_TRUE(store.load(kTuesday)) << store.lastError().toStdString();

    // Tuesday: 11 answers from a new address and with a new nickname, 12 is off, 14 is new.
    TGlintraCtrl moved = found(11, u"Truss left");
    moved.CurrentIP = {10, 77, 0, 51};
    const std::vector<TGlintraCtrl> tuesday{found(13), moved, found(14)};
    // Controllers are matched by MAC, so 11 is found under its new address and only 12 is reported
    // missing. Its entry still holds Monday's time and address.
    const auto missing = store.recordSearch(kNet, tuesday, kTuesday);
    ASSERT_EQ(macsOf(missing), QStringList{macOf(12)});
    EXPECT_EQ(missing[0].lastSeen, kMonday);
    EXPECT_EQ(missing[0].lastAddress, "10.77.0.12");

    // The list keeps first-seen order, with the newcomer 14 appended.
    EXPECT_EQ(macsOf(store.controllers(kNet)),
              (QStringList{macOf(11), macOf(12), macOf(13), macOf(14)}));
    const auto truss = store.find(kNet, macOf(11));
    ASSERT_TRUE(truss);
    EXPECT_EQ(truss->nickname, "Truss left");
    EXPECT_EQ(truss->lastAddress, "10.77.0.51");
    EXPECT_EQ(truss->model, "Glintra 16 MkII");
    EXPECT_EQ(truss->firmware, "V3.2.1");
    EXPECT_EQ(truss->lastSeen, kTuesday);
    EXPECT_EQ(truss->lastConfigured, kMonday);  // kept across searches and files
    EXPECT_FALSE(store.find(kNet, macOf(14))->lastConfigured.isValid());
    // Another network's controllers are neither missing nor touched.
    EXPECT_EQ(macsOf(store.controllers(kOtherNet)), QStringList{macOf(40)});

    // A controller in its bootloader names no model: the remembered one stays.
    TGlintraCtrl bootloader = found(13, u"", u"");
    bootloader.Firmware = u"Bootloader";
    // A search that finds only 13 reports the other three missing. Its empty model leaves the
    // remembered model in place, while its firmware text replaces the old one.
    EXPECT_EQ(macsOf(store.recordSearch(kNet, std::vector{bootloader}, kTuesday)),
              (QStringList{macOf(11), macOf(12), macOf(14)}));
    EXPECT_EQ(store.find(kNet, macOf(13))->model, "Glintra 16 MkII");
    EXPECT_EQ(store.find(kNet, macOf(13))->firmware, "Bootloader");
}

TEST_F(RememberedStore, ForgetRemovesOneControllerForGood) {
    RememberedControllerStore store(path_);
    ASSERT_TRUE(store.load(kMonday));
    store.recordSearch(kNet, std::vector{found(11), found(12)}, kMonday);
    store.recordSearch(kOtherNet, std::vector{found(12)}, kMonday);
    // Forgetting works per network. The second call finds nothing, an unknown network returns
    // false, and 12 stays remembered on the other network.
    EXPECT_TRUE(store.forget(kNet, macOf(12)));
    EXPECT_FALSE(store.forget(kNet, macOf(12)));
    EXPECT_FALSE(store.forget("192.168.0.0/255.255.255.0", macOf(11)));
    ASSERT_TRUE(store.save());

    RememberedControllerStore reread(path_);
    ASSERT_TRUE(reread.load(kTuesday));
    EXPECT_EQ(macsOf(reread.controllers(kNet)), QStringList{macOf(11)});
    EXPECT_EQ(macsOf(reread.controllers(kOtherNet)), QStringList{macOf(12)});
    // A forgotten controller that answers again is simply new, and no longer missing.
    EXPECT_TRUE(reread.recordSearch(kNet, std::vector{found(11), found(12)}, kTuesday).isEmpty());
}

// A search remembers its replies burst by burst; a controller forgotten in between moves the
// others up the list, and an update still reaches the right one.
TEST_F(RememberedStore, BurstsOfRepliesAreRememberedAsOneSearch) {
    RememberedControllerStore store(path_);
    ASSERT_TRUE(store.load(kMonday));
    store.remember(kNet, std::vector{found(11), found(12)}, kMonday);
    // A MAC seen again in a later burst updates its entry in place instead of adding a second
    // entry.
    store.remember(kNet, std::vector{found(13), found(12, u"Again")}, kMonday);
    EXPECT_EQ(macsOf(store.controllers(kNet)), (QStringList{macOf(11), macOf(12), macOf(13)}));
    EXPECT_EQ(store.find(kNet, macOf(12))->nickname, "Again");

    EXPECT_TRUE(store.forget(kNet, macOf(11)));
    // Forgetting 11 moves 12 and 13 up one place; this update must still land on 13 and leave 12
    // as it was.
    store.remember(kNet, std::vector{found(13, u"Stage")}, kTuesday);
    EXPECT_EQ(macsOf(store.controllers(kNet)), (QStringList{macOf(12), macOf(13)}));
    EXPECT_EQ(store.find(kNet, macOf(13))->nickname, "Stage");
    EXPECT_EQ(store.find(kNet, macOf(12))->nickname, "Again");
    // remember reported nothing missing, but recordSearch does: a search that finds only 13
    // reports 12.
    EXPECT_EQ(macsOf(store.recordSearch(kNet, std::vector{found(13)}, kTuesday)),
              QStringList{macOf(12)});
}

TEST_F(RememberedStore, AnUnreadableFileIsSetAsideNeverLost) {
    // A valid one-entry file; several bad cases below are single edits of it, and it is loaded
    // again at the end.
    const QByteArray good =
        R"({"format": 1, "networks": {"10.77.0.0/255.255.255.0": [{"mac": "02-47-4c-00-00-0b",)"
        R"( "model": "m", "nickname": "", "lastAddress": "10.77.0.11", "firmware": "V1.0.0",)"
        R"( "lastSeen": "2026-12-07T09:00:00.000Z"}]}})";
    // writeFile makes no folders, so the fixture's folders are made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).absolutePath()));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"not JSON", "{\"format\": 1, \"networks\": {", "not JSON"},
        {"empty", "", "not JSON"},
        {"binary", QByteArray("\x00\xff\x13\x37", 4), "not JSON"},
        {"a list at the top", "[]", "top level"},
        {"a newer format", QByteArray(good).replace("\"format\": 1", "\"format\": 2"), "format"},
        {"networks not an object", R"({"format": 1, "networks": 5})", "networks"},
        {"a network not a list", R"({"format": 1, "networks": {"n": {}}})", "not a list"},
        {"an entry without its MAC", QByteArray(good).replace("\"mac\"", "\"nic\""), "mac"},
        {"a bad time", QByteArray(good).replace("2026-12-07T", "yesterday "), "lastSeen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path_, c.bytes);
        RememberedControllerStore store(path_);
        EXPECT_FALSE(store.load(kTuesday));
        // The set-aside name is the path plus a suffix formatted from kTuesday, the time passed to
        // load.
        const QString aside = path_ + ".unreadable-20261208-093000";
        EXPECT_EQ(contentsOf(aside), c.bytes);
        // The bad file is moved, not copied: nothing is left at the path.
        EXPECT_FALSE(QFileInfo::exists(path_));
        EXPECT_TRUE(store.lastError().contains(path_));
        EXPECT_TRUE(store.lastError().contains(aside));
        EXPECT_TRUE(store.lastError().contains(c.reason)) << store.lastError().toStdString();
        EXPECT_TRUE(store.controllers(kNet).isEmpty());

        // The store starts afresh and a second bad file gets a name of its own.
        store.recordSearch(kNet, std::vector{found(11)}, kTuesday);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(contentsOf(aside), c.bytes);
        // A second bad file set aside at the same load time finds the first name taken and gets -2
        // appended.
        writeFile(path_, "garbage");
        EXPECT_FALSE(RememberedControllerStore(path_).load(kTuesday));
        EXPECT_EQ(contentsOf(aside + "-2"), "garbage");
        QFile::remove(aside);
        QFile::remove(aside + "-2");
    }

    // Something that is not a file at all is moved aside too.
    ASSERT_TRUE(QDir().mkpath(path_));
    RememberedControllerStore store(path_);
    EXPECT_FALSE(store.load(kTuesday));
    EXPECT_TRUE(QFileInfo(path_ + ".unreadable-20261208-093000").isDir());
    EXPECT_FALSE(QFileInfo::exists(path_));

    // Nor is a pipe that nobody writes to: refused at once, never waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    RememberedControllerStore piped(path_);
    EXPECT_FALSE(piped.load(kTuesday));
    EXPECT_TRUE(piped.lastError().contains("pipe")) << piped.lastError().toStdString();
    // The folder moved aside above still holds the plain name, so the pipe takes the -2 name.
    EXPECT_TRUE(QFileInfo(path_ + ".unreadable-20261208-093000-2").exists());
    EXPECT_FALSE(QFileInfo::exists(path_));

    // With a readable file back at the path, loading succeeds and yields its one entry.
    writeFile(path_, good);
    RememberedControllerStore readable(path_);
    EXPECT_TRUE(readable.load(kTuesday));
    EXPECT_EQ(readable.controllers(kNet).size(), 1);
}

TEST_F(RememberedStore, ASaveThatCannotBeMadeSaysWhyAndTouchesNothing) {
    // The folder the file should go in is a file.
    writeFile(dir_.filePath("plainfile"), "I am a file");
    // The store's folder would have to be made inside a plain file, so it can never exist.
    RememberedControllerStore store(dir_.filePath("plainfile/remembered-controllers.json"));
    EXPECT_TRUE(store.load(kTuesday));  // nothing there: empty, fine
    store.recordSearch(kNet, std::vector{found(11)}, kTuesday);
    // Saving fails, its error names the blocking file, and that file's contents stay as they were.
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(store.lastError().contains("plainfile")) << store.lastError().toStdString();
    EXPECT_EQ(contentsOf(dir_.filePath("plainfile")), "I am a file");
}

TEST_F(RememberedStore, SavingReplacesTheFileWholeInsteadOfRewritingIt) {
    RememberedControllerStore store(path_);
    ASSERT_TRUE(store.load(kMonday));
    store.recordSearch(kNet, std::vector{found(11)}, kMonday);
    ASSERT_TRUE(store.save());
    const QByteArray first = contentsOf(path_);

    // A second name for the same file: rewriting the file in place would change what it
    // shows; replacing it leaves the old file, whole, behind the second name.
    const QString second = dir_.filePath("second-name.json");
    // Hard-links the saved file under a second name, so the two names show the same file until the
    // path is replaced.
    ASSERT_EQ(::link(QFile::encodeName(path_).constData(), QFile::encodeName(second).constData()),
              0);
    store.recordSearch(kNet, std::vector{found(11), found(12)}, kTuesday);
    ASSERT_TRUE(store.save());
    // The second name still shows the first save's bytes, while the path shows the newer list that
    // includes 12.
    EXPECT_EQ(contentsOf(second), first);
    EXPECT_NE(contentsOf(path_), first);
    EXPECT_TRUE(contentsOf(path_).contains(macOf(12).toLatin1()));
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(QDir(QFileInfo(path_).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"remembered-controllers.json"});
}

TEST(RememberedStoreNames, NetworkKeysAndTheDefaultPlace) {
    // networkKey keeps the parts of the address that the mask covers, zeroes the rest and appends
    // the mask; a 16-bit mask keeps only the first two numbers. Text that is not an address gives
    // an empty key.
    EXPECT_EQ(RememberedControllerStore::networkKey("10.77.0.5", "255.255.255.0"),
              "10.77.0.0/255.255.255.0");
    EXPECT_EQ(RememberedControllerStore::networkKey("10.20.3.4", "255.255.0.0"),
              "10.20.0.0/255.255.0.0");
    EXPECT_EQ(RememberedControllerStore::networkKey("nonsense", "255.255.0.0"), "");
    EXPECT_TRUE(
        RememberedControllerStore::defaultFilePath().endsWith("/remembered-controllers.json"));
}

}  // namespace
}  // namespace glintra::fleet
