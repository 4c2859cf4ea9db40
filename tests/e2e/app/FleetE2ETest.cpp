// The Fleet tab and the Patch view of the installation window against simulated controllers: remembered controllers that
// stop answering, the universe patch with a deliberate overlap, and a fleet behind a router.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <algorithm>
#include <memory>

#include "GuiTestSupport.h"
#include "SimClient.h"
#include "app/ProgramWindows.h"
#include "app/installation/FleetTab.h"
#include "app/installation/FleetTracker.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/PatchView.h"
#include "app/installation/StatusColours.h"
#include "firmware/TFleetFirmware.h"
#include "model/NetworkAddress.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

QString scratchFile(const char* name) {
    return qEnvironmentVariable("GLINTRA_WORK_DIR") + QLatin1Char('/') + QLatin1String(name);
}

QStringList columnTexts(QAbstractItemModel* model, int column) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts << model->index(row, column).data().toString();
    }
    return texts;
}

class FleetOnSim : public ::testing::Test {
  protected:
    void SetUp() override {
        MainWindowSettings settings;
        settings.rememberedFile = scratchFile("remembered.json");
        windows = std::make_unique<ProgramWindows>(settings);
        windows->Form1.show();
    }
    TForm1& window() { return windows->Form1; }
    // The Fleet and Patch views, opened as the user opens them.
    installation::InstallationWindow& installation() {
        if (!window().installationWindowBuilt()) {
            control<QPushButton>(&window(), "btnInstallation")->click();
        }
        return window().installationWindow();
    }
    QAbstractItemModel* grid(const char* name) {
        return control<QTableView>(&installation(), name)->model();
    }
    int listed() { return control<QTableView>(&window(), "Network_Grid")->model()->rowCount(); }
    // Searches and waits until `count` controllers are listed and nothing more arrives.
    void searchFor(int count) {
        control<QPushButton>(&window(), "Net_Search")->click();
        ASSERT_TRUE(waitFor([&] { return listed() == count; })) << listed();
        QTest::qWait(300);
        ASSERT_EQ(listed(), count);
        installation().fleetTab().refresh();
        installation().patchView().refresh();
    }
    // The Fleet tab's rows, each as "address status".
    QStringList fleetRows() {
        QAbstractItemModel* fleet = grid("gridFleet");
        QStringList rows;
        for (int row = 0; row < fleet->rowCount(); ++row) {
            rows << fleet->index(row, installation::FleetModel::AddressColumn).data().toString() +
                        " " +
                        fleet->index(row, installation::FleetModel::StatusColumn).data().toString();
        }
        rows.sort();
        return rows;
    }

    test::ScriptedMessageBoxes messages;
    std::unique_ptr<ProgramWindows> windows;
};

TEST_F(FleetOnSim, ControllersSwitchedOffAreListedAsMissingUntilForgotten) {
    searchFor(7);
    const QStringList addresses = qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ');
    QStringList found;
    for (const QString& a : addresses) found << a + " Found";
    found.sort();
    EXPECT_EQ(fleetRows(), found);

    {
        QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(off.open(QIODevice::WriteOnly));
        off.write("10.77.0.12\n10.77.0.21\n");
    }
    searchFor(5);
    QStringList expected = found;
    expected.replaceInStrings("10.77.0.12 Found", "10.77.0.12 Missing");
    expected.replaceInStrings("10.77.0.21 Found", "10.77.0.21 Missing");
    EXPECT_EQ(fleetRows(), expected);

    // Missing rows are red and say so in words; the filter finds them by that word.
    auto* view = control<QTableView>(&installation(), "gridFleet");
    control<QLineEdit>(&installation(), "editFleetFilter")->setText("missing");
    ASSERT_EQ(view->model()->rowCount(), 2);
    const QModelIndex first = view->model()->index(0, installation::FleetModel::NicknameColumn);
    EXPECT_EQ(first.data(Qt::ForegroundRole).value<QColor>(),
              installation::missingColour(view->palette()));
    EXPECT_EQ(columnTexts(view->model(), installation::FleetModel::HealthColumn),
              QStringList({"Unknown", "Unknown"}));

    // The file remembers all seven across a restart; "Forget" drops one for good.
    view->selectRow(0);
    const QString forgotten =
        view->model()->index(0, installation::FleetModel::AddressColumn).data().toString();
    control<QPushButton>(&installation(), "btnForget")->click();
    EXPECT_EQ(view->model()->rowCount(), 1);
    control<QLineEdit>(&installation(), "editFleetFilter")->clear();
    windows.reset();
    SetUp();
    searchFor(5);
    expected.removeAll(forgotten + " Missing");
    EXPECT_EQ(fleetRows(), expected);
    EXPECT_TRUE(messages.shown.empty());
}

