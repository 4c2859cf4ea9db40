// Pixel IC, speed, LED type, output mode and colour-order options of the LEDs tab.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "EditorGuiTest.h"
#include "editor/DecimalSlider.h"

namespace glintra::test {
namespace {

class ChipOptionsTest : public EditorTest {
  protected:
    // Chips 0 to 4: WS2811, SK6812, APA102, UCS8904 (expandable), TM1814 (condensable).
    TGlintraCtrl controller(int outputs = 16) {
        return currentController(outputs, {kWs2811, kSk6812, kApa102, kExpander, kCondenser});
    }

    // ASSERT_EQ here returns from this helper only, and the calling test carries on after a
    // failure.
    void chooseChip(int chip) {
        auto* chips = inConfig<QComboBox>("comboChip");
        showTabOf(chips);
        choose(chips, chip);
        ASSERT_EQ(chips->currentIndex(), chip);
    }

    // The number a pixel field accepts at most: what leaving it with a huge number leaves.
    QString mostPixels() {
        auto* pixels = inConfig<QLineEdit>("txtNodes");
        showTabOf(pixels);
        typeAndLeave(pixels, QStringLiteral("99999"));
        return pixels->text();
    }

    // Rows of an advanced dialog that show an output.
    template <std::size_t N>
    static int rowsShown(const std::array<QLabel*, N>& labels) {
        return static_cast<int>(std::count_if(labels.begin(), labels.end(), [](QLabel* l) {
            return l->isVisibleTo(l->parentWidget());
        }));
    }
};

// The chips are chosen in this order on one open record, and each step starts from the state the
// previous one left. For example, chip 2 accepts only RGB, so it turns the RGBW left checked by
// chip 3 back to RGB.
TEST_F(ChipOptionsTest, EachChipSetsSpeedLedTypeAndOutputModeOptions) {
    open(controller());
    struct Expect {
        int chip;
        bool speedShown, speedEnabled;
        const char* speedChecked;  // nullptr: the user's choice stands
        bool clockEnabled;
        const char* ledTypeChecked;
        bool ledTypeEnabled;
        const char* alternativeCaption;
        bool modeEnabled;
    };
    // Slow is the user's choice before the first change, RGB the record's LED type.
    const Expect sequence[] = {
        {1, true, false, "radioSlow", false, "radioRGBW", false, "Condensed", false},
        {3, true, false, "radioFast", false, "radioRGBW", true, "Expanded", true},
        {2, false, false, nullptr, true, "radioRGB", false, "Expanded", false},
        {4, false, false, nullptr, false, "radioRGB", false, "Condensed", true},
        {0, true, true, nullptr, false, "radioRGB", true, "Condensed", false},
    };
    for (const Expect& e : sequence) {
        SCOPED_TRACE(e.chip);
        chooseChip(e.chip);
        EXPECT_EQ(config().lblSpeed->isVisibleTo(config().gboxLEDs), e.speedShown);
        EXPECT_EQ(config().radioSlow->isVisibleTo(config().gboxLEDs), e.speedShown);
        EXPECT_EQ(config().radioFast->isVisibleTo(config().gboxLEDs), e.speedShown);
        if (e.speedShown) {
            EXPECT_EQ(config().radioSlow->isEnabled(), e.speedEnabled);
            EXPECT_EQ(config().radioFast->isEnabled(), e.speedEnabled);
        }
        if (e.speedChecked) {
            EXPECT_TRUE(inConfig<QRadioButton>(e.speedChecked)->isChecked());
        }
        EXPECT_EQ(config().trackClockSpeed->isEnabled(), e.clockEnabled);
        // The clock slider is always visible; it is enabled only for chip 2.
        EXPECT_TRUE(config().trackClockSpeed->isVisibleTo(config().gboxLEDs));
        EXPECT_TRUE(inConfig<QRadioButton>(e.ledTypeChecked)->isChecked());
        EXPECT_EQ(config().radioRGB->isEnabled(), e.ledTypeEnabled);
        EXPECT_EQ(config().radioRGBW->isEnabled(), e.ledTypeEnabled);
        EXPECT_EQ(config().radioCondensed->text(), QString::fromLatin1(e.alternativeCaption));
        EXPECT_EQ(config().radioStandard->isEnabled(), e.modeEnabled);
        EXPECT_EQ(config().radioCondensed->isEnabled(), e.modeEnabled);
        if (!e.modeEnabled) {
            EXPECT_TRUE(config().radioStandard->isChecked());
        }
    }
}

// The slider has 12 steps, 0 to 11, and the caption names the rate of the chosen step; captions
// are compared through dec. Moving to chip 1 turns the caption back to plain "Clock Speed:" and
// disables the slider.
TEST_F(ChipOptionsTest, AdjustableClockCaptionNamesTheStep) {
    open(controller());
    chooseChip(2);
    auto* clock = inConfig<DecimalSlider>("trackClockSpeed");
    EXPECT_EQ(clock->minimum(), 0);
    EXPECT_EQ(clock->maximum(), 11);
    const struct {
        int step;
        const char* caption;
    } cases[] = {{10, "Clock Speed:    2.5MHz"},
                 {3, "Clock Speed:    1.0MHz"},
                 {0, "Clock Speed:    0.4MHz"},
                 {11, "Clock Speed:    2.9MHz"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        slideTo(clock, c.step);
        EXPECT_EQ(config().lblClockSpeed->text(), dec(c.caption));
    }
    chooseChip(1);
    EXPECT_EQ(config().lblClockSpeed->text(), QStringLiteral("Clock Speed:"));
    EXPECT_FALSE(clock->isEnabled());
}

// List 3 is moved to index 4 first, so the reset to index 0 is visible. Four colours give 24
// orders (4!), and three give 6 (3!).
TEST_F(ChipOptionsTest, LedTypeChoosesTheColourOrderLists) {
    open(controller());
    advancedRgb().AdvRGB[2]->setCurrentIndex(4);
    chooseChip(1);  // RGBW only
    const struct {
        const char* name;
        QComboBox* list;
    } lists[] = {{"comboRGB", config().comboRGB},
                 {"ComboBox1", advancedRgb().AdvRGB[0]},
                 {"ComboBox3", advancedRgb().AdvRGB[2]},
                 {"ComboBox32", advancedRgb().AdvRGB[31]}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.list->count(), 24);
        EXPECT_EQ(l.list->currentIndex(), 0);
        EXPECT_EQ(l.list->currentText(), QStringLiteral("R-G-B-W"));
        EXPECT_EQ(l.list->itemText(18), QStringLiteral("W-R-G-B"));
    }
    chooseChip(2);  // RGB only
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.list->count(), 6);
        EXPECT_EQ(l.list->currentText(), QStringLiteral("R-G-B"));
        EXPECT_EQ(l.list->itemText(3), QStringLiteral("B-R-G"));
    }
    chooseChip(0);  // either: the user's choice
    click(config().radioRGBW);
    EXPECT_EQ(config().comboRGB->count(), 24);
}

