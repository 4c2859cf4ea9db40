#include <QApplication>

#include "app/ProgramIcon.h"
#include "app/ProgramWindows.h"
#include "app/StartOptions.h"

int main(int argc, char* argv[]) {
    QCoreApplication::setApplicationName(QStringLiteral("glintra-config"));
    if (const auto exitCode = glintra::handleStartOptions(argc, argv)) return *exitCode;

    QApplication application(argc, argv);
    // Lets the desktop match the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.glintra.GlintraConfig"));
    // The main window appears before the hidden dialogs are built.
    glintra::ProgramWindows windows({}, glintra::MainWindowShown::BeforeTheDialogs);
    glintra::setProgramIcon();
    return application.exec();
}
