// The advanced output dialog: filling, sizing, exit rules, ends, automatic sequential
// channels, tab order, Cancel, and storing into the record.
#include <QLabel>
#include <QPushButton>

#include "EditorGuiTest.h"
#include "editor/OnOffSwitch.h"

namespace glintra::test {
namespace {

// Builds on the editor fixture's helpers. Tests either prepare a record, which fills the dialogs,
// or open it and then show the advanced dialog, and then type into fields and leave them so that
// each field's own repair runs.
class AdvancedOutputsTest : public EditorTest {
  protected:
    // Outputs all in use (the chips cannot expand), RGB or RGBW pixels, MaxPixels as given.
    TGlintraCtrl controller(int outputs, uint16_t maxPixels = 680) {
        TGlintraCtrl c = currentController(outputs, {kWs2811, kApa102});
        // MaxPixels caps per-output counts: the repair cases below clamp pixels, grouping and
        // zig-zag against 680 or 1024.
        c.MaxPixels = maxPixels;
        // SimpleConfig 0 opens the record with per-output settings, so the configuration dialog's
        // Advanced choice is checked.
        c.SimpleConfig = 0;
        return c;
    }

    // Protocol version 4 takes the legacy paths. With 16 outputs the limits shrink, for example
    // 340 pixels and a zig-zag of at most 339.
    TGlintraCtrl legacy(int outputs) {
        TGlintraCtrl c = controller(outputs);
        c.QuorvaneProtVer = 4;
        c.NumBanks = outputs == 16 ? 2 : 1;  // the legacy flow shows bank 2 on 16 outputs
        return c;
    }

    // The advanced dialog shown beside the configuration dialog, as after btnAdvanced.
    void showAdvanced(bool fourColour = false) {
        // The tab holding the radio is shown first, so the click lands on a visible button.
        if (fourColour) {
            showTabOf(config().radioRGBW);
            click(config().radioRGBW);
        }
        activate(&advanced());
    }

    // Builds the object name from a column prefix and a 1-based output number; for example,
    // "editUniv" and 2 give "editUniv2".
    QLineEdit* cell(const char* column, int output) {
        return in<QLineEdit>(&advanced(), (column + std::to_string(output)).c_str());
    }

    // Types each field and leaves it in order (universe, channel, pixels, group), so every repair
    // and end update runs before the next field is touched.
    void setRow(int output, const char* universe, const char* channel, const char* pixels,
                const char* group = "1") {
        typeAndLeave(cell("editUniv", output), QString::fromLatin1(universe));
        typeAndLeave(cell("editChan", output), QString::fromLatin1(channel));
        typeAndLeave(cell("editNodes", output), QString::fromLatin1(pixels));
        // Output 4's group field is named "EditGroup4", with a capital E, unlike the other rows.
        typeAndLeave(
            output == 4 ? in<QLineEdit>(&advanced(), "EditGroup4") : cell("editGroup", output),
            QString::fromLatin1(group));
    }

