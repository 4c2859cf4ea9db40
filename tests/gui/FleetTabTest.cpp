// The Fleet tab and the Patch view of the installation window: health in colour and words under a
// light and a dark palette, the health limits file, the remembered-controller file, the extra poll
// addresses, keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include <sys/stat.h>

#include "GuiTestSupport.h"
#include "app/TForm1.h"
#include "app/installation/FleetTab.h"
#include "app/installation/HealthLimitsFile.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/StatusColours.h"
#include "link/ExtraPollAddresses.h"
#include "sim/ReplyWriters.h"
#include "sim/SimController.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

// Builds a simulated controller at 127.0.0.host whose MAC ends in host, so each host number gives
// a distinct controller. The temperature is in tenths of a degree: the tests read 235 as 23.5 °C
// and 1000 as 100 °C.
sim::SimController controllerAt(uint8_t host, const char16_t* nickname, uint16_t temperature) {
    sim::SimController c;
    c.rec.QuorvaneProtVer = 8;
    c.rec.CurrentIP = {127, 0, 0, host};
    c.rec.CurrentSM = {255, 0, 0, 0};
    c.rec.MAC = {0x02, 0x47, 0x4C, 0, 0, host};
    c.rec.ModelName = u"Glintra 16 MkII";
    c.rec.Firmware = u"V2.1.4";
    c.rec.Temperature = temperature;
    for (std::size_t i = 0; nickname[i] != 0; ++i) c.rec.Nickname[i] = nickname[i];
    return c;
}

// Only the window, base and text roles are set. That is enough for the colour test, which needs a
// dark Base and light Text to compare lightness.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    return dark;
}

class FleetTabTest : public ::testing::Test {
  protected:
    std::unique_ptr<TForm1> open() {
        MainWindowSettings settings;
        settings.adapters = [] {
            return std::vector<AdapterEntry>{{"127.0.0.1", "255.0.0.0", "lo-test", 8}};
        };
        settings.rememberedFile = folder.filePath("remembered.json");
        auto window = std::make_unique<TForm1>(std::move(settings));
        window->show();
        // The Fleet and Patch views are those of the installation window.
        control<QPushButton>(window.get(), "btnInstallation")->click();
        return window;
    }
    // Searches and lets the listed controllers answer.
    void searchWith(TForm1& window, std::initializer_list<sim::SimController> fleet) {
        // PeerSocket sends each poll reply from the address the reply names, 127.0.0.host, so the
        // window sees a separate sender per controller. The wait fails after five seconds if not
        // every reply has been listed.
        control<QPushButton>(&window, "Net_Search")->click();
        test::PeerSocket peer;
        for (const auto& c : fleet) peer.sendTo("127.0.0.1", sim::pollReply(c));
        ASSERT_TRUE(waitFor([&] { return window.PControllers().size() == fleet.size(); }));
        // The Fleet model is refreshed by hand after the search so that the cells read next
        // include every controller found.
        window.installationWindow().fleetTab().refresh();
    }
    // Reads the display text through the view's model, so row numbers follow the view's current
    // sort order.
    QString fleetCell(TForm1& window, int row, int column) {
        return control<QTableView>(&window, "gridFleet")
            ->model()
            ->index(row, column)
            .data()
            .toString();
    }

    QTemporaryDir folder;
    test::ScriptedMessageBoxes messages;
};

