// The dialogs as the program creates them: with the main window, dressed by its first show,
// working on the record selected in its device list.
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

#include "EditorGuiTest.h"
#include "app/ProgramWindows.h"
#include "sim/ReplyWriters.h"

namespace glintra::test {
namespace {

// The only adapter offered is the loopback one, so poll replies sent by the test peer arrive on
// it; devBuild is off.
MainWindowSettings loopbackSettings(uint8_t brand) {
    MainWindowSettings settings;
    settings.brand = brand;
    settings.devBuild = false;
    settings.adapters = [] {
        return std::vector<AdapterEntry>{
            {QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0")}};
    };
    return settings;
}

// Each case pairs a brand with the caption the first show should give the configuration dialog.
// Brand 5 gets the bare caption, while brand 9 shares brand 0's caption.
TEST(ProgramWindowsTest, FirstShowDressesTheDialogs) {
    const struct {
        uint8_t brand;
        const char* caption;
    } cases[] = {{1, "Tavrel Configuration"},
                 {0, "Glintra Configuration"},
                 {5, "Configuration"},
                 {9, "Glintra Configuration"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand);
        ProgramWindows windows(loopbackSettings(c.brand));
        // Before the main window is shown, each dialog has its own fixed title and the Test tab is
        // current.
        EXPECT_EQ(windows.GlintraConfig.windowTitle(), QStringLiteral("Controller Configuration"));
        EXPECT_EQ(windows.GlintraAdv.windowTitle(),
                  QStringLiteral("Advanced Output Configuration"));
        EXPECT_EQ(windows.GlintraAdvRGB.windowTitle(), QStringLiteral("Advanced RGB Order"));
        EXPECT_EQ(windows.GlintraConfig.TabControl1->currentWidget()->objectName(),
                  QStringLiteral("tabTest"));
        // Right-hand tabs are chosen first, so the check after the show proves that the first show
        // sets vertical tabs.
        windows.GlintraAdv.radioTabRight->setChecked(true);
        windows.Form1.show();
        EXPECT_EQ(windows.GlintraConfig.windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_TRUE(windows.GlintraAdv.radioTabVertical->isChecked());
        // Dressing the dialogs at the first show does not show them.
        EXPECT_FALSE(windows.GlintraConfig.isVisible());
    }
}

// As the program starts: the main window paints before any dialog exists, and the dialogs
// built after it still get what its first show gives them.
TEST(ProgramWindowsTest, MainWindowShownBeforeTheDialogs) {
    // Records the state only at the main window's first paint. The filter returns false, so every
    // event still reaches its target.
    struct FirstPaint : QObject {
        bool painted = false;
        qsizetype dialogsThen = -1;
        // Starts true so that a paint which found the grid, or no paint at all, fails the grid
        // check.
        bool gridThen = true;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (!painted && event->type() == QEvent::Paint &&
                watched->objectName() == QStringLiteral("Form1")) {
                painted = true;
                dialogsThen = watched->findChildren<QDialog*>().size();
                gridThen = watched->findChild<QTableWidget*>(QStringLiteral("gridDiagnostic"));
            }
            return false;
        }
    } paint;
    // The filter is installed for the constructor alone, because in BeforeTheDialogs mode the
    // first paint happens inside it.
    qApp->installEventFilter(&paint);
    ProgramWindows windows(loopbackSettings(1), MainWindowShown::BeforeTheDialogs);
    qApp->removeEventFilter(&paint);

    EXPECT_TRUE(paint.painted);
    EXPECT_EQ(paint.dialogsThen, 0);
    // The hidden diagnostics grid is built after the first frame, before the dialogs.
    EXPECT_FALSE(paint.gridThen);
    EXPECT_NE(windows.Form1.findChild<QTableWidget*>(QStringLiteral("gridDiagnostic")), nullptr);
    EXPECT_TRUE(windows.Form1.isVisible());
    // The adapter combo lists exactly the single adapter from the settings.
    EXPECT_EQ(control<QComboBox>(&windows.Form1, "comboNetAdapter")->count(), 1);
    // The dialogs built after the main window's first frame still get brand 1's caption.
    EXPECT_EQ(windows.GlintraConfig.windowTitle(), QStringLiteral("Tavrel Configuration"));
    EXPECT_TRUE(windows.GlintraAdv.radioTabVertical->isChecked());
    EXPECT_FALSE(windows.GlintraConfig.isVisible());
    EXPECT_FALSE(windows.GlintraAdv.isVisible());
}

TEST(ProgramWindowsTest, DialogsWorkOnTheSelectedRecord) {
    ProgramWindows windows(loopbackSettings(1));
    windows.Form1.show();
    PeerSocket peer;
    // Two simulated controllers that differ in the last address byte and in their output count, 16
    // and 5.
    for (const auto& [last, outputs] : {std::pair{1, 16}, std::pair{2, 5}}) {
        sim::SimController c;
        c.rec = currentController(outputs, {kWs2811});
        c.rec.CurrentIP = {127, 10, 0, static_cast<uint8_t>(last)};
        c.rec.ModelName = u"Glintra 16";
        peer.sendTo("127.0.0.1", sim::pollReply(c));
    }
    // waitFor keeps polling until both poll replies have been handled and listed.
    ASSERT_TRUE(waitFor([&] { return windows.Form1.PControllers().size() == 2; }));

    auto* grid = control<QTableView>(&windows.Form1, "Network_Grid");
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // Clicks the centre of the row's first cell; SetSelectedController then makes that row the
        // selection the dialogs use.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        windows.Form1.SetSelectedController();
        TGlintraCtrl* selected = windows.Form1.controller(windows.Form1.SelectedController());
        ASSERT_NE(selected, nullptr);

        // The outputs in use go into the selected record's draft; the listed record keeps
        // what the controller reported.
        windows.GlintraConfig.CalculateExpandedOutputs();
        const config::ConfigDraft* draft = windows.Form1.configDraft();
        ASSERT_NE(draft, nullptr);
        // The draft's usable outputs match what the selected controller reported: 16 for the first
        // row, 5 for the second.
        EXPECT_EQ(draft->record.NumUsableOutputs, selected->NumStrings);
        windows.GlintraAdv.FillAdvancedForm();
        windows.GlintraAdvRGB.FillAdvancedRGBForm();
        const int rows = selected->NumStrings;
        // The advanced dialog grows 32 pixels per row after the first: 16 outputs give 145 + 32*15
        // = 625, and 5 outputs give 273.
        EXPECT_EQ(windows.GlintraAdv.height(), 145 + 32 * (rows - 1));
        // Labels up to the last output are visible within the tab and the next one is not; for 16
        // outputs this reads AdvLBL[16].
        EXPECT_TRUE(windows.GlintraAdv.AdvLBL[rows - 1]->isVisibleTo(windows.GlintraAdv.TabItem1));
        EXPECT_FALSE(windows.GlintraAdv.AdvLBL[rows]->isVisibleTo(windows.GlintraAdv.TabItem1));

        // The colour orders come from the main window's lists.
        windows.GlintraConfig.radioRGBW->setChecked(true);
        // With RGBW chosen, 24 orders are listed, and the advanced RGB dialog's 32nd combo gets
        // the same list.
        EXPECT_EQ(windows.GlintraConfig.comboRGB->count(), 24);
        EXPECT_EQ(windows.GlintraAdvRGB.AdvRGB[31]->itemText(6), QStringLiteral("R-G-W-B"));
        windows.GlintraConfig.radioRGB->setChecked(true);
        // Switching back to RGB refills the combo with the RGB orders.
        EXPECT_EQ(windows.GlintraConfig.comboRGB->itemText(3), QStringLiteral("B-R-G"));
    }
}

}  // namespace
}  // namespace glintra::test