// With three channels per pixel, 4 is a pixel start (1, 4, 7). With four per pixel the starts are
// 1, 5, 9, so leaving the field turns 4 into 5.
TEST_F(ChipOptionsTest, ChangingChipRevalidatesTheStartChannel) {
    open(controller());
    config().txtStartChan->setText(QStringLiteral("4"));
    chooseChip(1);  // four channels per pixel
    EXPECT_EQ(config().txtStartChan->text(), QStringLiteral("5"));
}

// Normal mode uses half the outputs, rounded up, so 5 strings give 3. The alternative mode uses
// all of them.
TEST_F(ChipOptionsTest, ExpandableControllersUseHalfTheirOutputsInNormalMode) {
    const struct {
        int strings;
        int normal, alternative;
    } cases[] = {{16, 8, 16}, {5, 3, 5}, {32, 16, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strings);
        TGlintraCtrl record = controller(c.strings);
        record.DriverChip = 3;  // expandable
        open(record);
        EXPECT_EQ(this->record().NumUsableOutputs, c.normal);
        EXPECT_EQ(rowsShown(advanced().AdvLBL), c.normal);
        EXPECT_EQ(rowsShown(advancedRgb().AdvRGB_LBL), c.normal);

        // An unsaved edit in the advanced dialog is discarded when the mode changes.
        advanced().nodes[0]->setText(QStringLiteral("99"));
        // Changing the mode refills both advanced dialogs from the record, so the unsaved 99 gives
        // way to the record's 170.
        click(config().radioCondensed);
        EXPECT_EQ(this->record().NumUsableOutputs, c.alternative);
        EXPECT_EQ(rowsShown(advanced().AdvLBL), c.alternative);
        EXPECT_EQ(rowsShown(advancedRgb().AdvRGB_LBL), c.alternative);
        EXPECT_EQ(advanced().nodes[0]->text(), QStringLiteral("170"));

        chooseChip(0);  // no alternative mode: back to normal, and the dialogs follow
        EXPECT_TRUE(config().radioStandard->isChecked());
        EXPECT_EQ(this->record().NumUsableOutputs, c.normal);
        EXPECT_EQ(rowsShown(advanced().AdvLBL), c.normal);
    }
}

