// The configuration dialog's field rules, driven as a user drives them.
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "EditorGuiTest.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"

namespace glintra::test {
namespace {

class ConfigFieldsTest : public EditorTest {
  protected:
    // An RGB controller whose chip drives RGB or RGBW pixels; MaxPixels 680.
    TGlintraCtrl controller() {
        TGlintraCtrl c = currentController(16, {kWs2811, kSk6812});
        // Gamma is held in tenths, in the order red, green, blue, white. GammaTest expects 1.8,
        // 2.2 and 2.5 for the first three, and because they differ the lock switch opens off.
        c.Gamma = {18, 22, 25, 22};
        return c;
    }
};

// Each field is clamped to its range when the focus leaves it. Text that is not a number, or is
// empty, becomes the field's minimum: 1 for universes, outputs and pixel counts, 0 for address
// bytes and 10 for the fan. In-range text is left as typed, so "007" stays "007". The pixel-count
// maximum of 680 comes from the controller's MaxPixels.
TEST_F(ConfigFieldsTest, LeavingAWholeNumberFieldRepairsIt) {
    open(controller());
    const struct {
        const char* edit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"txtStartUniv", "abc", "1"},
        {"txtStartUniv", "0", "1"},
        {"txtStartUniv", "64000", "63999"},
        {"txtStartUniv", "63999", "63999"},
        {"txtStartUniv", "007", "007"},
        {"txtStartUniv", "", "1"},
        {"IP3", "300", "255"},
        {"IP3", "-4", "0"},
        {"IP3", "x", "0"},
        {"SM1", "256", "255"},
        {"SM4", "128", "128"},
        {"txtNodes", "9999", "680"},
        {"txtNodes", "0", "1"},
        {"txtNodes", "abc", "1"},
        {"txtOut2", "0", "1"},
        {"txtOut4", "70000", "63999"},
        {"txtOut1", "x", "1"},
        {"txtFan", "abc", "10"},
        {"txtFan", "100", "60"},
        {"txtFan", "45", "45"},
    };
    // The trace names the field and the input, so a failing row can be told apart from the others
    // in the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " holding " + c.typed);
        auto* edit = inConfig<QLineEdit>(c.edit);
        // The tab is shown first because leave() asserts that the edit holds the focus, and a
        // widget on a hidden tab cannot take it.
        showTabOf(edit);
        typeAndLeave(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    }
}

// Return repairs the field just as leaving it does, but the dialog must stay open rather than
// being accepted.
TEST_F(ConfigFieldsTest, ReturnRepairsAFieldWithoutClosingTheDialog) {
    open(controller());
    auto* universe = inConfig<QLineEdit>("txtStartUniv");
    showTabOf(universe);
    typeInto(universe, QStringLiteral("0"));
    QTest::keyClick(universe, Qt::Key_Return);
    EXPECT_EQ(universe->text(), QStringLiteral("1"));
    EXPECT_TRUE(config().isVisible());
}

// Invalid text is repaired before stepping, so "abc" with up becomes 1 and then 2. At either end
// of the range a step leaves the value unchanged. A fan value above 60 steps down by one from
// where it stands, 100 to 99, rather than being clamped to 60 first.
TEST_F(ConfigFieldsTest, StepButtonsMoveInsideTheRangeOnly) {
    auto c = controller();
    open(c);
    const struct {
        const char* edit;
        const char* before;
        const char* button;
        const char* after;
    } cases[] = {
        {"txtStartUniv", "5", "btnUnivUp", "6"},
        {"txtStartUniv", "1", "btnUnivDown", "1"},
        {"txtStartUniv", "63999", "btnUnivUp", "63999"},
        {"txtStartUniv", "abc", "btnUnivUp", "2"},
        {"txtOut1", "1", "btnOut1Up", "2"},
        {"txtOut3", "7", "btnOut3Down", "6"},
        {"txtOut4", "63999", "btnOut4Up", "63999"},
        {"txtNodes", "679", "btnNodesUp", "680"},
        {"txtNodes", "680", "btnNodesUp", "680"},
        {"txtNodes", "1", "btnNodesDown", "1"},
        {"txtFan", "60", "btnFanUp", "60"},
        {"txtFan", "100", "btnFanDown", "99"},  // set by a flow, outside the range
        {"txtFan", "abc", "btnFanDown", "10"},
    };
    for (const auto& s : cases) {
        SCOPED_TRACE(std::string(s.button) + " on " + s.before);
        auto* edit = inConfig<QLineEdit>(s.edit);
        showTabOf(edit);
        // setText puts the start value in without typing into the edit, so only the button's own
        // handling acts on it.
        edit->setText(QString::fromLatin1(s.before));
        click(inConfig<QPushButton>(s.button));
        EXPECT_EQ(edit->text(), QString::fromLatin1(s.after));
    }
}

// The label shows the repaired Celsius value converted to Fahrenheit and rounded. For example, 11
// °C is 51.8 °F and shows as 52, while 99 is first clamped to 60 and shows as 140.
TEST_F(ConfigFieldsTest, FahrenheitLabelFollowsTheFanTemperature) {
    open(controller());
    auto* fan = inConfig<QLineEdit>("txtFan");
    auto* fahrenheit = inConfig<QLabel>("lblTempF");
    showTabOf(fan);
    const struct {
        const char* typed;
        const char* label;
    } leaving[] = {{"abc", "50 \u00B0F"},
                   {"45", "113 \u00B0F"},
                   {"35", "95 \u00B0F"},
                   {"99", "140 \u00B0F"},
                   {"11", "52 \u00B0F"}};
    for (const auto& c : leaving) {
        SCOPED_TRACE(c.typed);
        typeAndLeave(fan, QString::fromLatin1(c.typed));
        EXPECT_EQ(fahrenheit->text(), QString::fromUtf8(c.label));
    }
    // The step buttons update the label too. 59 up gives 60, or 140 °F; back down to 59 gives
    // 138.2, shown as 138.
    fan->setText(QStringLiteral("59"));
    click(inConfig<QPushButton>("btnFanUp"));
    EXPECT_EQ(fahrenheit->text(), QStringLiteral("140 \u00B0F"));
    click(inConfig<QPushButton>("btnFanDown"));
    EXPECT_EQ(fahrenheit->text(), QStringLiteral("138 \u00B0F"));
}

// A valid start is 1 plus a whole number of pixels: steps of 3 channels for RGB and 4 for RGBW.
// The last valid start is the one whose pixel still fits in 512 channels, 508 or 509. A typed
// value snaps to the nearest start. In ties, 3 goes to 1, 7 goes to 9 and 11 goes to 9, each time
// the start with the even pixel index.
TEST_F(ConfigFieldsTest, StartChannelIsTheFirstChannelOfAPixel) {
    open(controller());
    auto* channel = inConfig<QLineEdit>("txtStartChan");
    const struct {
        bool fourColour;
        const char* typed;
        const char* shown;
    } cases[] = {
        {false, "2", "1"},     {false, "3", "4"},    {false, "508", "508"}, {false, "509", "508"},
        {false, "600", "508"}, {false, "0", "1"},    {false, "-4", "1"},    {false, "x", "1"},
        {true, "3", "1"},      {true, "4", "5"},     {true, "6", "5"},      {true, "7", "9"},
        {true, "11", "9"},     {true, "509", "509"}, {true, "510", "509"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fourColour ? "RGBW " : "RGB ") + c.typed);
        // The colour radios and the channel edit are each brought onto the visible tab before they
        // are used.
        showTabOf(inConfig<QRadioButton>("radioRGBW"));
        click(inConfig<QRadioButton>(c.fourColour ? "radioRGBW" : "radioRGB"));
        showTabOf(channel);
        typeAndLeave(channel, QString::fromLatin1(c.typed));
        EXPECT_EQ(channel->text(), QString::fromLatin1(c.shown));
    }
}

