// The Patch view's "Export CSV..." and `glintra patch --csv` over one simulated fleet
// (fleets/patch-out-of-order.json) that answers out of address order and has overlaps, a shared
// nickname, a shared static address and texts a spreadsheet must not take for formulas: the
// window's two files are, byte for byte, what the command line prints (the patch, a blank line,
// the conflicts). Run through netns-run, with the tool's path in GLINTRA_CLI_BIN.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <memory>

#include "GuiTestSupport.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/PatchView.h"
#include "app/ProgramWindows.h"
#include "model/NetworkAddress.h"

namespace glintra {
namespace {

using test::control;
using test::waitFor;

QString scratchFile(const char* name) {
    return qEnvironmentVariable("GLINTRA_WORK_DIR") + QLatin1Char('/') + QLatin1String(name);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

struct WindowExport {
    QByteArray patch;
    QByteArray conflicts;
    std::vector<uint32_t> arrivalOrder;  // the addresses as the window met them
};

// Searches in the main window and exports from the Patch view. The window is closed again
// before the command line runs: both take the controllers' port.
WindowExport exportFromTheWindow() {
    test::ScriptedMessageBoxes messages;
    MainWindowSettings settings;
    settings.rememberedFile = scratchFile("remembered.json");
    auto windows = std::make_unique<ProgramWindows>(settings);
    TForm1& window = windows->Form1;
    window.show();
    control<QPushButton>(&window, "Net_Search")->click();
    const QString expected = qEnvironmentVariable("GLINTRA_SIM_ADDRS");
    const qsizetype fleetSize = expected.split(QLatin1Char(' ')).size();
    EXPECT_TRUE(waitFor([&] {
        return static_cast<qsizetype>(window.PControllers().size()) == fleetSize;
    })) << window.PControllers().size();

    WindowExport result;
    for (const TGlintraCtrl& c : window.PControllers()) {
        result.arrivalOrder.push_back(toUint32(c.CurrentIP));
    }
    control<QPushButton>(&window, "btnInstallation")->click();
    installation::InstallationWindow& installation = window.installationWindow();
    const QString path = scratchFile("patch.csv");
    installation.patchView().setSaveFileChooser([&](QWidget*) { return path; });
    control<QPushButton>(&installation, "btnExportPatch")->click();
    result.patch = contentOf(path);
    result.conflicts = contentOf(installation::PatchView::conflictsPathFor(path));
    EXPECT_TRUE(messages.shown.empty());
    return result;
}

TEST(PatchExportOnSim, WindowFilesAreWhatTheCommandLinePrints) {
    const WindowExport fromWindow = exportFromTheWindow();
    // The fleet answers in its file's order, which is not the address order: an export in the
    // order of arrival would list it otherwise than the command line.
    ASSERT_EQ(fromWindow.arrivalOrder.size(), 4u);
    ASSERT_FALSE(std::is_sorted(fromWindow.arrivalOrder.begin(), fromWindow.arrivalOrder.end()));
    for (const char* kind : {"Universe overlap", "Same nickname", "Same static address"}) {
        EXPECT_TRUE(fromWindow.conflicts.contains(kind)) << kind;
    }

    QProcess glintra;
    glintra.start(qEnvironmentVariable("GLINTRA_CLI_BIN"), {"patch", "--csv"});
    glintra.closeWriteChannel();
    ASSERT_TRUE(glintra.waitForFinished(60000));
    const QByteArray printed = glintra.readAllStandardOutput();
    EXPECT_EQ(glintra.exitCode(), 1) << glintra.readAllStandardError().toStdString();
    EXPECT_EQ(printed.toStdString(),
              (fromWindow.patch + "\r\n" + fromWindow.conflicts).toStdString());
}

}  // namespace
}  // namespace glintra

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
