#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "GuiTestSupport.h"

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    // A locale other than the programmer's: decimal commas must survive every path.
    if (qEnvironmentVariableIsSet("GLINTRA_TEST_LOCALE")) {
        QLocale::setDefault(QLocale(qEnvironmentVariable("GLINTRA_TEST_LOCALE")));
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