// A step first snaps to the nearest valid start, then moves one pixel. So RGB 2 becomes 1 and
// steps up to 4, and RGBW 6 becomes 5 and steps down to 1. The steps are capped at 508 for RGB and
// 509 for RGBW, and at 1 at the bottom.
TEST_F(ConfigFieldsTest, StartChannelButtonsStepByOnePixel) {
    open(controller());
    auto* channel = inConfig<QLineEdit>("txtStartChan");
    const struct {
        bool fourColour;
        const char* before;
        const char* button;
        const char* after;
    } cases[] = {
        {false, "505", "btnChanUp", "508"},
        {false, "508", "btnChanUp", "508"},
        {false, "4", "btnChanDown", "1"},
        {true, "505", "btnChanUp", "509"},
        {true, "5", "btnChanDown", "1"},
        {true, "1", "btnChanDown", "1"},
        // From a start that is not on a pixel the step goes from the nearest valid start.
        {false, "2", "btnChanUp", "4"},
        {true, "6", "btnChanDown", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on " + c.before);
        showTabOf(inConfig<QRadioButton>("radioRGBW"));
        click(inConfig<QRadioButton>(c.fourColour ? "radioRGBW" : "radioRGB"));
        showTabOf(channel);
        channel->setText(QString::fromLatin1(c.before));
        click(inConfig<QPushButton>(c.button));
        EXPECT_EQ(channel->text(), QString::fromLatin1(c.after));
    }
}

// Checks both views of one colour: the edit's locale-formatted text and the slider in tenths, so
// "2.2" means a slider value of 22.
class GammaTest : public ConfigFieldsTest {
  protected:
    void expectGamma(const char* colour, const char* text) {
        SCOPED_TRACE(colour);
        EXPECT_EQ(inConfig<QLineEdit>((std::string("txtGamma") + colour).c_str())->text(),
                  dec(text));
        EXPECT_EQ(inConfig<DecimalSlider>((std::string("trackGamma") + colour).c_str())->value(),
                  qRound(QString::fromLatin1(text).toDouble() * 10));
    }
};

// Gamma accepts one decimal between 1.0 and 3.0. Typing into red must leave green and blue at
// their opening values. Seven steps up from the slider's minimum reach 1.7, so the slider starts
// at 10 and moves one tenth per step.
TEST_F(GammaTest, EachColourRepairsItsEditAndMovesItsSlider) {
    open(controller());
    auto* red = inConfig<QLineEdit>("txtGammaRed");
    showTabOf(red);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"2.34", "2.3"}, {"5", "3.0"}, {"0.5", "1.0"},
                 {"abc", "1.0"},  {"2", "2.0"}, {"2.25", "2.2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeAndLeave(red, dec(c.typed));
        expectGamma("Red", c.shown);
    }
    expectGamma("Green", "2.2");
    expectGamma("Blue", "2.5");

    slideTo(inConfig<DecimalSlider>("trackGammaBlue"), 7);
    expectGamma("Blue", "1.7");
    expectGamma("Green", "2.2");
}

