// The sACN source identity kept under the configuration folder: made once, read back the same,
// a damaged file set aside with a message instead of being overwritten; the source name cut to
// what the packet holds without splitting a character.
#include "link/live/SourceIdentity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace glintra {
namespace {

class SourceIdentityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        previous_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous_); }

    QStringList setAside() const {
        return QDir(home_.filePath("glintra-config"))
            .entryList({"sacn-cid.unreadable-*"}, QDir::Files | QDir::Dirs);
    }

    QTemporaryDir home_;
    QByteArray previous_;
};

TEST_F(SourceIdentityTest, MadeOnceAndReadBackTheSame) {
    EXPECT_EQ(live::sourceIdentityPath(), home_.filePath("glintra-config/sacn-cid"));
    QString message;
    const live::SourceIdentity first = live::loadSourceIdentity(&message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_NE(first.cid, e131::Cid{});
    EXPECT_TRUE(QFile::exists(live::sourceIdentityPath()));
    EXPECT_EQ(first.name.rfind("glintra-config on ", 0), 0u) << first.name;

    const live::SourceIdentity again = live::loadSourceIdentity(&message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(again.cid, first.cid);
}

TEST_F(SourceIdentityTest, AnUnusableFileIsSetAsideNotOverwritten) {
    struct Case {
        const char* what;
        QByteArray content;  // empty: a folder stands where the file should be
    };
    const Case cases[] = {
        {"not a CID", "this is not a UUID\n"},
        {"a folder", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home_.path()).removeRecursively();
        QDir().mkpath(home_.filePath("glintra-config"));
        if (c.content.isEmpty()) {
            QDir().mkpath(live::sourceIdentityPath());
        } else {
            QFile file(live::sourceIdentityPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        QString message;
        const live::SourceIdentity identity = live::loadSourceIdentity(&message);
        EXPECT_NE(identity.cid, e131::Cid{});
        const QStringList aside = setAside();
        ASSERT_EQ(aside.size(), 1) << message.toStdString();
        EXPECT_TRUE(message.contains(aside.front())) << message.toStdString();
        if (!c.content.isEmpty()) {
            QFile kept(home_.filePath("glintra-config/" + aside.front()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.content);
        }
        // The new CID is kept from now on.
        QString again;
        EXPECT_EQ(live::loadSourceIdentity(&again).cid, identity.cid);
        EXPECT_TRUE(again.isEmpty()) << again.toStdString();
    }
}

TEST(SourceName, CutToTheBytesThePacketHoldsAtACharacterBoundary) {
    EXPECT_EQ(live::sourceNameFor("stage-pc"), "glintra-config on stage-pc");
    // 18 bytes of prefix, then two-byte characters: 45 bytes leave room for 22 of them.
    const std::string name = live::sourceNameFor(QString(40, QChar(0x00E9)));
    EXPECT_EQ(name.size(), 62u);
    EXPECT_EQ(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8().toStdString(),
              name);
    EXPECT_EQ(live::sourceNameFor(QString(80, QChar('x'))).size(), 63u);
}

}  // namespace
}  // namespace glintra
