// glintra watch as users run it, its page on the private network's address: the token made on
// the first start is printed once and kept in a file only its owner may read, the page refuses
// requests without it and answers those with it, and a second start reads the same token.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "HttpTestClient.h"

namespace {

struct Watch {
    explicit Watch(const QString& stateDir) {
        process.start(
            qEnvironmentVariable("GLINTRA_CLI_BIN"),
            {"watch", "--every", "1", "--listen", address() + ":8149", "--state-dir", stateDir});
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { err += process.readAllStandardError(); });
    }
    ~Watch() {
        process.terminate();
        process.waitForFinished(10000);
    }
    static QString address() { return qEnvironmentVariable("GLINTRA_CLIENT_ADDR"); }
    bool waitForPage() {
        return e2e::spinUntil([this] { return err.contains("the page is at"); });
    }

    QProcess process;
    QByteArray err;
};

TEST(WatchCommand, PageOffLoopbackAsksForTheTokenItPrintedOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QNetworkAccessManager manager;
    const QUrl controllers("http://" + Watch::address() + ":8149/api/controllers");
    QByteArray token;
    {
        Watch first(dir.path());
        ASSERT_TRUE(first.waitForPage()) << first.err.toStdString();
        const auto printed = QRegularExpression("the page's token is in (\\S+): ([0-9a-f]{64})")
                                 .match(QString::fromUtf8(first.err));
        ASSERT_TRUE(printed.hasMatch()) << first.err.toStdString();
        token = printed.captured(2).toLatin1();
        QFile file(printed.captured(1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed.captured(1).toStdString();
        EXPECT_EQ(file.readAll().trimmed(), token);
        EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

        EXPECT_EQ(e2e::request(manager, "GET", controllers).status, 401);
        EXPECT_EQ(e2e::request(manager, "GET", controllers, {{"Authorization", "Bearer " + token}})
                      .status,
                  200);
    }
    Watch second(dir.path());
    ASSERT_TRUE(second.waitForPage()) << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("token is in")) << "a kept token was announced again";
    EXPECT_EQ(
        e2e::request(manager, "GET", controllers, {{"Authorization", "Bearer " + token}}).status,
        200);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
