// The Test tab and the identify buttons of the configuration dialog, opened by the flow: each
// change the user makes reaches the controller at once; the controller's test announcements
// re-display the panel without sending anything.
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include "FlowGuiTest.h"
#include "editor/ColourPanel.h"
#include "editor/DecimalSlider.h"
#include "protocol/CommandMessages.h"

namespace glintra::test {
namespace {

// The exact text expected when Start or the increase button is used at the highest pixel; its
// lines are separated by a lone carriage return, and any change to the wording must match here.
const QString kAtMaximum = QStringLiteral(
    "Pixel number is already at maximum.\rYou may need to increase the configured output pixel "
    "numbers to test beyond this point.");

// Checks visibility relative to the parent rather than on screen, so a widget on a tab that is not
// current still counts as shown if it would be visible there.
bool shown(const QWidget* w) {
    return w->isVisibleTo(w->parentWidget());
}

// Fixture built on FlowTest. withPanel runs one whole cycle of opening the dialog, using it and
// cancelling. sent() and testSet() let each test compare the datagrams the controller socket
// received with the exact encoded messages expected.
class TestPanelTest : public FlowTest {
  public:
    // Three outputs of 100, 50 and 80 pixels, the third with 2 null pixels; 680 pixels at most.
    TGlintraCtrl controller(uint8_t testMode) {
        TGlintraCtrl c = controllerAt(2);
        c.NumStrings = 3;
        c.NumNodes[0] = 100;
        c.NumNodes[1] = 50;
        c.NumNodes[2] = 80;
        // The two null pixels raise output 3's highest test pixel to 82 (80 + 2), as
        // HighestPixelNumberFollowsTheOutputChoice checks.
        c.AdvNull[2] = 2;
        c.TestMode = testMode;
        return c;
    }

    // Opens the dialog for `record` on the Test tab, runs `use`, closes the dialog with Cancel.
    void withPanel(const TGlintraCtrl& record, std::function<void()> use) {
        start();
        // The socket is bound at the record's address before the controller is listed and the
        // dialog opened, so every message the panel sends is captured. `listed` keeps what list
        // returned, and testSet builds on it.
        controller_.emplace(addressText(record.CurrentIP).c_str());
        listed = list(record);
        // The script has to be registered before the double-click, because the modal dialog blocks
        // the double-click. It runs once the dialog appears, switches to the Test tab, runs `use`
        // and then cancels, which lets doubleClick return.
        user.expect(&config(), [this, use] {
            config().TabControl1->setCurrentWidget(config().tabTest);
            use();
            click(config().btnCancel);
        });
        doubleClick(record.CurrentIP);
        // Together these two checks confirm that the script really ran and that no other modal
        // window appeared.
        EXPECT_TRUE(user.allScriptsRan());
        EXPECT_TRUE(user.unexpected.empty());
    }

    // What the controller received since the last look.
    std::vector<Bytes> sent() { return takeSent(*controller_, listed.CurrentIP); }

    // The test-mode message for the listed controller with these test settings.
    Bytes testSet(int mode, std::array<uint8_t, 4> colour, uint8_t output = 0, uint16_t pixel = 1) {
        // Starts from the listed record so that every other field matches what the panel encodes;
        // only the colour, output and pixel are replaced. Output 0 stands for all outputs, as the
        // all-outputs steps below expect.
        TGlintraCtrl r = listed;
        r.TestModeCols = colour;
        r.TestOutputNum = output;
        r.TestSinglePixelNum = pixel;
        return *encodeTestSet(r, mode);
    }

    // The form's own record of the selected controller. Announcements update it, so tests read it
    // to learn what the program believes the controller is doing, as opposed to what the panel
    // shows.
    TGlintraCtrl& record() { return *form().controller(form().SelectedController()); }

    TGlintraCtrl listed;