TEST_F(FleetTabTest, HealthIsShownInWordsAndInColoursThatFollowThePalette) {
    auto window = open();
    // With the built-in limits, 100 °C is an Error and 23.5 °C is OK. Sorting health in descending
    // order puts the Error row first, which the nickname check confirms.
    searchWith(*window, {controllerAt(2, u"cool", 235), controllerAt(3, u"hot", 1000)});
    auto* view = control<QTableView>(window.get(), "gridFleet");
    view->sortByColumn(installation::FleetModel::HealthColumn, Qt::DescendingOrder);
    EXPECT_EQ(fleetCell(*window, 0, installation::FleetModel::NicknameColumn), "hot");
    EXPECT_TRUE(fleetCell(*window, 0, installation::FleetModel::HealthColumn)
                    .startsWith("Error: Temperature"))
        << fleetCell(*window, 0, installation::FleetModel::HealthColumn);
    EXPECT_EQ(fleetCell(*window, 1, installation::FleetModel::HealthColumn), "OK");

    // The foreground colour the model gives for a row's health cell; invalid when the model leaves
    // the colour to the palette.
    const auto colourOf = [&](int row) {
        return view->model()
            ->index(row, installation::FleetModel::HealthColumn)
            .data(Qt::ForegroundRole);
    };
    EXPECT_EQ(colourOf(0).value<QColor>(),
              installation::severityColour(fleet::Severity::Error, QPalette()));
    EXPECT_FALSE(colourOf(1).isValid());  // OK keeps the palette's own text colour

    // After the palette change the same cell gives the dark palette's error colour, so the colour
    // depends on the palette in force when it is read.
    window->setPalette(darkPalette());
    const QColor dark = colourOf(0).value<QColor>();
    EXPECT_EQ(dark, installation::severityColour(fleet::Severity::Error, darkPalette()));
    EXPECT_NE(dark, installation::severityColour(fleet::Severity::Error, QPalette()));
    // Light enough to read on the dark base.
    EXPECT_GT(dark.lightness(), darkPalette().color(QPalette::Base).lightness() + 80);
}