// With the lock on, a change made through any colour's edit or slider is copied to all four
// colours.
TEST_F(GammaTest, TheLockMovesAllFourTogether) {
    open(controller());
    auto* lock = inConfig<OnOffSwitch>("switchLockSliders");
    showTabOf(lock);
    ASSERT_FALSE(lock->isChecked()) << "red, green and blue differ";

    click(lock);
    ASSERT_TRUE(lock->isChecked());
    expectGamma("Red", "1.8");  // switching the lock on changes nothing by itself
    expectGamma("Blue", "2.5");

    typeAndLeave(inConfig<QLineEdit>("txtGammaGreen"), dec("2.64"));
    for (const char* colour : {"Red", "Green", "Blue", "White"}) expectGamma(colour, "2.6");

    slideTo(inConfig<DecimalSlider>("trackGammaWhite"), 4);
    for (const char* colour : {"Red", "Green", "Blue", "White"}) expectGamma(colour, "1.4");

    // After unlocking, colours move alone again. Twenty steps from 1.0 reach the 3.0 maximum while
    // green keeps 1.4.
    click(lock);
    slideTo(inConfig<DecimalSlider>("trackGammaRed"), 20);
    expectGamma("Red", "3.0");
    expectGamma("Green", "1.4");
}

// The DMX group is enabled only when the chosen protocol is one the controller can carry on its
// DMX outputs, and BNM disables it even when both flags are set.
TEST_F(ConfigFieldsTest, DmxOutputsFollowTheProtocolAndTheControllersAbilities) {
    auto c = controller();
    c.Brand = 1;  // offers the BNM protocol
    const struct {
        bool sacn, artNet;
        const char* protocol;
        bool enabled;
    } cases[] = {
        {true, false, "radioSACN", true},   {false, true, "radioSACN", false},
        {false, true, "radioArtNet", true}, {true, false, "radioArtNet", false},
        {true, true, "radioBNM", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.protocol) + (k.sacn ? " sACN-capable" : "") +
                     (k.artNet ? " Art-Net-capable" : ""));
        c.DmxSacnCapable = k.sacn;
        c.DmxArtNetCapable = k.artNet;
        for (const char* from : {"radioSACN", "radioArtNet", "radioBNM"}) {
            // Each case starts from one of the other protocols, so every click on the target radio
            // really changes the selection.
            if (std::string(from) == k.protocol) continue;
            SCOPED_TRACE(std::string("from ") + from);
            // Each iteration calls open() again, which builds fresh windows from the record with
            // this case's capability flags.
            open(c);
            showTabOf(inConfig<QRadioButton>(from));
            click(inConfig<QRadioButton>(from));
            click(inConfig<QRadioButton>(k.protocol));
            EXPECT_EQ(inConfig<QGroupBox>("gboxDMX")->isEnabled(), k.enabled);
        }
    }
}