// A search made before the installation window was opened is remembered and shows on its
// Fleet and Patch views once they are shown; one made while the Fleet view is shown updates it
// as the replies come; the file remembers the search without the window being closed.
TEST_F(FleetOnSim, TabsShowTheSearchWhenShownAndWhileShown) {
    control<QPushButton>(&window(), "Net_Search")->click();
    ASSERT_TRUE(waitFor([&] { return listed() == 7; })) << listed();
    QTest::qWait(300);
    EXPECT_FALSE(window().installationWindowBuilt());

    QFile saved(window().fleetTracker().store().filePath());
    ASSERT_TRUE(waitFor(
        [&] { return saved.open(QIODevice::ReadOnly) && saved.readAll().count("\"mac\"") == 7; }));
    saved.close();

    const QStringList addresses = qEnvironmentVariable("GLINTRA_SIM_ADDRS").split(' ');
    QStringList found;
    for (const QString& a : addresses) found << a + " Found";
    found.sort();
    auto* tabs = control<QTabWidget>(&installation(), "tabInstallation");
    tabs->setCurrentWidget(&installation().fleetTab());
    EXPECT_EQ(fleetRows(), found);

    tabs->setCurrentWidget(&installation().patchView());
    const int patchRows = grid("gridPatch")->rowCount();
    EXPECT_GT(patchRows, 0);
    installation().patchView().refresh();
    EXPECT_EQ(grid("gridPatch")->rowCount(), patchRows);

    {
        QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(off.open(QIODevice::WriteOnly));
        off.write("10.77.0.12\n");
    }
    tabs->setCurrentWidget(&installation().fleetTab());
    control<QPushButton>(&window(), "Net_Search")->click();
    QStringList expected = found;
    expected.replaceInStrings("10.77.0.12 Found", "10.77.0.12 Missing");
    EXPECT_TRUE(waitFor([&] { return fleetRows() == expected; }))
        << fleetRows().join(", ").toStdString();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FleetOnSim, PatchViewShowsTheOverlapAndExportsIt) {
    searchFor(7);
    QAbstractItemModel* conflicts = grid("gridConflicts");
    ASSERT_EQ(conflicts->rowCount(), 1);
    EXPECT_EQ(conflicts->index(0, 0).data().toString(), "Universe overlap");
    const QString text = conflicts->index(0, 1).data().toString();
    EXPECT_TRUE(text.contains("sACN (E1.31) universe 14, channels 1-510")) << text;
    EXPECT_EQ(control<QLabel>(&installation(), "lblConflicts")->text(), "1 conflict(s)");
    // One row per output of every controller but the one in its bootloader.
    EXPECT_EQ(grid("gridPatch")->rowCount(), 16 + 32 + 4 + 16 + 16 + 4);

    const QString path = scratchFile("patch.csv");
    installation().patchView().setSaveFileChooser([&](QWidget*) { return path; });
    control<QPushButton>(&installation(), "btnExportPatch")->click();
    QFile patch(path);
    ASSERT_TRUE(patch.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = patch.readAll().split('\n');
    EXPECT_TRUE(lines[0].startsWith("Model,Nickname,Address,MAC,Output,Protocol"))
        << lines[0].toStdString();
    EXPECT_EQ(lines.size(), 1 + 88 + 1);  // the header, the rows, after the last CR LF
    QFile conflictsFile(installation::PatchView::conflictsPathFor(path));
    ASSERT_TRUE(conflictsFile.open(QIODevice::ReadOnly));
    const QByteArray conflictsCsv = conflictsFile.readAll();
    EXPECT_TRUE(conflictsCsv.startsWith("Conflict,First,Second,Description\r\n"))
        << conflictsCsv.toStdString();
    EXPECT_TRUE(conflictsCsv.contains("Universe overlap")) << conflictsCsv.toStdString();
    EXPECT_TRUE(messages.shown.empty());
}

// netns-run --fleet fleets/patch-out-of-order.json, with glintra's path in GLINTRA_CLI_BIN: a
// fleet that answers out of address order, with overlaps, a shared nickname, a shared static
// address and texts a spreadsheet must not take for formulas. The window's two files are, byte
// for byte, what `glintra patch --csv` prints (the patch, a blank line, the conflicts).
TEST_F(FleetOnSim, PatchExportIsWhatGlintraPatchPrints) {
    searchFor(4);
    std::vector<uint32_t> arrival;
    for (const TGlintraCtrl& c : window().PControllers()) arrival.push_back(toUint32(c.CurrentIP));
    // An export in the order of arrival would list this fleet otherwise than the command line.
    ASSERT_FALSE(std::is_sorted(arrival.begin(), arrival.end()));

    const QString path = scratchFile("patch.csv");
    installation().patchView().setSaveFileChooser([&](QWidget*) { return path; });
    control<QPushButton>(&installation(), "btnExportPatch")->click();
    QFile patch(path);
    QFile conflicts(installation::PatchView::conflictsPathFor(path));
    ASSERT_TRUE(patch.open(QIODevice::ReadOnly));
    ASSERT_TRUE(conflicts.open(QIODevice::ReadOnly));
    const QByteArray fromWindow = patch.readAll() + "\r\n" + conflicts.readAll();
    for (const char* kind : {"Universe overlap", "Same nickname", "Same static address"}) {
        EXPECT_TRUE(fromWindow.contains(kind)) << kind;
    }
    EXPECT_TRUE(messages.shown.empty());
    // The command line takes the controllers' port: the window goes first.
    windows.reset();

    QProcess glintra;
    glintra.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), {"patch", "--csv"});
    glintra.closeWriteChannel();
    ASSERT_TRUE(glintra.waitForFinished(60000));
    EXPECT_EQ(glintra.exitCode(), 1) << glintra.readAllStandardError().toStdString();
    EXPECT_EQ(glintra.readAllStandardOutput().toStdString(), fromWindow.toStdString());
}

