// The installation window's Ports page against glintra-sim's xLights fleet (fleets/xlights.json)
// and the show of PortsShow.h: the show is opened through the page's file dialog, the tree
// lists the show's controllers found with their outputs and every difference in words, "Export
// PDF..." writes a page per controller, and a new search makes the sheets again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "FlowGuiTest.h"
#include "GuiTestSupport.h"
#include "PdfPages.h"
#include "PortsShow.h"
#include "SimClient.h"
#include "app/ProgramWindows.h"
#include "app/installation/InstallationWindow.h"
#include "app/installation/PortsView.h"

namespace glintra::test {
namespace {

// Runs the event loop until `done` holds or e2e::kPatience's count in milliseconds passes, and
// returns whether `done` held.
bool waitLong(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, static_cast<int>(e2e::kPatience.count()));
}

// The column-0 texts of the direct children of `item`, in tree order; grandchildren are not
// included.
QStringList childTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

class PortsPageOnSim : public ::testing::Test {
  protected:
    // Writes the show files into the temporary folder, searches until the main window lists four
    // controllers, then opens the installation window on its Ports page. The show is not opened
    // here; tests do that through openShow.
    void SetUp() override {
        e2e::writeShow(show.path());
        windows = std::make_unique<ProgramWindows>();
        windows->Form1.show();
        search(4);
        control<QPushButton>(&windows->Form1, "btnInstallation")->click();
        installation = &windows->Form1.installationWindow();
        ports = control<installation::PortsView>(installation, "PortsView");
        control<QTabWidget>(installation, "tabInstallation")->setCurrentWidget(ports);
        tree = control<QTreeWidget>(ports, "treePorts");
    }

    // Clicks Net_Search and waits until the network grid has exactly `expected` rows. A wait that
    // runs out is a fatal failure, so callers wrap this in ASSERT_NO_FATAL_FAILURE.
    void search(int expected) {
        control<QPushButton>(&windows->Form1, "Net_Search")->click();
        auto* list = control<QTableView>(&windows->Form1, "Network_Grid");
        ASSERT_TRUE(waitLong([&] { return list->model()->rowCount() == expected; }));
    }

    QPushButton* button(const char* name) { return control<QPushButton>(ports, name); }
    QString label() { return control<QLabel>(ports, "lblPortsShow")->text(); }

    // Scripts the modal user to answer the dialog named portsShowFileDialog with the show's
    // xlights_networks.xml before clicking. allScriptsRan fails the test if that dialog never
    // opened.
    void openShow() {
        user.expectNamed(QStringLiteral("portsShowFileDialog"),
                         chooseFile(show.filePath("xlights_networks.xml")));
        button("btnPortsOpenShow")->click();
        ASSERT_TRUE(user.allScriptsRan());
    }

