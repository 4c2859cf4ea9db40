#include <QApplication>
#include <QIcon>

#include "app/ProgramWindows.h"
#include "app/StartOptions.h"

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("glintra-config"));
    if (const auto exitCode = glintra::handleStartOptions(argc, argv)) return *exitCode;

    QApplication application(argc, argv);
    // Lets the desktop match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.glintra.GlintraConfig"));
    glintra::ProgramWindows windows;
    // The installed icon theme's picture, or the one built in (loaded with the windows) when the
    // program is not installed.
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.glintra.GlintraConfig"),
                                                 QIcon(QStringLiteral(":/images/AppIcon.png"))));
    windows.Form1.show();
    return application.exec();
}