// netns-run --sim-args "--count 12": twelve controllers on factory universes overlap on every
// output, 1056 pairs, more than the list holds.
TEST_F(FleetOnSim, PatchViewSaysWhenTheConflictListIsCut) {
    searchFor(12);
    QAbstractItemModel* conflicts = grid("gridConflicts");
    const QStringList kinds = columnTexts(conflicts, 0);
    EXPECT_EQ(kinds.count("Universe overlap"), 1000);
    EXPECT_EQ(control<QLabel>(&installation(), "lblConflicts")->text(),
              QStringLiteral("%1 conflicts shown; there are more").arg(conflicts->rowCount()));

    const QString path = scratchFile("patch.csv");
    installation().patchView().setSaveFileChooser([&](QWidget*) { return path; });
    control<QPushButton>(&installation(), "btnExportPatch")->click();
    QFile conflictsFile(installation::PatchView::conflictsPathFor(path));
    ASSERT_TRUE(conflictsFile.open(QIODevice::ReadOnly));
    const QByteArray csv = conflictsFile.readAll();
    EXPECT_TRUE(
        csv.endsWith("\r\nMore conflicts,,,There are more conflicts than listed; this "
                     "list stops here\r\n"))
        << csv.right(300).toStdString();
    EXPECT_EQ(csv.count("\r\n"), 1 + conflicts->rowCount() + 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FleetOnSim, RoutedFleetIsFoundThroughTheExtraPollAddress) {
    auto* combo = control<QComboBox>(&window(), "comboNetAdapter");
    const int transit = combo->findText(qEnvironmentVariable("GLINTRA_CLIENT2_ADDR"));
    ASSERT_GE(transit, 0);
    combo->setCurrentIndex(transit);
    EXPECT_EQ(combo->itemData(transit, Qt::ToolTipRole).toString(),
              qEnvironmentVariable("GLINTRA_CLIENT2_IF") + QString::fromUtf8(" \u2014 ") +
                  qEnvironmentVariable("GLINTRA_CLIENT2_ADDR") + "/30");

    // The broadcast does not cross the router.
    searchFor(0);

    auto* extra = control<QLineEdit>(&installation(), "editPollAddresses");
    extra->setText("10.20.30.255");
    emit extra->editingFinished();
    searchFor(2);
    EXPECT_EQ(fleetRows(), QStringList({"10.20.30.5 Found", "10.20.30.6 Found"}));
    EXPECT_TRUE(messages.shown.empty());
}

// Three controllers of one model in one go; the middle one has lost its power.
TEST_F(FleetOnSim, FirmwareForSeveralControllersReportsEachAndSumsUp) {
    searchFor(3);
    {
        QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(off.open(QIODevice::WriteOnly));
        off.write("10.77.0.42\n");
    }
    auto* fleet = control<QTableView>(&installation(), "gridFleet");
    fleet->sortByColumn(installation::FleetModel::AddressColumn, Qt::AscendingOrder);
    fleet->selectAll();
    control<QPushButton>(&installation(), "btnFleetFirmware")->click();
    ASSERT_NE(window().fleetFirmware(), nullptr);
    TFleetFirmware& dialog = *window().fleetFirmware();
    ASSERT_TRUE(dialog.isVisible());

    const QString path = scratchFile("Glintra16_MkII_v3.3.0.hex");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(e2e::intelHexFile(300)));
    }
    control<QLineEdit>(&dialog, "FileDisplay")->setText(path);
    const auto statusTexts = [&] {
        return columnTexts(control<QTableWidget>(&dialog, "gridTargets")->model(), 1);
    };
    const auto run = [&](bool continueAfterFailure) {
        control<QCheckBox>(&dialog, "checkContinue")->setChecked(continueAfterFailure);
        messages.answers.push_back(MessageAnswer::Yes);
        control<QPushButton>(&dialog, "Update")->click();
    };

    run(true);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::WarningYesNo);
    QStringList statuses = statusTexts();
    EXPECT_EQ(statuses[0], "Done");
    EXPECT_TRUE(statuses[1].startsWith("Failed: ")) << statuses[1];
    EXPECT_EQ(statuses[2], "Done");
    EXPECT_EQ(control<QLabel>(&dialog, "lblSummary")->text(), "2 updated, 1 failed.");
    for (const char* ip : {"10.77.0.41", "10.77.0.43"}) {
        const QJsonObject state = e2e::waitForState(
            ip, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
        EXPECT_TRUE(state["lastTransfer"].toObject()["complete"].toBool()) << ip;
    }

    // Without "Continue after a failure" the update stops at the controller that failed; one
    // at a time, the one after it is never started.
    control<QSpinBox>(&dialog, "numParallel")->setValue(1);
    run(false);
    statuses = statusTexts();
    EXPECT_EQ(statuses[0], "Done");
    EXPECT_TRUE(statuses[1].startsWith("Failed: ")) << statuses[1];
    EXPECT_EQ(statuses[2], "Not sent (stopped after a failure)");
    EXPECT_EQ(control<QLabel>(&dialog, "lblSummary")->text(), "1 updated, 1 failed, 1 not sent.");
    EXPECT_EQ(e2e::stateOf("10.77.0.43")["firmwareUpdates"].toInt(), 1);
}

