// The utility's main window against simulated controllers on a private virtual network: run
// through netns-run, which starts glintra-sim in a neighbouring namespace.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUdpSocket>
#include <memory>

#include "GuiTestSupport.h"
#include "app/ProgramWindows.h"
#include "protocol/Header.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

// An unset or empty variable gives an empty list, because empty parts are skipped.
QStringList addressesOf(const char* variable) {
    return qEnvironmentVariable(variable).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads every column of one row in the model behind Network_Grid as display text, in column order,
// so a whole row can be compared at once.
QStringList rowTexts(TForm1& window, int row) {
    auto* model = control<QTableView>(&window, "Network_Grid")->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

int rowCount(TForm1& window) {
    return control<QTableView>(&window, "Network_Grid")->model()->rowCount();
}

// Each test gets new, shown windows; messages is declared before windows, so it is built first and
// destroyed last.
class AppOnFleet : public ::testing::Test {
  protected:
    void SetUp() override {
        windows = std::make_unique<ProgramWindows>();
        windows->Form1.show();
    }
    void search() { control<QPushButton>(&windows->Form1, "Net_Search")->click(); }

    test::ScriptedMessageBoxes messages;
    std::unique_ptr<ProgramWindows> windows;
};

// Every controller of the default fleet, current, legacy and in its bootloader, as the list
// must show it.
TEST_F(AppOnFleet, SearchListsTheWholeFleet) {
    TForm1& window = windows->Form1;
    auto* combo = control<QComboBox>(&window, "comboNetAdapter");
    // The search must use the one adapter offered, and that adapter must be the client's address.
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), qEnvironmentVariable("GLINTRA_CLIENT_ADDR"));

    search();
    const int fleetSize = static_cast<int>(addressesOf("GLINTRA_SIM_ADDRS").size());
    // Waiting for the fleet's size and then pausing shows that no duplicate or extra row comes
    // late; the default fleet must hold seven.
    ASSERT_TRUE(waitFor([&] { return rowCount(window) == fleetSize; }));
    QTest::qWait(200);  // nothing more arrives: one row per controller
    ASSERT_EQ(rowCount(window), 7);
    EXPECT_EQ(control<QLabel>(&window, "DevicesLabel")->text(), "Found 7 Device(s)");
    EXPECT_TRUE(messages.shown.empty());

    // Sorted by nickname, case-insensitively.
    const QStringList expected[] = {
        {"Glintra 16", "Archive", "10.77.0.14", "V2.0.7", "N/A"},
        {"Glintra 4 MkII", "Bar sign", "10.77.0.13", "V2.4.0",
         QString::fromUtf8("30.1°C / 86.2°F")},
        {"Glintra 16 Long Range", "Long run", "10.77.0.21", "V1.4.11",
         QString::fromUtf8("23.5°C / 74.3°F")},
        {"Glintra 4 Pro", "Porch", "10.77.0.22", "V1.2.8", QString::fromUtf8("18.8°C / 65.8°F")},
        {"Glintra 8 MkII", "Recovering", "10.77.0.15", "Bootloader", ""},
        {"Glintra 16 MkII", "Stage left", "10.77.0.11", "V3.2.1",
         QString::fromUtf8("41.2°C / 106.2°F")},
        {"Glintra 32 MkII", "Truss", "10.77.0.12", "V2.9.4", QString::fromUtf8("-0.1°C / 31.8°F")},
    };
    // Streaming the row number names the row that failed.
    for (int row = 0; row < 7; ++row) EXPECT_EQ(rowTexts(window, row), expected[row]) << row;

    // A second search starts a fresh list with the same controllers.
    search();
    // The click clears the list at once, before any reply arrives.
    EXPECT_EQ(rowCount(window), 0);
    ASSERT_TRUE(waitFor([&] { return rowCount(window) == 7; }));
}

TEST_F(AppOnFleet, SwitchingAdapterFindsOnlyThatFleet) {
    TForm1& window = windows->Form1;
    auto* combo = control<QComboBox>(&window, "comboNetAdapter");
    // This run offers two adapters, and the search finds seven through the first.
    ASSERT_EQ(combo->count(), 2);
    search();
    ASSERT_TRUE(waitFor([&] { return rowCount(window) == 7; }));

    const QString second = qEnvironmentVariable("GLINTRA_CLIENT2_ADDR");
    const int index = combo->findText(second);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    // Changing the adapter empties the list and resets the label straight away, without a search.
    EXPECT_EQ(rowCount(window), 0);
    EXPECT_EQ(control<QLabel>(&window, "DevicesLabel")->text(), "Found 0 Device(s)");

    search();
    const QStringList fleet2 = addressesOf("GLINTRA_SIM2_ADDRS");
    ASSERT_TRUE(waitFor([&] { return rowCount(window) == fleet2.size(); }));
    QTest::qWait(200);
    ASSERT_EQ(rowCount(window), fleet2.size());
    for (int row = 0; row < rowCount(window); ++row) {
        // Column 2 holds the address, and each one must belong to the second fleet.
        EXPECT_TRUE(fleet2.contains(rowTexts(window, row)[2])) << rowTexts(window, row).join(", ");
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST(AppStart, PortTakenShowsTheMessageAndEnds) {
    test::ScriptedMessageBoxes messages;
    QUdpSocket holder;
    // Holding the client's address and port without sharing makes the program's own bind fail.
    ASSERT_TRUE(holder.bind(QHostAddress(qEnvironmentVariable("GLINTRA_CLIENT_ADDR")), kPort,
                            QAbstractSocket::DontShareAddress));
    ProgramWindows windows;
    // As in the program: the event loop runs until the main window closes. Should it never
    // close, the watchdog ends the loop with a code of its own.
    QTimer::singleShot(0, &windows.Form1, [&] { windows.Form1.show(); });
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    // Zero means the loop ended because the window closed after the message.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(windows.Form1.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Could not bind network port. Maybe another instance is running already?");
}

}  // namespace
}  // namespace glintra

int main(int argc, char* argv[]) {
    // Set before QApplication is built, so the widgets need no display; the scratch configuration
    // home keeps tests apart from real settings.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