// Chip 4 has an alternative mode but uses only 16 outputs in normal mode, so the second tabs are
// shut. After the condensed click and chip 3, all 32 outputs are back in use and the second tabs
// open again.
TEST_F(ChipOptionsTest, SecondTabsOfTheAdvancedDialogsFollowTheOutputMode) {
    TGlintraCtrl expandable = controller(32);
    expandable.DriverChip = 3;
    open(expandable);
    chooseChip(4);  // another chip with an alternative mode, normal mode: 16 outputs
    EXPECT_FALSE(advanced().TabControl1->isTabEnabled(1));
    EXPECT_FALSE(advancedRgb().TabControl1->isTabVisible(1));
    click(config().radioCondensed);  // 32 outputs: the dialogs are refilled with both tabs
    chooseChip(3);
    EXPECT_TRUE(advanced().TabControl1->isTabEnabled(1));
    EXPECT_TRUE(advancedRgb().TabControl1->isTabVisible(1));

    // A controller without expandable chips uses all 32 outputs in the normal mode: their
    // second tabs stay reachable after a chip change.
    open(currentController(32, {kWs2811, kApa102}));
    chooseChip(1);
    EXPECT_TRUE(advanced().TabControl1->isTabEnabled(1));
    EXPECT_TRUE(advancedRgb().TabControl1->isTabVisible(1));
}

// RGBW takes three quarters of MaxPixels, and expanded mode halves the result, rounding down. For
// example, 1023 in RGBW gives 767 (from 767.25), and expanded gives 383.
TEST_F(ChipOptionsTest, MostPixelsPerOutputByLedTypeAndMode) {
    const struct {
        uint16_t maxPixels;
        bool rgbw, expanded;
        const char* most;
    } cases[] = {
        {680, false, false, "680"}, {680, true, false, "510"},  {680, false, true, "340"},
        {680, true, true, "255"},   {1023, true, false, "767"}, {1023, true, true, "383"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxPixels) + (c.rgbw ? " RGBW" : " RGB") +
                     (c.expanded ? " expanded" : ""));
        TGlintraCtrl record = controller();
        record.MaxPixels = c.maxPixels;
        record.DriverChip = 3;  // either LED type, expandable
        open(record);
        showTabOf(config().radioRGBW);
        if (c.rgbw) click(config().radioRGBW);
        if (c.expanded) click(config().radioCondensed);
        EXPECT_EQ(mostPixels(), QString::fromLatin1(c.most));
        // MaxPixelsPerOutput must agree with the limit the pixel field applies.
        EXPECT_EQ(config().MaxPixelsPerOutput(), QString::fromLatin1(c.most).toInt());
    }
}

// The driver names fill a list whose positions are the chip indices the legacy tests choose.
class LegacyChipTest : public ChipOptionsTest {
  protected:
    TGlintraCtrl legacy(const char16_t* firmware, int outputs = 16) {
        TGlintraCtrl c = currentController(outputs, {});
        c.QuorvaneProtVer = 4;
        c.Firmware = firmware;
        c.NumBanks = outputs == 16 ? 2 : 1;  // the legacy flow shows bank 2 on 16 outputs
        for (const char16_t* name : {u"TLS3001", u"LPD6803", u"WS2801", u"LPD8806", u"WS2811/12",
                                     u"WS2811 Slow", u"TM1803", u"TM1804", u"TM1809", u"MBI6020",
                                     u"APA102", u"MY9221", u"SK6812", u"UCS1903"}) {
            c.DriverNames.emplace_back(name);
        }
        return c;
    }
};

