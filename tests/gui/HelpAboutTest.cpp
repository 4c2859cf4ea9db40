// Help and About through the main window's buttons: where the guide is written and what is
// opened (the desktop's "open" is a URL handler the test registers), and which about window
// each brand shows.
#include <sys/stat.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "GuiTestSupport.h"
#include "app/AboutTexts.h"
#include "app/ProgramWindows.h"
#include "app/TPdfOpener.h"
#include "model/Brand.h"

namespace glintra {
namespace {

using test::control;

const QString kNoViewer = QStringLiteral("A pdf application such as Adobe Reader is required.");
const QString kGuideName = QStringLiteral("Glintra Configuration Guide.pdf");

// Stands in for the desktop's handler of one URL scheme: records what it was asked to open.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    explicit OpenedUrls(const QString& scheme) : scheme_(scheme) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls << url; }

  private:
    QString scheme_;
};

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray embeddedGuide() {
    return contentsOf(QStringLiteral(":/Guide"));
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path;
    return status.st_mode & 0777;
}

MainWindowSettings settingsFor(uint8_t brand) {
    MainWindowSettings settings;
    settings.brand = brand;
    settings.adapters = [] {
        return std::vector<AdapterEntry>{
            {QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}};
    };
    return settings;
}

// Every test gets its own application data folder and temporary folder.
class HelpAboutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        QDir(scratch.path()).mkpath(QStringLiteral("data"));
        QDir(scratch.path()).mkpath(QStringLiteral("tmp"));
        savedData = qgetenv("XDG_DATA_HOME");
        savedTmp = qgetenv("TMPDIR");
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
        qputenv("TMPDIR", QFile::encodeName(scratch.filePath(QStringLiteral("tmp"))));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", savedData);
        qputenv("TMPDIR", savedTmp);
    }

    std::unique_ptr<ProgramWindows> start(uint8_t brand) {
        auto windows = std::make_unique<ProgramWindows>(settingsFor(brand));
        windows->Form1.show();
        return windows;
    }

    void clickHelp(ProgramWindows& windows) {
        QTest::mouseClick(control<QPushButton>(&windows.Form1, "btnHelp"), Qt::LeftButton);
    }

    QTemporaryDir scratch;
    QByteArray savedData, savedTmp;
    test::ScriptedMessageBoxes messages;
};

TEST_F(HelpAboutTest, HelpWritesTheGuideIntoAPrivateFolderAndOpensIt) {
    // Another local user's trap at the predictable name in the shared temporary folder.
    const QString victim = scratch.filePath(QStringLiteral("victim.txt"));
    QFile(victim).open(QIODevice::WriteOnly);
    const QString trap = QDir::temp().filePath(kGuideName);
    ASSERT_TRUE(QFile::link(victim, trap));

    OpenedUrls opened(QStringLiteral("file"));
    auto windows = start(0);
    clickHelp(*windows);

    const QString guide = TPdfOpener::guidePath();
    EXPECT_TRUE(guide.startsWith(scratch.filePath(QStringLiteral("data")) + u'/')) << guide;
    EXPECT_EQ(QFileInfo(guide).fileName(), kGuideName);
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(guide)});
    EXPECT_EQ(modeOf(TPdfOpener::guideFolder()), 0700u);
    ASSERT_TRUE(embeddedGuide().startsWith("%PDF-"));
    EXPECT_EQ(contentsOf(guide), embeddedGuide());
    EXPECT_TRUE(QFileInfo(trap).isSymLink());
    EXPECT_EQ(contentsOf(victim), QByteArray());
    EXPECT_TRUE(messages.shown.empty());

    // A viewer holds the guide open and it was made read-only: Help again opens the same file.
    QFile held(guide);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_TRUE(QFile::setPermissions(guide, QFileDevice::ReadOwner));
    clickHelp(*windows);
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(guide), QUrl::fromLocalFile(guide)}));
    EXPECT_EQ(contentsOf(guide), embeddedGuide());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(HelpAboutTest, ALinkOrALooseFolderWhereTheGuideGoesIsNeverTrusted) {
    // The guide folder exists open to everyone, and a link stands where the guide goes.
    const QString folder = TPdfOpener::guideFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString victim = scratch.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    ASSERT_TRUE(QFile::link(victim, TPdfOpener::guidePath()));

    OpenedUrls opened(QStringLiteral("file"));
    auto windows = start(0);
    clickHelp(*windows);

    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_FALSE(QFileInfo(TPdfOpener::guidePath()).isSymLink());
    EXPECT_EQ(contentsOf(TPdfOpener::guidePath()), embeddedGuide());
    EXPECT_EQ(contentsOf(victim), QByteArray("keep me"));
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(HelpAboutTest, WithoutAPdfApplicationHelpSaysOneIsNeeded) {
    // The offscreen platform opens nothing by itself: as a desktop without a PDF viewer.
    auto windows = start(0);
    clickHelp(*windows);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Plain);
    EXPECT_EQ(messages.shown[0].text, kNoViewer);
    EXPECT_EQ(contentsOf(TPdfOpener::guidePath()), embeddedGuide());
}