  private:
    // Optional so that each withPanel call can bind it afresh, at the address of that call's
    // record.
    std::optional<ControllerSocket> controller_;
};

TEST_F(TestPanelTest, AnnouncementsRedisplayThePanelWithoutSending) {
    // Test mode 6 is shown as "Set Color" together with its colour panel. LED type 1 is what lets
    // the white slider show here, as the white-colour test below sets out.
    TGlintraCtrl c = controller(6);
    c.LedType = 1;
    c.TestModeCols = {10, 20, 30, 40};
    withPanel(c, [&] {
        TGlintraConfig& d = config();
        EXPECT_TRUE(shown(d.pnlTestSetCol));
        EXPECT_TRUE(shown(d.trackTest[TGlintraConfig::White]));
        EXPECT_EQ(d.lblCurrentTest->text(), "Set Color");

        const struct {
            uint8_t mode;
            std::array<uint8_t, 4> colour;
            const char* test;
        } announced[] = {
            {6, {100, 110, 120, 130}, "Set Color"},
            {2, {100, 110, 120, 130}, "Red"},
        };
        for (const auto& a : announced) {
            SCOPED_TRACE(a.test);
            c.TestMode = a.mode;
            c.TestModeCols = a.colour;
            // Each announcement is a report from the controller. The panel must follow it without
            // sending a test message back, which the empty sent() below confirms.
            announce(c);
            // The record and the panel change together, as the announcement is handled.
            ASSERT_TRUE(waitFor(
                [&] { return record().TestMode == a.mode && record().TestModeCols == a.colour; }));
            EXPECT_EQ(d.lblCurrentTest->text(), a.test);
            EXPECT_EQ(d.comboTestModes->currentText(), a.test);
            EXPECT_EQ(shown(d.pnlTestSetCol), a.mode == 6);
            // The colour panel shows only the first three channels, so the white value 130 takes
            // no part in its colour.
            EXPECT_EQ(d.colPanelTest->colour(), QColor(100, 110, 120));
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(d.editTest[k]->text(), QString::number(a.colour[k]));
                EXPECT_EQ(d.trackTest[k]->decimalValue(), a.colour[k]);
            }
            EXPECT_TRUE(sent().empty());
        }
    });

