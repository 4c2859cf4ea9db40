// Draws the configuration dialog's five tabs and both advanced dialogs, filled for a
// 16-output controller, into PNG files: the real widgets rendered on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QWidget>
#include <cstdio>

#include "EditorWindows.h"

namespace {

using glintra::test::EditorWindows;

bool save(QWidget* window, const QString& directory, const char* name) {
    const QString path = QDir(directory).filePath(QString::fromLatin1(name) + ".png");
    // Without an alpha channel: the dialogs are opaque.
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB888);
    const bool saved = image.save(path, "PNG", 9);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

glintra::TGlintraCtrl sixteenOutputController() {
    auto c = glintra::test::currentController(
        16,
        {{u"WS2811", 2, 3, 0}, {u"SK6812", 2, 3, 0}, {u"APA102", 0, 4, 0}, {u"UCS1903", 0, 1, 0}});
    const char16_t nickname[] = u"Stage left truss";
    for (std::size_t i = 0; nickname[i] != 0; ++i) c.Nickname[i] = nickname[i];
    c.Brand = 1;
    c.DmxOutOn = {1, 1, 0, 0};
    c.DmxOutUniv = {101, 102, 103, 104};
    c.HoldLastFrame = 1;
    c.Gamma = {18, 22, 25, 22};
    c.NumBanks = 4;
    c.Voltage = {121, 119, 0, 240};
    c.SimpleConfig = 0;
    c.TestMode = 6;
    for (int i = 0; i < 16; ++i) {
        c.NumNodes[i] = 100 + 10 * i;
        c.AdvNull[i] = i % 3;
        c.AdvZig[i] = i % 4 == 0 ? 20 : 0;
        c.Grouping[i] = i % 5 == 0 ? 2 : 1;
        c.Brightness[i] = i % 2 ? 80 : 100;
        c.AdvReverse[i] = i % 3 == 1;
        c.AdvRgbOrder[i] = i % 6;
    }
    return c;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(directory);

    EditorWindows windows(sixteenOutputController());
    windows.fillLikeAFlow();
    auto& config = *windows.config;
    config.setWindowTitle(QStringLiteral("Tavrel Configuration"));

    bool ok = true;
    const char* const tabs[] = {"config-network", "config-control", "config-leds", "config-test",
                                "config-misc"};
    config.show();
    // "Set Color" is the running test: its colour panel is shown.
    config.pnlTestSetCol->show();
    config.pnlTestPixel->hide();
    for (int tab = 0; tab < 5; ++tab) {
        config.TabControl1->setCurrentIndex(tab);
        ok = save(&config, directory, tabs[tab]) && ok;
    }
    // The Test tab with the single-pixel panel instead of the colour panel.
    config.TabControl1->setCurrentIndex(3);
    config.pnlTestSetCol->hide();
    config.pnlTestPixel->show();
    ok = save(&config, directory, "config-test-single-pixel") && ok;
    config.hide();

    // Sequential channels, so the starts follow from the pixel counts.
    windows.advanced->checkAutoChan->setChecked(true);
    windows.advanced->show();
    ok = save(windows.advanced.get(), directory, "advanced-outputs") && ok;
    windows.advanced->hide();
    windows.advancedRgb->show();
    ok = save(windows.advancedRgb.get(), directory, "advanced-rgb-order") && ok;
    windows.advancedRgb->hide();
    return ok ? 0 : 1;
}