TEST_F(HelpAboutTest, BrandFourHelpOpensItsSupportPage) {
    OpenedUrls web(QStringLiteral("https"));
    OpenedUrls files(QStringLiteral("file"));
    auto windows = start(4);
    clickHelp(*windows);
    EXPECT_EQ(web.urls, QList<QUrl>{QUrl(QString::fromUtf8(SupportPage))});
    EXPECT_TRUE(files.urls.empty());
    EXPECT_FALSE(QFileInfo::exists(TPdfOpener::guidePath()));
    EXPECT_TRUE(messages.shown.empty());
}

// Runs `action`; when it opens a modal window, `inspect` looks at it and its Close button is
// clicked. Returns the modal window's name, empty when none was opened.
QString modalOpenedBy(const std::function<void()>& action,
                      const std::function<void(QDialog*)>& inspect) {
    QString name;
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal) return;
        name = modal->objectName();
        inspect(modal);
        if (auto* close = modal->findChild<QPushButton*>(QStringLiteral("btnClose"))) {
            QTest::mouseClick(close, Qt::LeftButton);
        }
        if (modal->isVisible()) modal->reject();  // Close failed: end the test instead of hanging
    });
    action();
    QCoreApplication::processEvents();
    return name;
}

TEST_F(HelpAboutTest, AboutShowsTheBrandsWindow) {
    const QString version =
        QStringLiteral("Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionBuild);
    const struct {
        uint8_t brand;
        const char* window;  // empty: the brand has no about window
        QSize size;
        QSize logo;
        const char* title;
        bool versionLine;
    } cases[] = {
        {0,
         "AboutWin",
         {344, 268},
         {262, 65},
         "Quorvane Lighting - Hardware Configuration Helmsary",
         true},
        {1, "AboutWinBNM", {344, 247}, {231, 65}, "Brenmoor-Tavrel 16 Utility", true},
        {2, "AboutWinSVK", {344, 258}, {197, 65}, "About This Utility:", false},
        {4,
         "AboutWinOmbrell",
         {344, 191},
         {258, 66},
         "Ombrellite - Hardware Configuration Helmsary",
         true},
        // Brand numbers beyond the table are dressed as brand 0, About included.
        {9,
         "AboutWin",
         {344, 268},
         {262, 65},
         "Quorvane Lighting - Hardware Configuration Helmsary",
         true},
        {3, "", {}, {}, "", false},
        {5, "", {}, {}, "", false},
        {6, "", {}, {}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand);
        auto windows = start(c.brand);
        auto* about = control<QPushButton>(&windows->Form1, "btnAbout");
        EXPECT_EQ(about->isVisibleTo(&windows->Form1), *c.window != 0);
        bool closedByButton = false;
        const QString shown = modalOpenedBy(
            // Brands without a window hide the button: call its handler as a click would.
            [&] {
                about->isVisible() ? QTest::mouseClick(about, Qt::LeftButton)
                                   : windows->Form1.btnAboutClick();
            },
            [&](QDialog* window) {
                EXPECT_EQ(window->size(), c.size);
                EXPECT_EQ(window->windowTitle(), "About");
                auto* logo = control<QLabel>(window, "Image1");
                EXPECT_EQ(logo->size(), c.logo);
                EXPECT_EQ(logo->x(), (c.size.width() - c.logo.width()) / 2);
                EXPECT_FALSE(logo->pixmap().isNull());
                EXPECT_EQ(control<QLabel>(window, "lblTitle")->text(), c.title);
                auto* versionLabel = window->findChild<QLabel*>(QStringLiteral("lblVersion"));
                EXPECT_EQ(versionLabel ? versionLabel->text() : QString(),
                          c.versionLine ? version : QString());
                // Every line and the Close button lie inside the window, one below the other.
                int bottom = logo->geometry().bottom();
                for (QLabel* line : window->findChildren<QLabel*>()) {
                    if (line == logo) continue;
                    EXPECT_GT(line->y(), bottom) << line->objectName();
                    bottom = line->geometry().bottom();
                }
                auto* close = control<QPushButton>(window, "btnClose");
                EXPECT_EQ(close->text(), "Close");
                EXPECT_GT(close->y(), bottom);
                EXPECT_EQ(close->geometry().right(), window->width() - 11);
                QObject::connect(window, &QDialog::finished, [&] { closedByButton = true; });
            });
        EXPECT_EQ(shown, QString::fromLatin1(c.window));
        EXPECT_EQ(closedByButton, *c.window != 0);
    }
}

TEST_F(HelpAboutTest, EveryWindowIsCreatedAtStartInItsOrder) {
    auto windows = start(1);
    QStringList names;
    for (QDialog* dialog : windows->Form1.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        names << dialog->objectName();
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName();
    }
    EXPECT_EQ(names,
              (QStringList{"GlintraConfig", "GlintraAdv", "TCPFirmware", "AboutWin",
                           "GlintraAdvRGB", "AboutWinBNM", "AboutWinSVK", "AboutWinOmbrell"}));
}

}  // namespace
}  // namespace glintra

#include "HelpAboutTest.moc"