// Two at a time, the middle one switched off: the others are updated, and "Retry failed"
// sends the file to that one alone once it is back.
TEST_F(FleetOnSim, FirmwareTwoAtATimeThenRetryFailed) {
    searchFor(3);
    const auto switchOff = [](const char* text) {
        QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(off.open(QIODevice::WriteOnly | QIODevice::Truncate));
        off.write(text);
    };
    ASSERT_NO_FATAL_FAILURE(switchOff("10.77.0.42\n"));
    auto* fleet = control<QTableView>(&installation(), "gridFleet");
    fleet->sortByColumn(installation::FleetModel::AddressColumn, Qt::AscendingOrder);
    fleet->selectAll();
    control<QPushButton>(&installation(), "btnFleetFirmware")->click();
    ASSERT_NE(window().fleetFirmware(), nullptr);
    TFleetFirmware& dialog = *window().fleetFirmware();

    const QString path = scratchFile("Glintra16_MkII_v3.3.1.hex");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(e2e::intelHexFile(300)));
    }
    control<QLineEdit>(&dialog, "FileDisplay")->setText(path);
    control<QSpinBox>(&dialog, "numParallel")->setValue(2);
    control<QCheckBox>(&dialog, "checkContinue")->setChecked(true);
    auto* retry = control<QPushButton>(&dialog, "btnRetry");
    EXPECT_FALSE(retry->isEnabled());
    messages.answers.push_back(MessageAnswer::Yes);
    control<QPushButton>(&dialog, "Update")->click();

    const auto statusTexts = [&] {
        return columnTexts(control<QTableWidget>(&dialog, "gridTargets")->model(), 1);
    };
    QStringList statuses = statusTexts();
    EXPECT_EQ(statuses[0], "Done");
    EXPECT_TRUE(statuses[1].startsWith("Failed: ")) << statuses[1].toStdString();
    EXPECT_EQ(statuses[2], "Done");
    EXPECT_EQ(control<QLabel>(&dialog, "lblSummary")->text(), "2 updated, 1 failed.");
    EXPECT_TRUE(retry->isEnabled());

    ASSERT_NO_FATAL_FAILURE(switchOff(""));
    retry->click();
    statuses = statusTexts();
    EXPECT_EQ(statuses, (QStringList{"Done", "Done", "Done"}));
    EXPECT_EQ(control<QLabel>(&dialog, "lblSummary")->text(), "3 updated, 0 failed.");
    EXPECT_FALSE(retry->isEnabled());
    // Each took the file once: the retry went to the one that had failed only.
    for (const char* ip : {"10.77.0.41", "10.77.0.42", "10.77.0.43"}) {
        const QJsonObject state = e2e::waitForState(
            ip, [](const QJsonObject& s) { return s["firmwareUpdates"].toInt() == 1; });
        EXPECT_EQ(state["firmwareUpdates"].toInt(), 1) << ip;
    }
}

}  // namespace
}  // namespace glintra
