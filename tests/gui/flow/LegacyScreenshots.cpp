// Draws the configuration dialog as the legacy flow fills it for a "Glintra 16" with firmware
// V1.4.11 into PNG files: the real windows on the offscreen platform, the controller listed by
// its poll reply on the loopback interface (run it through tests/gui/run-isolated).
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <cstdio>

#include "FlowGuiTest.h"

#include "GuiTestSupport.h"

namespace {

using namespace glintra;
using namespace glintra::test;

// Grabs what the window currently draws, converts it to 24-bit RGB so no alpha channel is written,
// and saves it as `<name>.png` in `directory` at PNG compression level 9. The outcome is printed
// either way, and the result is returned so the caller can fold it into the exit status.
bool save(QWidget* window, const QString& directory, const char* name) {
    const QString path = QDir(directory).filePath(QString::fromLatin1(name) + ".png");
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const bool saved = image.save(path, "PNG", 9);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The platform must be set before QApplication is constructed, because Qt reads it only then;
    // set any later, it would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    QApplication application(argc, argv);
    // The first argument names the output folder, or the current folder is used. mkpath creates it
    // with any missing parents and leaves an existing folder as it is.
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(directory);

    MainWindowSettings settings;
    settings.brand = 0;
    settings.adapters = [] { return std::vector<AdapterEntry>{kLoopbackAdapter}; };
    ProgramWindows windows(std::move(settings));
    windows.Form1.show();

    sim::SimController legacy = legacyAt(2);
    const std::u16string nickname = u"Old hall balcony";
    // The nickname array is zeroed first so that the characters copied next are followed by zeros
    // and not by earlier content; the text has to fit in the array.
    legacy.rec.Nickname.fill(0);
    std::copy(nickname.begin(), nickname.end(), legacy.rec.Nickname.begin());
    legacy.rec.HoldLastFrame = 1;
    PeerSocket peer;
    peer.sendTo("127.0.0.1", sim::pollReply(legacy));
    auto* grid = windows.Form1.findChild<QTableView*>(QStringLiteral("Network_Grid"));
    // If the grid never shows exactly one row, the program exits with 1 before any image is taken.
    if (!waitFor([grid] { return grid->model()->rowCount() == 1; })) {
        std::printf("the controller was not listed\n");
        return 1;
    }

    bool ok = false;
    TGlintraConfig& config = windows.GlintraConfig;
    // Queued with zero delay so that it runs inside the event loop of the dialog that the
    // double-click below opens. ok is set only once the dialog is visible, so a dialog that never
    // appears leaves the exit status at 1.
    QTimer::singleShot(0, [&] {
        if (!waitFor([&] { return config.isVisible(); })) return;
        ok = true;
        const struct {
            QWidget* tab;
            const char* name;
        } tabs[] = {{config.tabControl, "config-legacy-control"},
                    {config.tabLED, "config-legacy-leds"}};
        // Each tab is made current before the grab so the image shows that page. `save(...) && ok`
        // calls save first, so one failed image does not skip the tabs after it.
        for (const auto& t : tabs) {
            config.TabControl1->setCurrentWidget(t.tab);
            ok = save(&config, directory, t.name) && ok;
        }
        // Closing the dialog ends its event loop, which lets the double-click below return.
        config.reject();
    });
    // The single click selects the first row and the double-click opens the dialog for it. The
    // exit status is read only after the queued code has closed the dialog.
    const QRect row = grid->visualRect(grid->model()->index(0, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    return ok ? 0 : 1;
}