TEST_F(FleetTabTest, UnreadableRememberedFileIsSetAsideWithAMessage) {
    {
        QFile file(folder.filePath("remembered.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    auto window = open();
    auto* label = control<QLabel>(window.get(), "lblFleetStore");
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(label->text().contains("could not be read")) << label->text();
    // The message comes through the event loop, so the test waits for it instead of checking at
    // once.
    ASSERT_TRUE(waitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_EQ(messages.shown[0].text, label->text());
    QStringList aside = QDir(folder.path()).entryList({"remembered.json.unreadable-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(folder.filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "{ not json");
}

// Saved poll addresses that are a pipe nobody writes to: not waited on, none used, and said.
TEST_F(FleetTabTest, UnreadablePollAddressesAreNotWaitedOnAndAreReported) {
    const QString path = pollAddressesFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // A plain open for reading would block on a FIFO with no writer, so the window has to notice
    // the file type and leave the file unread.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    auto window = open();
    // Removed just after the window opens so that no later test finds a pipe there.
    QFile::remove(path);
    ASSERT_TRUE(waitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_TRUE(messages.shown[0].text.contains("The saved poll addresses in " + path +
                                                " are not used: it is a pipe (FIFO), not a file"))
        << messages.shown[0].text.toStdString();
    EXPECT_TRUE(control<QLineEdit>(window.get(), "editPollAddresses")->text().isEmpty());
}

TEST_F(FleetTabTest, HealthLimitsComeFromTheSettingsFileAndABadLineIsShown) {
    // The file gives a warning limit of 20 °C, and the bad error limit falls back to the default
    // 80 °C. So 23.5 °C becomes a Warning and 100 °C an Error.
    const QString path = installation::healthLimitsFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("temperature-warning = 20\ntemperature-error = hot\n");
    }
    auto window = open();
    QFile::remove(path);  // the other tests use the built-in limits
    auto* label = control<QLabel>(window.get(), "lblFleetLimits");
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(
        label->text().contains("temperature-error = \"hot\" is not a number; the default 80 "
                               "is used"))
        << label->text();
    // 23.5 °C is above the warning limit read from the file; 100 °C still above the default
    // error limit that replaced the bad value.
    searchWith(*window, {controllerAt(2, u"warm", 235), controllerAt(3, u"hot", 1000)});
    auto* view = control<QTableView>(window.get(), "gridFleet");
    view->sortByColumn(installation::FleetModel::HealthColumn, Qt::DescendingOrder);
    EXPECT_TRUE(fleetCell(*window, 0, installation::FleetModel::HealthColumn)
                    .startsWith("Error: Temperature"))
        << fleetCell(*window, 0, installation::FleetModel::HealthColumn);
    EXPECT_TRUE(fleetCell(*window, 1, installation::FleetModel::HealthColumn)
                    .startsWith("Warning: Temperature"))
        << fleetCell(*window, 1, installation::FleetModel::HealthColumn);

    // Without the file the limits are the built-in ones and nothing is said.
    window.reset();
    window = open();
    EXPECT_TRUE(control<QLabel>(window.get(), "lblFleetLimits")->isHidden());

    // A pipe nobody writes to is not waited on: the built-in limits, and why.
    window.reset();
    // mkfifo fails when the path exists; the file was removed after the first open, so the pipe
    // can be made here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    window = open();
    QFile::remove(path);
    label = control<QLabel>(window.get(), "lblFleetLimits");
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(label->text().contains("The file was not read (it is a pipe (FIFO), not a file)"))
        << label->text();
}

TEST_F(FleetTabTest, NewControlsAreNamedTabbedAndWorkByKeyboard) {
    auto window = open();
    auto* mainTabs = control<QTabWidget>(window.get(), "tabControl1");
    // Two main tabs are expected, and the installation window's Fleet and Patch tabs come first,
    // in that order.
    EXPECT_EQ(mainTabs->count(), 2);
    EXPECT_EQ(mainTabs->tabText(0), "Network Devices");
    EXPECT_EQ(mainTabs->tabText(1), "Diagnostics");
    auto* tabs = control<QTabWidget>(window.get(), "tabInstallation");
    EXPECT_EQ(tabs->tabText(0), "Fleet");
    EXPECT_EQ(tabs->tabText(1), "Patch");
    for (const char* name : {"editFleetFilter", "gridFleet", "btnForget", "btnFleetFirmware",
                             "editPollAddresses", "gridPatch", "gridConflicts", "btnExportPatch",
                             "btnXLightsExport", "btnXLightsImport", "btnMapZoomIn",
                             "btnMapZoomOut", "btnExportMap", "mapCanvas"}) {
        // Every listed control must have a non-empty accessible name.
        EXPECT_FALSE(control<QWidget>(window.get(), name)->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(control<QComboBox>(window.get(), "comboNetAdapter")->itemData(0, Qt::ToolTipRole),
              QString::fromUtf8("lo-test \u2014 127.0.0.1/8"));

    // Select a remembered controller with the arrow keys, then Tab on to "Forget" and press it.
    searchWith(*window, {controllerAt(2, u"one", 235), controllerAt(3, u"two", 235)});
    tabs->setCurrentIndex(0);
    auto* view = control<QTableView>(window.get(), "gridFleet");
    view->setFocus();
    // Home then Down moves to the second row, leaving exactly one record selected.
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(window->installationWindow().fleetTab().selectedRecords().size(), 1u);
    // Tab from the grid has to land on btnForget, so Forget follows the grid in the tab order.
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), control<QPushButton>(window.get(), "btnForget"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(window->fleetTracker().store().controllers("127.0.0.0/255.0.0.0").size(), 1);
}

TEST(PollAddresses, OnlyAddressesADatagramCanGoToAreTaken) {
    struct Case {
        const char* text;
        std::optional<QStringList> addresses;
    } cases[] = {
        {"", QStringList{}},
        {"10.20.30.255", QStringList{"10.20.30.255"}},
        {" 10.20.30.255,10.20.40.17\n10.20.30.255 ", QStringList{"10.20.30.255", "10.20.40.17"}},
        {"10.20.30", std::nullopt},
        {"10.20.30.256", std::nullopt},
        {"0.0.0.0", std::nullopt},
        {"127.0.0.1", std::nullopt},
        {"239.1.2.3", std::nullopt},
        {"controller.local", std::nullopt},
    };
    for (const Case& c : cases) {
        // error is an out-parameter; only the returned list is compared here.
        QString error;
        EXPECT_EQ(parsePollAddresses(QString::fromUtf8(c.text), error), c.addresses) << c.text;
    }
}

}  // namespace
}  // namespace glintra