// The box opens unchecked, so the first click checks it. While checked, only the per-output button
// is enabled and every simple control is disabled; unchecking reverses both.
TEST_F(ConfigFieldsTest, AdvancedSwitchesBetweenSimpleAndPerOutputSettings) {
    open(controller());
    auto* advanced = inConfig<QCheckBox>("checkAdv");
    showTabOf(advanced);
    const char* const simpleControls[] = {"txtStartUniv", "txtStartChan", "txtNodes",
                                          "btnUnivUp",    "btnUnivDown",  "btnChanUp",
                                          "btnChanDown",  "btnNodesUp",   "btnNodesDown"};
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "checked" : "unchecked");
        click(advanced);
        ASSERT_EQ(advanced->isChecked(), checked);
        EXPECT_EQ(inConfig<QPushButton>("btnAdvanced")->isEnabled(), checked);
        for (const char* name : simpleControls) {
            EXPECT_EQ(inConfig<QWidget>(name)->isEnabled(), !checked) << name;
        }
    }
}

// Typing beyond 32 characters is dropped, and a freed place takes only one more character. Home
// followed by Delete removes the first character.
TEST_F(ConfigFieldsTest, NicknameTypingStopsAt32Characters) {
    open(controller());
    auto* nickname = inConfig<QLineEdit>("txtNickname");
    showTabOf(nickname);
    typeInto(nickname, QString(40, QLatin1Char('n')));
    EXPECT_EQ(nickname->text(), QString(32, QLatin1Char('n')));
    QTest::keyClick(nickname, Qt::Key_Backspace);
    EXPECT_EQ(nickname->text().size(), 31);
    QTest::keyClicks(nickname, QStringLiteral("xy"));
    EXPECT_EQ(nickname->text(), QString(31, QLatin1Char('n')) + QLatin1Char('x'));
    QTest::keyClick(nickname, Qt::Key_Home);
    QTest::keyClick(nickname, Qt::Key_Delete);
    EXPECT_EQ(nickname->text(), QString(30, QLatin1Char('n')) + QLatin1Char('x'));
}

// The windows are built here rather than through open(), so the auto-channel box and the
// single-output test can be set before the dialog is shown. In every version shown, showing the
// dialog clears auto-channel. Below version 8 it also selects the all-outputs test and disables
// all four test controls.
TEST_F(ConfigFieldsTest, ShowingTheDialogSetsTheOutputTestsByProtocolVersion) {
    for (const uint8_t version : {5, 6, 7, 8}) {
        SCOPED_TRACE(version);
        auto c = controller();
        c.QuorvaneProtVer = version;
        EditorWindows windows(c);
        windows.fillLikeAFlow();
        windows.advanced->checkAutoChan->setChecked(true);
        windows.config->radioTestSingleOutput->setChecked(true);
        activate(windows.config.get());

        const bool enabled = version >= 8;
        EXPECT_FALSE(windows.advanced->checkAutoChan->isChecked());
        EXPECT_EQ(windows.config->radioTestAllOutputs->isChecked(), !enabled);
        for (const char* name : {"radioTestAllOutputs", "radioTestSingleOutput", "btnIdentifyStart",
                                 "btnIdentifyStop"}) {
            EXPECT_EQ(control<QWidget>(windows.config.get(), name)->isEnabled(), enabled) << name;
        }
    }
}

// prepare() leaves the dialog hidden because exec() shows it modally and returns only once the
// queued user action closes it.
TEST_F(ConfigFieldsTest, ButtonsCloseTheDialogWithTheirResults) {
    prepare(controller());
    const struct {
        const char* button;
        int result;
    } cases[] = {{"btnOK", mrOk}, {"btnCancel", mrCancel}, {"btnFirmware", mrFirmware}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The MAC is set again on each pass because OK and Cancel reset the label to "MAC: ".
        config().lblMAC->setText(QStringLiteral("MAC: 0a-1b-2c-3d-4e-5f"));
        // A field left invalid is repaired as the focus moves to the button.
        whenOpen(&config(), [this, &c] {
            showTabOf(config().txtStartUniv);
            typeInto(config().txtStartUniv, QStringLiteral("0"));
            click(inConfig<QPushButton>(c.button));
        });
        EXPECT_EQ(config().exec(), c.result);
        EXPECT_EQ(config().txtStartUniv->text(), QStringLiteral("1"));
        const bool macCleared = c.result != mrFirmware;
        EXPECT_EQ(config().lblMAC->text() == QStringLiteral("MAC: "), macCleared);
    }
    // Escape closes the dialog with the same result as Cancel.
    whenOpen(&config(), [this] { QTest::keyClick(&config(), Qt::Key_Escape); });
    EXPECT_EQ(config().exec(), mrCancel);
}

}  // namespace
}  // namespace glintra::test