    // With the dialog closed an announcement changes the record only.
    c.TestModeCols = {1, 2, 3, 4};
    // With the dialog closed the record still follows the announcement, while the dialog's edit
    // keeps 100, the last red it displayed.
    announce(c);
    ASSERT_TRUE(waitFor([&] { return record().TestModeCols == c.TestModeCols; }));
    EXPECT_EQ(config().editTest[0]->text(), "100");
}

TEST_F(TestPanelTest, WhiteTestColourOnlyForRgbwPixelsFromVersion6) {
    // Versions 6 and 8 with LED type 1 show the white controls. LED type 0, or version 5, hides
    // them. Index 3 holds the white channel's label, slider and edit.
    const struct {
        uint8_t version;
        uint8_t ledType;
        bool white;
    } cases[] = {{6, 1, true}, {6, 0, false}, {5, 1, false}, {8, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " with LED type " + std::to_string(c.ledType));
        TGlintraCtrl record = controller(6);
        record.QuorvaneProtVer = c.version;
        record.LedType = c.ledType;
        // Each case opens a fresh dialog for its own record.
        withPanel(record, [&] {
            for (QWidget* w : std::initializer_list<QWidget*>{
                     config().lblTest[3], config().trackTest[3], config().editTest[3]}) {
                EXPECT_EQ(shown(w), c.white) << qPrintable(w->objectName());
            }
        });
    }
}

TEST_F(TestPanelTest, EachColourChangeSendsOnce) {
    TGlintraCtrl c = controller(6);
    c.TestModeCols = {10, 20, 30, 0};
    withPanel(c, [&] {
        TGlintraConfig& d = config();
        // Typed values are clamped to the channel range: 300 becomes 255 and an empty field
        // becomes 0. Each change is sent exactly once, when focus leaves the field.
        typeAndLeave(d.editTest[TGlintraConfig::Green], QStringLiteral("300"));
        EXPECT_EQ(d.editTest[TGlintraConfig::Green]->text(), "255");
        EXPECT_EQ(d.trackTest[TGlintraConfig::Green]->decimalValue(), 255);
        EXPECT_EQ(sent(), std::vector<Bytes>{testSet(6, {10, 255, 30, 0})});

        typeAndLeave(d.editTest[TGlintraConfig::Blue], QString());
        EXPECT_EQ(d.editTest[TGlintraConfig::Blue]->text(), "0");
        EXPECT_EQ(sent(), std::vector<Bytes>{testSet(6, {10, 255, 0, 0})});

        // The colour already stored sends nothing.
        typeAndLeave(d.editTest[TGlintraConfig::Red], QStringLiteral("10"));
        EXPECT_TRUE(sent().empty());

        // The slider needs focus for the key to reach it. Up moves red by one, from 10 to 11, and
        // the edit follows.
        d.trackTest[TGlintraConfig::Red]->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(d.trackTest[TGlintraConfig::Red], Qt::Key_Up);
        EXPECT_EQ(d.editTest[TGlintraConfig::Red]->text(), "11");
        EXPECT_EQ(sent(), std::vector<Bytes>{testSet(6, {11, 255, 0, 0})});

        // The click picks a colour at that point of the panel. The test asserts only that the
        // colour changed; then the edits, the message sent and the record must all agree with the
        // colour picked, with white left at 0.
        QTest::mouseClick(d.colPanelTest, Qt::LeftButton, {}, QPoint(40, 30));
        const QColor picked = d.colPanelTest->colour();
        ASSERT_NE(picked, QColor(11, 255, 0));
        const std::array<uint8_t, 4> colour{static_cast<uint8_t>(picked.red()),
                                            static_cast<uint8_t>(picked.green()),
                                            static_cast<uint8_t>(picked.blue()), 0};
        EXPECT_EQ(d.editTest[TGlintraConfig::Blue]->text(), QString::number(colour[2]));
        EXPECT_EQ(sent(), std::vector<Bytes>{testSet(6, colour)});
        EXPECT_EQ(record().TestModeCols, colour);
        // The test sent is the one the controller last reported.
        EXPECT_EQ(record().TestMode, 6);
    });
}

TEST_F(TestPanelTest, ChoosingATestSendsIt) {
    // Test mode 0 means no test is running, so the output choice starts hidden. Mode 2 shows only
    // the outputs, 6 adds the colour panel, 8 adds the pixel panel, and 0 hides everything again.
    // Each choice sends one message carrying the record's colours, all zero here.
    withPanel(controller(0), [&] {
        TGlintraConfig& d = config();
        EXPECT_FALSE(shown(d.radioTestAllOutputs));
        const struct {
            int mode;
            bool outputs, colour, pixel;
        } cases[] = {
            {2, true, false, false},
            {6, true, true, false},
            {8, true, false, true},
            {0, false, false, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.mode);
            choose(d.comboTestModes, c.mode);
            EXPECT_EQ(shown(d.radioTestAllOutputs), c.outputs);
            EXPECT_EQ(shown(d.numboxTestOutput), c.outputs);
            EXPECT_EQ(shown(d.pnlTestSetCol), c.colour);
            EXPECT_EQ(shown(d.pnlTestPixel), c.pixel);
            EXPECT_EQ(sent(), std::vector<Bytes>{testSet(c.mode, {0, 0, 0, 0})});
        }
        // The current test stays what the controller reported.
        EXPECT_EQ(d.lblCurrentTest->text(), "None (Live Data)");
        EXPECT_EQ(record().TestMode, 0);
    });
}

TEST_F(TestPanelTest, HighestPixelNumberFollowsTheOutputChoice) {
    withPanel(controller(8), [&] {
        TGlintraConfig& d = config();
        QSpinBox* pixel = d.numboxTestPixelNumber;
        // All outputs: the smallest output, within the chip's limit.
        EXPECT_EQ(pixel->maximum(), 50);
        EXPECT_FALSE(d.numboxTestOutput->isEnabled());
        // While all outputs is chosen the output spinner stays disabled; its maximum is
        // NumStrings, 3.
        EXPECT_EQ(d.numboxTestOutput->maximum(), 3);

        const struct {
            const char* step;
            std::function<void()> act;
            int highest;
            std::vector<Bytes> sent;
        } steps[] = {
            {"one output", [&] { click(d.radioTestSingleOutput); }, 100, {testSet(8, {}, 1, 1)}},
            {"pixel 90",
             [&] {
                 // Select-all followed by typing makes 90 replace the current value, and Return
                 // commits it, which sends it.
                 pixel->setFocus(Qt::MouseFocusReason);
                 QTest::keyClick(pixel, Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClicks(pixel, QStringLiteral("90"));
                 QTest::keyClick(pixel, Qt::Key_Return);
             },
             100,
             {testSet(8, {}, 1, 90)}},
            // Output 2 has 50 pixels: the pixel number follows.
            {"output 2", [&] { click(d.btnTestOutputInc); }, 50, {testSet(8, {}, 2, 50)}},
            {"output 3, null pixels counted",
             [&] { click(d.btnTestOutputInc); },
             82,
             {testSet(8, {}, 3, 50)}},
            {"no output 4", [&] { click(d.btnTestOutputInc); }, 82, {}},
            {"all outputs", [&] { click(d.radioTestAllOutputs); }, 50, {testSet(8, {}, 0, 50)}},
        };
        // Single output starts on output 1, so the highest is 100, and pixel 90 fits. Output 2
        // lowers the highest to 50 and pulls the pixel down from 90 to 50. Output 3 allows 80 + 2
        // null = 82 and keeps pixel 50. No fourth output exists, so nothing changes or is sent.
        // All outputs returns to the smallest output, 50.
        for (const auto& s : steps) {
            SCOPED_TRACE(s.step);
            s.act();
            EXPECT_EQ(pixel->maximum(), s.highest);
            EXPECT_EQ(sent(), s.sent);
        }
    });
}

TEST_F(TestPanelTest, AutomaticIncrementStopsAtTheHighestPixel) {
    TGlintraCtrl c = controller(8);
    // Pixel 47 on all outputs, whose highest is 50, so the timer should send 48, 49 and 50 and
    // then stop by itself.
    c.TestSinglePixelNum = 47;
    withPanel(c, [&] {
        TGlintraConfig& d = config();
        QSpinBox* pixel = d.numboxTestPixelNumber;
        // Entered like the pixel number above. The seconds become the timer's interval in
        // milliseconds, so 0.5 gives 500.
        const auto typeSeconds = [&](const char* seconds) {
            d.numboxTestPixelAutoTime->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(d.numboxTestPixelAutoTime, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d.numboxTestPixelAutoTime, dec(seconds));
            QTest::keyClick(d.numboxTestPixelAutoTime, Qt::Key_Return);
        };
        typeSeconds("0.5");
        EXPECT_EQ(d.tmrTestPixelAuto->interval(), 500);
        EXPECT_EQ(pixel->value(), 47);

        click(d.btnTestPixelAutoStart);
        EXPECT_TRUE(d.tmrTestPixelAuto->isActive());
        EXPECT_FALSE(d.btnTestPixelAutoStart->isEnabled());
        EXPECT_TRUE(d.btnTestPixelAutoStop->isEnabled());
        // Start is enabled again only once the increment stops, which here happens on reaching
        // pixel 50.
        ASSERT_TRUE(waitFor([&] { return d.btnTestPixelAutoStart->isEnabled(); }));
        EXPECT_FALSE(d.tmrTestPixelAuto->isActive());
        EXPECT_FALSE(d.btnTestPixelAutoStop->isEnabled());
        EXPECT_EQ(pixel->value(), 50);
        EXPECT_EQ(sent(), (std::vector<Bytes>{testSet(8, {}, 0, 48), testSet(8, {}, 0, 49),
                                              testSet(8, {}, 0, 50)}));

        // At the highest pixel, Start and ▲ only say so.
        click(d.btnTestPixelAutoStart);
        click(d.btnTestPixelNumberInc);
        EXPECT_FALSE(d.tmrTestPixelAuto->isActive());
        // Two information boxes, one for Start and one for the increase button, and neither sends
        // a message.
        ASSERT_EQ(messages.shown.size(), 2u);
        for (const auto& m : messages.shown) {
            EXPECT_EQ(m.kind, MessageKind::Information);
            EXPECT_EQ(m.text, kAtMaximum);
        }
        EXPECT_TRUE(sent().empty());

        // ▼ steps back and stops a running increment.
        typeSeconds("60");
        EXPECT_EQ(d.tmrTestPixelAuto->interval(), 60000);
        click(d.btnTestPixelNumberDec);
        click(d.btnTestPixelAutoStart);
        EXPECT_TRUE(d.tmrTestPixelAuto->isActive());
        click(d.btnTestPixelNumberDec);
        EXPECT_FALSE(d.tmrTestPixelAuto->isActive());
        EXPECT_TRUE(d.btnTestPixelAutoStart->isEnabled());
        EXPECT_EQ(sent(), (std::vector<Bytes>{testSet(8, {}, 0, 49), testSet(8, {}, 0, 48)}));

        // Start followed by Stop must leave the timer stopped as well.
        click(d.btnTestPixelAutoStart);
        click(d.btnTestPixelAutoStop);
        EXPECT_FALSE(d.tmrTestPixelAuto->isActive());
    });
    // Closing the dialog stops the increment too.
    EXPECT_FALSE(config().tmrTestPixelAuto->isActive());
}

TEST_F(TestPanelTest, PixelTestHelp) {
    // The help button shows exactly one information box, with lines separated by carriage returns.
    withPanel(controller(8), [&] { click(config().btnTestPixelHelp); });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
    EXPECT_EQ(messages.shown[0].text,
              "This test will turn on physical pixels one at a time.\r\rNull pixels are included "
              "in the test and advanced configuration options such as grouping and reversing are "
              "ignored.\r\rThe purpose of this test is to check individual pixel function or to "
              "count the number of physical pixels on the output.");
}

TEST_F(TestPanelTest, IdentifyButtonsOnlyForVersion8) {
    // Version 8 enables the identify buttons and both output radio buttons; version 7 disables
    // them, and all outputs stays checked either way.
    const struct {
        uint8_t version;
        bool enabled;
    } cases[] = {{8, true}, {7, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TGlintraCtrl record = controller(1);
        record.QuorvaneProtVer = c.version;
        // Identify goes to the broadcast address, so a separate socket listens there. It is
        // declared for each case and bound only after the dialog is open.
        std::optional<ControllerSocket> broadcast;
        withPanel(record, [&] {
            broadcast.emplace("255.255.255.255");
            TGlintraConfig& d = config();
            for (QWidget* w :
                 std::initializer_list<QWidget*>{d.btnIdentifyStart, d.btnIdentifyStop,
                                                 d.radioTestAllOutputs, d.radioTestSingleOutput}) {
                EXPECT_EQ(w->isEnabled(), c.enabled) << qPrintable(w->objectName());
            }
            EXPECT_TRUE(d.radioTestAllOutputs->isChecked());
            // Disabled buttons cannot be clicked, so version 7 ends here.
            if (!c.enabled) return;
            // Switches to the Misc tab, where the identify buttons sit, before clicking them.
            d.TabControl1->setCurrentWidget(d.tabMisc);
            click(d.btnIdentifyStart);
            click(d.btnIdentifyStop);
            // Start and Stop each send one identify message to the broadcast address, true first
            // and then false, both with 0 as the last argument.
            EXPECT_EQ(takeSent(*broadcast, {255, 255, 255, 255}),
                      (std::vector<Bytes>{*encodeIdentify(listed, true, 0),
                                          *encodeIdentify(listed, false, 0)}));
        });
    }
}

}  // namespace
}  // namespace glintra::test
