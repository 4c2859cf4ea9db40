#include <QApplication>

#include "app/ProgramWindows.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    glintra::ProgramWindows windows;
    windows.Form1.show();
    return application.exec();
}