// Both LED type radios are enabled and one is checked before the chip change, so the result shows
// what the chip and firmware do. Chip 12 keeps the user's choice on V1.4.11 but forces RGBW on
// V1.4.10. Chip 2 forces RGB and locks the choice on any firmware.
TEST_F(LegacyChipTest, LedTypeBySixteenthChipAndFirmware) {
    const struct {
        const char16_t* firmware;
        int chip;
        bool rgbwBefore;
        bool rgbwAfter, enabled;
    } cases[] = {
        {u"V1.4.11", 12, true, true, true},   {u"V1.4.11", 12, false, false, true},
        {u"V1.4.10", 12, false, true, false}, {u"V1.4.11", 2, true, false, false},
        {u"V1.3.0", 2, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.firmware).toStdString() + " chip " +
                     std::to_string(c.chip));
        open(legacy(c.firmware));
        config().radioRGB->setEnabled(true);
        config().radioRGBW->setEnabled(true);
        (c.rgbwBefore ? config().radioRGBW : config().radioRGB)->setChecked(true);
        chooseChip(c.chip);
        EXPECT_EQ(config().radioRGBW->isChecked(), c.rgbwAfter);
        EXPECT_EQ(config().radioRGB->isEnabled(), c.enabled);
        EXPECT_EQ(config().radioRGBW->isEnabled(), c.enabled);
        // A legacy controller gets the six 3-colour orders whatever its LED type.
        EXPECT_EQ(config().comboRGB->count(), 6);
    }
}

TEST_F(LegacyChipTest, SpeedChoiceAndOutputModeByChip) {
    // The speed choice comes with firmware V1.3.0: on V1.2.9 the same chip shows none.
    const struct {
        int chip;
        const char16_t* firmware;
        bool speedShown, modeEnabled;
    } cases[] = {
        {4, u"V1.4.11", true, true},   {7, u"V1.4.11", true, true},   {4, u"V1.2.9", false, true},
        {5, u"V1.4.11", false, false}, {12, u"V1.4.11", false, true}, {13, u"V1.4.11", false, true},
        {9, u"V1.4.11", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.chip) + " " + QString::fromStdU16String(c.firmware).toStdString());
        open(legacy(c.firmware));
        // The caption is set to "Expanded" first, so the test sees the chip change put "Condensed"
        // back.
        config().radioCondensed->setText(QStringLiteral("Expanded"));
        chooseChip(c.chip);
        EXPECT_EQ(config().lblSpeed->isVisibleTo(config().gboxLEDs), c.speedShown);
        EXPECT_EQ(config().radioFast->isVisibleTo(config().gboxLEDs), c.speedShown);
        EXPECT_EQ(config().radioCondensed->text(), QStringLiteral("Condensed"));
        EXPECT_EQ(config().radioStandard->isEnabled(), c.modeEnabled);
        EXPECT_EQ(config().radioCondensed->isEnabled(), c.modeEnabled);
    }
}

// Legacy limits are whole universes: 16 outputs get two universes each, 340 RGB pixels (2 × 170)
// or 256 RGBW pixels (2 × 128). 4 outputs get four universes each, 680 or 512.
TEST_F(LegacyChipTest, MostPixelsAreWholeUniverses) {
    const struct {
        int outputs;
        bool rgbw;
        const char* most;
    } cases[] = {{16, false, "340"}, {16, true, "256"}, {4, false, "680"}, {4, true, "512"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.outputs) + (c.rgbw ? " RGBW" : " RGB"));
        TGlintraCtrl record = legacy(u"V1.4.11", c.outputs);
        record.DriverChip = 12;
        open(record);
        if (c.rgbw) {
            showTabOf(config().radioRGBW);
            click(config().radioRGBW);
        }
        EXPECT_EQ(mostPixels(), QString::fromLatin1(c.most));
    }
}

// The box starts unchecked for this record, so the first click checks it. Then only the per-output
// button is enabled; after the second click only the single list is.
TEST_F(ChipOptionsTest, AdvancedColourOrderSwitchesBetweenOneAndPerOutput) {
    open(controller());
    auto* perOutput = inConfig<QCheckBox>("checkAdvRGB");
    showTabOf(perOutput);
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        click(perOutput);
        EXPECT_EQ(inConfig<QPushButton>("btnAdvancedRGB")->isEnabled(), checked);
        EXPECT_EQ(inConfig<QComboBox>("comboRGB")->isEnabled(), !checked);
    }
}

}  // namespace
}  // namespace glintra::test