    // Start and end read as "universe/channel", for example "7/301".
    QString start(int output) {
        return cell("editUniv", output)->text() + '/' + cell("editChan", output)->text();
    }
    QString end(int output) {
        return cell("editEndUniv", output)->text() + '/' + cell("editEndChan", output)->text();
    }
};

// The dialog's height grows by 32 per output up to 16 outputs (113 + 32 × outputs, so 8 outputs
// give 369) and stays at 625 beyond 16, where a second tab takes outputs 17 and up.
TEST_F(AdvancedOutputsTest, SizedAndCaptionedForTheOutputsInUse) {
    const struct {
        int outputs;
        int height;
        bool secondTab;
        const char* first;
        const char* second;
    } cases[] = {
        {1, 145, false, "Output 1", nullptr},
        {8, 369, false, "Outputs 1 - 8", nullptr},
        {12, 497, false, "Outputs 1 - 12", nullptr},
        {16, 625, false, "Outputs 1 - 16", nullptr},
        {17, 625, true, "Outputs 1 - 16", "Output 17"},
        {20, 625, true, "Outputs 1 - 16", "Outputs 17 - 20"},
        {25, 625, true, "Outputs 1 - 16", "Outputs 17 - 25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outputs);
        prepare(controller(c.outputs));
        QTabWidget* tabs = advanced().TabControl1;
        EXPECT_EQ(advanced().height(), c.height);
        // The tab control is always 47 pixels shorter than the dialog.
        EXPECT_EQ(tabs->height(), c.height - 47);
        EXPECT_EQ(tabs->isTabVisible(1), c.secondTab);
        // The second tab stays enabled even when it is hidden.
        EXPECT_TRUE(tabs->isTabEnabled(1));
        EXPECT_EQ(tabs->tabText(0), QString::fromLatin1(c.first));
        if (c.second) {
            EXPECT_EQ(tabs->tabText(1), QString::fromLatin1(c.second));
        }
        // Rows 0 to 15 sit on the first page and the rest on the second. Rows past the output
        // count must be hidden and their pixel fields disabled.
        for (int i = 0; i < TGlintraAdv::kRows; ++i) {
            const bool used = i < c.outputs;
            QWidget* page = tabs->widget(i < 16 ? 0 : 1);
            EXPECT_EQ(advanced().AdvLBL[i]->isVisibleTo(page), used) << "output " << i + 1;
            EXPECT_EQ(advanced().nodes[i]->isVisibleTo(page), used) << "output " << i + 1;
            EXPECT_EQ(advanced().nodes[i]->isEnabled(), used) << "output " << i + 1;
            EXPECT_EQ(advanced().end_channels[i]->isVisibleTo(page), used) << "output " << i + 1;
            // End cells are never editable; they are only worked out from the other fields.
            EXPECT_FALSE(advanced().end_channels[i]->isEnabled());
            // Each panel spans two rows, so it is checked once per pair, on even rows, as panel
            // i/2.
            if (i % 2 == 0) {
                EXPECT_EQ(advanced().AdvPanel[i / 2]->isVisibleTo(page), used) << "panel " << i / 2;
            }
        }
    }
}

TEST_F(AdvancedOutputsTest, FilledFromTheRecord) {
    TGlintraCtrl c = controller(3);
    // Record index 1 appears as output 2, because the field names are 1-based.
    c.AdvUniv[1] = 7;
    c.AdvChan[1] = 301;
    c.NumNodes[1] = 42;
    c.AdvNull[1] = 3;
    c.AdvZig[1] = 6;
    c.Grouping[1] = 2;
    c.Brightness[1] = 55;
    // Only the value 1 turns a switch on, so a stored 2 leaves output 3's switch off.
    c.AdvReverse = {0, 1, 2};  // only 1 means reversed
    prepare(c);
    EXPECT_EQ(start(2), QStringLiteral("7/301"));
    EXPECT_EQ(cell("editNodes", 2)->text(), QStringLiteral("42"));
    EXPECT_EQ(cell("editNull", 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(cell("editZig", 2)->text(), QStringLiteral("6"));
    EXPECT_EQ(cell("editGroup", 2)->text(), QStringLiteral("2"));
    EXPECT_EQ(cell("editBright", 2)->text(), QStringLiteral("55"));
    for (int output = 1; output <= 3; ++output) {
        EXPECT_EQ(in<OnOffSwitch>(&advanced(), ("switchRev" + std::to_string(output)).c_str())
                      ->isChecked(),
                  output == 2)
            << output;
    }
}

// Each case types into output 1's field and reads it back after leaving. The cases show the
// clamps: an RGB channel of 600 becomes 508, the last start whose three channels fit in 510. With
// RGBW, 510 becomes 509 (509 to 512). Pixels cap at 680 for RGB and 510 for RGBW (680 × 3/4).
// Zig-zag caps at MaxPixels − 1, so 679 or 1023.
TEST_F(AdvancedOutputsTest, EachColumnRepairsItselfWhenLeft) {
    struct Case {
        const char* column;
        bool fourColour;
        const char* typed;
        const char* shown;
    };
    const struct {
        const char* controller;
        TGlintraCtrl record;
        std::vector<Case> cases;
    } groups[] = {
        {"current, MaxPixels 680",
         controller(2),
         {{"editChan", false, "2", "1"},         {"editChan", false, "3", "4"},
          {"editChan", false, "600", "508"},     {"editChan", false, "0", "1"},
          {"editChan", false, "-3", "1"},        {"editChan", false, "x", "1"},
          {"editChan", true, "3", "1"},          {"editChan", true, "7", "9"},
          {"editChan", true, "11", "9"},         {"editChan", true, "510", "509"},
          {"editUniv", false, "64000", "63999"}, {"editUniv", false, "abc", "1"},
          {"editUniv", false, "0", "1"},         {"editBright", false, "0", "1"},
          {"editBright", false, "abc", "100"},   {"editBright", false, "250", "100"},
          {"editNodes", false, "-5", "0"},       {"editNodes", false, "9999", "680"},
          {"editNodes", true, "9999", "510"},    {"editNodes", false, "abc", "1"},
          {"editGroup", false, "0", "1"},        {"editGroup", false, "9999", "680"},
          {"editZig", false, "5000", "679"},     {"editZig", false, "-1", "0"},
          {"editNull", false, "x", "0"}}},
        {"current, MaxPixels 1024",
         controller(2, 1024),
         {{"editNull", false, "300", "255"}, {"editZig", false, "5000", "1023"}}},
        {"legacy, 16 outputs",
         legacy(16),
         {{"editNull", false, "11", "10"},
          {"editNull", false, "-1", "0"},
          {"editZig", false, "400", "339"},
          {"editNodes", false, "9999", "340"}}},
        {"legacy, 4 outputs", legacy(4), {{"editZig", false, "700", "679"}}},
    };
    // Each group opens its record afresh and shows the dialog, so the limits come from that
    // record.
    for (const auto& g : groups) {
        SCOPED_TRACE(g.controller);
        open(g.record);
        showAdvanced();
        for (const Case& c : g.cases) {
            SCOPED_TRACE(std::string(c.column) + (c.fourColour ? " RGBW " : " RGB ") + c.typed);
            (c.fourColour ? config().radioRGBW : config().radioRGB)->setChecked(true);
            typeAndLeave(cell(c.column, 1), QString::fromLatin1(c.typed));
            EXPECT_EQ(cell(c.column, 1)->text(), QString::fromLatin1(c.shown));
        }
    }
}

// With MaxPixels 1024, 100 null pixels leave room for 924 pixels. 924 × 3 = 2772 channels from
// 1/1: five universes of 510 hold 2550, and the last 222 end at 6/222.
TEST_F(AdvancedOutputsTest, NullPixelsMakeRoomOnTheSameOutput) {
    open(controller(2, 1024));
    showAdvanced();
    setRow(1, "1", "1", "1000");
    typeAndLeave(cell("editNull", 1), QStringLiteral("100"));
    EXPECT_EQ(cell("editNodes", 1)->text(), QStringLiteral("924"));
    EXPECT_EQ(end(1), QStringLiteral("6/222"));  // the ends follow the lowered count

    // A legacy controller leaves the pixel count alone.
    open(legacy(16));
    showAdvanced();
    // setText does not leave the field, so no repair clamps the 5000 before the null field is
    // left.
    cell("editNodes", 1)->setText(QStringLiteral("5000"));
    typeAndLeave(cell("editNull", 1), QStringLiteral("10"));
    EXPECT_EQ(cell("editNodes", 1)->text(), QStringLiteral("5000"));
}

// RGB universes hold 170 whole pixels, so 171 pixels end at 2/3. RGBW uses all 512 channels (128
// pixels end at 1/512). Groups round up: 5 pixels by 2 make 3 groups, 9 channels, ending at 1/9.
// Zero pixels end one channel before the start, so 4/4 gives 4/3.
TEST_F(AdvancedOutputsTest, EndsFollowFromStartPixelsAndGroup) {
    const struct {
        bool fourColour;
        const char *universe, *channel, *pixels, *group;
        const char* end;
    } cases[] = {
        {false, "1", "1", "170", "1", "1/510"}, {false, "1", "1", "171", "1", "2/3"},
        {true, "1", "1", "200", "2", "1/400"},  {true, "1", "1", "128", "1", "1/512"},
        {false, "4", "4", "0", "1", "4/3"},     {false, "63999", "1", "340", "1", "64000/510"},
        {false, "1", "1", "5", "2", "1/9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.universe) + "/" + c.channel + " " + c.pixels + " by " + c.group);
        open(controller(1));
        showAdvanced(c.fourColour);
        setRow(1, c.universe, c.channel, c.pixels, c.group);
        EXPECT_EQ(end(1), QString::fromLatin1(c.end));
    }
}

// With automatic channels, each output starts right after the previous one ends. Output 3's 10
// pixels from 2/508 put one pixel in universe 2 and nine (27 channels) in universe 3, ending at
// 3/27.
TEST_F(AdvancedOutputsTest, AutomaticSequentialChannelsChainTheOutputs) {
    open(controller(4));
    showAdvanced();
    setRow(1, "1", "1", "170");
    setRow(2, "9", "9", "169");
    setRow(3, "9", "9", "10");
    setRow(4, "9", "9", "5");
    click(advanced().checkAutoChan);
    EXPECT_EQ(start(2), QStringLiteral("2/1"));    // output 1 ends at 1/510
    EXPECT_EQ(start(3), QStringLiteral("2/508"));  // output 2 ends at 2/507
    EXPECT_EQ(start(4), QStringLiteral("3/28"));   // output 3 ends at 3/27
    for (int output = 2; output <= 4; ++output) {
        EXPECT_FALSE(cell("editUniv", output)->isEnabled()) << output;
        EXPECT_FALSE(cell("editChan", output)->isEnabled()) << output;
    }
    // Only output 1's start stays editable; the later starts are computed.
    EXPECT_TRUE(cell("editUniv", 1)->isEnabled());

    // A change on output 1 moves every later output.
    typeAndLeave(cell("editNodes", 1), QStringLiteral("169"));
    EXPECT_EQ(start(2), QStringLiteral("1/508"));
    EXPECT_EQ(start(3), QStringLiteral("2/505"));
    EXPECT_EQ(start(4), QStringLiteral("3/25"));

    // Unchecking re-enables the fields but keeps the computed starts.
    click(advanced().checkAutoChan);
    EXPECT_TRUE(cell("editUniv", 3)->isEnabled());
    EXPECT_EQ(start(3), QStringLiteral("2/505"));
}

// Four channels per pixel: 127 pixels use 508 channels, so the next output starts at 1/509. 128
// pixels fill all 512, so the next starts at 2/1. 100 pixels use 400, so the next starts at 1/401.
TEST_F(AdvancedOutputsTest, AutomaticSequentialChannelsWithFourColourPixels) {
    const struct {
        const char* pixels;
        const char* next;
    } cases[] = {{"127", "1/509"}, {"128", "2/1"}, {"100", "1/401"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        open(controller(2));
        showAdvanced(true);
        setRow(1, "1", "1", c.pixels);
        click(advanced().checkAutoChan);
        EXPECT_EQ(start(2), QString::fromLatin1(c.next));
    }
}

TEST_F(AdvancedOutputsTest, TabGoesDownTheColumnsOrAlongTheRows) {
    open(controller(3));
    showAdvanced();
    // Focuses a field, presses Tab, and returns the new focus widget's name, or an empty string
    // when nothing has focus.
    const auto tabFrom = [this](const char* name) {
        QLineEdit* from = in<QLineEdit>(&advanced(), name);
        from->setFocus(Qt::TabFocusReason);
        QTest::keyClick(from, Qt::Key_Tab);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // Tab Down goes down a column, and from the last row to the next column's first row (editUniv3
    // goes to editChan1). Tab Right goes along a row, and from editBright to the next row's
    // editUniv.
    const struct {
        const char* from;
        const char* down;
        const char* right;
    } cases[] = {
        {"editUniv1", "editUniv2", "editChan1"},      {"editUniv3", "editChan1", "editChan3"},
        {"editChan1", "editChan2", "editNodes1"},     {"editNodes1", "editNodes2", "editNull1"},
        {"editNull1", "editNull2", "editZig1"},       {"editZig1", "editZig2", "editGroup1"},
        {"editGroup1", "editGroup2", "editBright1"},  {"editBright1", "editBright2", "editUniv2"},
        {"editGroup3", "editBright1", "editBright3"},
    };
    for (const bool down : {true, false}) {
        SCOPED_TRACE(down ? "Tab Down" : "Tab Right");
        click(down ? advanced().radioTabVertical : advanced().radioTabRight);
        for (const auto& c : cases) {
            EXPECT_EQ(tabFrom(c.from), QString::fromLatin1(down ? c.down : c.right)) << c.from;
        }
    }
}

// Checks that OK keeps edits only in the dialog, that Cancel refills the dialog from the record,
// and that closing the window acts as Cancel.
TEST_F(AdvancedOutputsTest, CancelRestoresTheRecordAndTheAutomaticChannels) {
    TGlintraCtrl c = controller(4);
    c.NumNodes[1] = 170;
    open(c);  // per-output settings: "Advanced" is checked
    showTabOf(config().btnAdvanced);
    ASSERT_TRUE(config().btnAdvanced->isEnabled());

    // OK keeps the edits in the dialog; the record is untouched until the configuration
    // dialog's OK.
    whenOpen(&advanced(), [this] {
        EXPECT_EQ(advanced().TabControl1->currentIndex(), 0);
        typeAndLeave(cell("editNodes", 2), QStringLiteral("99"));
        click(advanced().checkAutoChan);
        click(advanced().btnOK);
    });
    click(config().btnAdvanced);
    EXPECT_EQ(cell("editNodes", 2)->text(), QStringLiteral("99"));
    EXPECT_TRUE(advanced().checkAutoChan->isChecked());
    // The record still holds the 170 it was opened with.
    EXPECT_EQ(record().NumNodes[1], 170u);

    // Cancel refills from the record and puts the check box back as it was on opening.
    whenOpen(&advanced(), [this] {
        typeAndLeave(cell("editNodes", 3), QStringLiteral("12"));
        click(advanced().checkAutoChan);
        advanced().TabControl1->setCurrentIndex(1);
        click(advanced().btnCancel);
    });
    click(config().btnAdvanced);
    EXPECT_EQ(cell("editNodes", 2)->text(), QStringLiteral("170"));
    EXPECT_EQ(cell("editNodes", 3)->text(), QStringLiteral("170"));
    EXPECT_TRUE(advanced().checkAutoChan->isChecked());

    // Closing the window counts as Cancel.
    whenOpen(&advanced(), [this] {
        typeAndLeave(cell("editNodes", 4), QStringLiteral("12"));
        advanced().close();
    });
    click(config().btnAdvanced);
    EXPECT_EQ(cell("editNodes", 4)->text(), QStringLiteral("170"));
}

// ReadAdvancedForm(2) stores rows 1 and 2 only, and sets SacnUniv and SacnChan to 0. Row 3's typed
// 77 is not stored.
TEST_F(AdvancedOutputsTest, ReadAdvancedFormStoresTheRowsInUse) {
    TGlintraCtrl c = controller(3);
    c.SacnUniv = 5;
    c.SacnChan = 7;
    open(c);
    showAdvanced();
    setRow(1, "3", "4", "100", "2");
    typeAndLeave(cell("editNull", 1), QStringLiteral("4"));
    typeAndLeave(cell("editZig", 1), QStringLiteral("10"));
    typeAndLeave(cell("editBright", 1), QStringLiteral("60"));
    // Turning the switch on stores reverse as 1 for output 1; output 2's switch stays off and
    // stores 0.
    click(in<OnOffSwitch>(&advanced(), "switchRev1"));
    setRow(2, "300", "301", "5");
    typeAndLeave(cell("editNodes", 3), QStringLiteral("77"));

    advanced().ReadAdvancedForm(2);
    const TGlintraCtrl& r = record();
    EXPECT_EQ(r.SacnUniv, 0);
    EXPECT_EQ(r.SacnChan, 0);
    EXPECT_EQ(r.AdvUniv[0], 3);
    EXPECT_EQ(r.AdvChan[0], 4);
    EXPECT_EQ(r.NumNodes[0], 100u);
    EXPECT_EQ(r.Grouping[0], 2);
    EXPECT_EQ(r.AdvNull[0], 4);
    EXPECT_EQ(r.AdvZig[0], 10);
    EXPECT_EQ(r.Brightness[0], 60);
    EXPECT_EQ(r.AdvReverse[0], 1);
    EXPECT_EQ(r.AdvUniv[1], 300);
    EXPECT_EQ(r.AdvChan[1], 301);
    EXPECT_EQ(r.AdvReverse[1], 0);
    EXPECT_EQ(r.NumNodes[2], 170u) << "rows beyond the count keep their record values";
}

// CalculateSimpleOutputs(3) lays three outputs end to end from the configuration dialog's start
// and pixel count, counting every pixel rather than groups. 200 RGB pixels use 600 channels: 170
// pixels fill universe 1 and 30 pixels (90 channels) end at 2/90, so the next output starts at
// 2/91. In RGBW, 100 pixels use 400 channels, so the next output starts at 1/401.
TEST_F(AdvancedOutputsTest, CalculateSimpleOutputsLaysOutputsEndToEnd) {
    const struct {
        bool fourColour;
        const char* pixels;
        std::vector<std::pair<uint16_t, uint16_t>> starts;
    } cases[] = {
        {false, "200", {{1, 1}, {2, 91}, {3, 181}, {4, 271}}},
        {true, "100", {{1, 1}, {1, 401}, {2, 289}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        TGlintraCtrl record = controller(4);
        record.SimpleConfig = 1;
        // Grouping and null pixels are filled with non-zero values so the test can see which
        // fields the calculation rewrites: nulls go to 0 and grouping stays 3.
        record.Grouping.fill(3);
        record.AdvNull.fill(2);
        open(record);
        if (c.fourColour) {
            showTabOf(config().radioRGBW);
            click(config().radioRGBW);
        }
        showTabOf(config().txtNodes);
        typeAndLeave(config().txtStartUniv, QStringLiteral("1"));
        typeAndLeave(config().txtStartChan, QStringLiteral("1"));
        typeAndLeave(config().txtNodes, QString::fromLatin1(c.pixels));
        advanced().CalculateSimpleOutputs(3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(this->record().AdvUniv[i], c.starts[i].first);
            EXPECT_EQ(this->record().AdvChan[i], c.starts[i].second);
            EXPECT_EQ(this->record().NumNodes[i], QString::fromLatin1(c.pixels).toUInt());
            EXPECT_EQ(this->record().AdvNull[i], 0);
            EXPECT_EQ(this->record().Grouping[i], 3);
        }
        // Only the first three outputs are computed; output 4 keeps its null value.
        EXPECT_EQ(this->record().AdvNull[3], 2) << "outputs beyond the count are left";
    }
}

// With no selected record, every fill, read and calculate call and each field exit must leave the
// record unchanged. Row 8 stays shown because the dialog is not refilled.
TEST_F(AdvancedOutputsTest, NothingHappensWhenTheRecordIsGone) {
    EditorWindows& windows = open(controller(8));
    const TGlintraCtrl before = record();
    windows.context.selectedRecord = [] { return nullptr; };
    showTabOf(config().comboChip);
    choose(config().comboChip, 1);
    click(config().radioRGBW);
    advanced().FillAdvancedForm();
    advanced().ReadAdvancedForm(8);
    advanced().CalculateSimpleOutputs(8);
    advancedRgb().FillAdvancedRGBForm();
    advancedRgb().ReadAdvancedRGBForm();
    config().CalculateExpandedOutputs();
    activate(&advanced());
    typeAndLeave(cell("editNull", 1), QStringLiteral("3"));
    typeAndLeave(cell("editZig", 1), QStringLiteral("3"));
    EXPECT_EQ(record(), before);
    EXPECT_TRUE(advanced().AdvLBL[7]->isVisibleTo(advanced().TabItem1));
}

}  // namespace
}  // namespace glintra::test
