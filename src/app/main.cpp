#include <QApplication>

#include "app/TForm1.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    glintra::TForm1 mainWindow;
    mainWindow.show();
    return application.exec();
}