    // Holds the show files, and the PDFs the tests write, for the fixture's lifetime.
    QTemporaryDir show;
    // Records every message box in place of showing it; the tests check `shown` for what was
    // reported.
    ScriptedMessageBoxes messages;
    ModalUser user;
    std::unique_ptr<ProgramWindows> windows;
    installation::InstallationWindow* installation = nullptr;
    installation::PortsView* ports = nullptr;
    QTreeWidget* tree = nullptr;
};

TEST_F(PortsPageOnSim, TheShowsControllersAreListedWithTheirDifferencesAndExportedAsPdf) {
    EXPECT_EQ(installation->pages().tabText(installation->pages().indexOf(ports)), "Ports");
    // Before a show is opened there is nothing to print, so both buttons start disabled.
    EXPECT_FALSE(button("btnPortsPrint")->isEnabled());
    EXPECT_FALSE(button("btnPortsExportPdf")->isEnabled());
    ASSERT_NO_FATAL_FAILURE(openShow());

    // One top-level item for each controller of the show that the search found.
    ASSERT_EQ(tree->topLevelItemCount(), 2) << label();
    const QTreeWidgetItem* left = tree->topLevelItem(0);
    const QTreeWidgetItem* centre = tree->topLevelItem(1);
    EXPECT_EQ(left->text(0),
              "Glintra 16 MkII \"Left\" at 10.77.0.61 (02:47:4c:00:00:61) is "
              "xLights \"Left\". Matches the show");
    EXPECT_EQ(childTexts(left), QStringList({"Output 1", "Output 2"}));
    // Column 1 lists the show's models on the output, each with its pixel count and start channel:
    // 100 px from channel 1, then 70 px from channel 301.
    EXPECT_EQ(left->child(0)->text(1),
              "Gutter: 100 px from channel 1; Eave: 70 px from channel 301");
    EXPECT_EQ(left->child(0)->childCount(), 0);
    EXPECT_TRUE(
        centre->text(0).endsWith("is xLights \"Centre\". 2 of 2 output(s) differ from "
                                 "the show"))
        << centre->text(0);
    ASSERT_EQ(centre->childCount(), 2);
    // Column 3 holds the show's universe/channel start for the output, and column 7 what the
    // controller drives: 170 px from universe 18, channel 1.
    EXPECT_EQ(centre->child(1)->text(3), "18/391");
    EXPECT_EQ(centre->child(1)->text(7), "170 px from 18/1");
    // Each difference is a child row under its output. Output 1 has 300 pixels in the show against
    // 170 driven, so the last 130 stay dark.
    EXPECT_EQ(childTexts(centre->child(0)),
              QStringList({"Mismatch: the show has 300 pixels here, the output drives 170: the "
                           "last 130 stay dark"}));
    EXPECT_EQ(childTexts(centre->child(1)),
              QStringList({"Mismatch: the show starts this output at 18/391, the controller at "
                           "18/1"}));
    // The model whose type is not covered is named, never guessed.
    EXPECT_TRUE(label().contains("Mystery")) << label();

    ASSERT_TRUE(button("btnPortsExportPdf")->isEnabled());
    EXPECT_TRUE(button("btnPortsPrint")->isEnabled());
    const QString pdf = show.filePath("sheets.pdf");
    user.expectNamed(QStringLiteral("portsPdfFileDialog"), chooseFile(pdf));
    button("btnPortsExportPdf")->click();
    EXPECT_TRUE(user.allScriptsRan());
    // One page for each top-level item: page one is Left's sheet, and page two carries Centre's
    // mismatch text.
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].trimmed().startsWith("Left")) << pages[0];
    EXPECT_TRUE(pages[1].contains("the last 130 stay dark")) << pages[1];

    // A file that cannot be written is told, and nothing is left behind.
    const QString nowhere = show.filePath("missing/sheets.pdf");
    user.expectNamed(QStringLiteral("portsPdfFileDialog"), chooseFile(nowhere));
    button("btnPortsExportPdf")->click();
    // One error box, and its text begins with the path that could not be written.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages.shown[0].text.startsWith("The port sheets were not written to " + nowhere))
        << messages.shown[0].text;
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_TRUE(user.unexpected.empty());
}

TEST_F(PortsPageOnSim, ANewSearchMakesTheSheetsAgain) {
    ASSERT_NO_FATAL_FAILURE(openShow());
    ASSERT_EQ(tree->topLevelItemCount(), 2) << label();
    {
        // The simulator reads GLINTRA_SIM_OFF for the addresses that stop answering. WriteOnly
        // truncates the file, so the list holds only what is written here.
        QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(off.open(QIODevice::WriteOnly));
        off.write("10.77.0.62\n");
    }
    ASSERT_NO_FATAL_FAILURE(search(3));
    // The tree is rebuilt after the search result arrives, so this waits rather than reading it at
    // once.
    ASSERT_TRUE(waitLong([&] { return tree->topLevelItemCount() == 1; })) << label();
    EXPECT_TRUE(tree->topLevelItem(0)->text(0).contains("\"Left\"")) << label();
    EXPECT_TRUE(label().contains("Not found: xLights \"Centre\" (10.77.0.62)")) << label();

    // With no controller of the show found there is nothing to print.
    {
        // Both of the show's controllers are switched off this time, leaving two fleet controllers
        // that are not in the show.
        QFile off(qEnvironmentVariable("GLINTRA_SIM_OFF"));
        ASSERT_TRUE(off.open(QIODevice::WriteOnly));
        off.write("10.77.0.61\n10.77.0.62\n");
    }
    ASSERT_NO_FATAL_FAILURE(search(2));
    ASSERT_TRUE(waitLong([&] { return tree->topLevelItemCount() == 0; })) << label();
    EXPECT_TRUE(label().contains("No controller found is in the show")) << label();
    EXPECT_FALSE(button("btnPortsPrint")->isEnabled());
    EXPECT_FALSE(button("btnPortsExportPdf")->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PortsPageOnSim, AShowThatCannotBeReadSaysWhy) {
    // With the second show file removed, opening the show reports why in the label instead of in a
    // message box.
    QFile::remove(show.filePath("xlights_rgbeffects.xml"));
    ASSERT_NO_FATAL_FAILURE(openShow());
    EXPECT_TRUE(label().startsWith("The show cannot be read: ")) << label();
    EXPECT_TRUE(label().contains("xlights_rgbeffects.xml")) << label();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(button("btnPortsExportPdf")->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace glintra::test

int main(int argc, char* argv[]) {
    // Widgets run on the offscreen platform, and the configuration home is a scratch one, so no
    // real user settings are read or written.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    glintra::test::useScratchConfigHome();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
