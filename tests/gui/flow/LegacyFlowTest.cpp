// The configuration flow of a legacy controller, from the double click on its row: what its
// firmware and its model offer in the dialog, the checks before any dialog opens, and the
// 338-byte message that OK sends.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include "FlowGuiTest.h"
#include "RecordExpect.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "protocol/CommandMessages.h"
#include "protocol/ConfigMessages.h"

namespace glintra::test {
namespace {

using golden::expectSameRecord;

// The exact prompt text of the network question. shownTexts() is compared as a whole QStringList,
// so any change to the wording makes the network test fail.
const QString kChangeSettings = QStringLiteral(
    "The IP address settings of the device are not compatible with your PC's IP settings. Would "
    "you like to change the IP settings on the device so you can properly communicate with it?");

// Visibility relative to the parent, so a widget in a tab that is not current, or in a dialog not
// yet shown, still counts as shown if only its own hide state allows it.
bool shown(const QWidget* w) {
    return w->isVisibleTo(w->parentWidget());
}

// A legacy controller on another network than the test adapter's 127.0.0.0/8.
sim::SimController legacyElsewhere(uint8_t last, const char16_t* firmware) {
    sim::SimController c = legacyAt(last, "Glintra 16", firmware);
    c.rec.CurrentIP = {127, 0, 1, last};
    c.rec.CurrentSM = {255, 255, 255, 0};
    return c;
}

// Every output laid end to end from universe 1, channel 1: 170 RGB pixels fill a universe.
void simpleOutputsOf170(TGlintraCtrl& r) {
    // The layout that simple mode rebuilds when OK is clicked. 170 × 3 = 510 channels fit in one
    // 512-channel universe, so output i starts at channel 1 of universe i + 1. For example, output
    // 16 starts at 16/1. Null, zig-zag and reverse are cleared.
    for (std::size_t i = 0; i < 16; ++i) {
        r.NumNodes[i] = 170;
        r.AdvUniv[i] = static_cast<uint16_t>(1 + i);
        r.AdvChan[i] = 1;
        r.AdvNull[i] = 0;
        r.AdvZig[i] = 0;
        r.AdvReverse[i] = 0;
    }
}

// Fixture helpers that each drive one double click through the scripted user. Scripts registered
// with user.expect run when their window appears during doubleClick.
class LegacyFlowTest : public FlowTest {
  public:
    // Opens the dialog, runs `look` inside it and cancels. allScriptsRan proves the dialog really
    // opened. An empty unexpected list proves no other window, such as a message box, came up.
    void openAndCancel(const Ipv4& ip, std::function<void()> look) {
        // `look` is copied into the script, while `this` is captured because config() belongs to
        // the fixture.
        user.expect(&config(), [this, look] {
            look();
            click(config().btnCancel);
        });
        doubleClick(ip);
        EXPECT_TRUE(user.allScriptsRan());
        EXPECT_TRUE(user.unexpected.empty());
    }

    // Runs the flow with `edit` as the user's work in the dialog, then OK; returns what reached
    // the controller.
    std::vector<Bytes> okAfter(const TGlintraCtrl& listed, std::function<void()> edit) {
        // The socket listens at the listed address before the click, so the message that OK sends
        // there is captured for takeSent.
        ControllerSocket controller(addressText(listed.CurrentIP).c_str());
        // Capturing by reference is sound here because the script runs inside doubleClick, while
        // this frame is still alive.
        user.expect(&config(), [&] {
            edit();
            click(config().btnOK);
        });
        doubleClick(listed.CurrentIP);
        EXPECT_TRUE(user.allScriptsRan());
        EXPECT_TRUE(user.unexpected.empty());
        return takeSent(controller, listed.CurrentIP);
    }

    // OK sends exactly the legacy message of `expected`.
    void expectSent(const std::vector<Bytes>& sent, const TGlintraCtrl& expected) {
        // The size checks use ASSERT so the loop never indexes past a short datagram. Comparing
        // byte by byte names the first differing offset instead of dumping two 338-byte arrays.
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].size(), 338u);
        const Bytes want = encodeConfigLegacy(expected);
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(sent[0][k], want[k]) << "byte " << k;
        }
    }

    // Brings the combo's tab to the front first, as a user would have to, before choosing the
    // item.
    void chooseIn(QComboBox* list, int index) {
        showTabOf(list);
        choose(list, index);
    }
};

// Each row is a firmware version and the controls it must unlock. Apart from the chip list, every
// flag switches on at one version and stays on in all later rows. The chip count drops from 11 to
// 10 at V1.3.0, where the last chip goes from WS2811 Slow to MY9231.
TEST_F(LegacyFlowTest, FirmwareDecidesWhatTheDialogOffers) {
    start();
    const struct {
        const char16_t* firmware;
        int chips;
        const char* lastChip;
        bool orderChoice;
        bool dmx;
        bool speed;
        bool perOutputOrders;
        bool protocol;
        bool holdAndGrouping;
        bool testTab;
    } cases[] = {
        {u"V1.2.2", 5, "WS2811/12", false, false, false, false, false, false, false},
        {u"V1.2.3", 6, "MBI6020", false, false, false, false, false, false, false},
        {u"V1.2.4", 6, "MBI6020", true, false, false, false, false, false, false},
        {u"V1.2.8", 11, "WS2811 Slow", true, false, false, false, false, false, false},
        {u"V1.2.9", 11, "WS2811 Slow", true, true, false, false, false, false, false},
        {u"V1.3.0", 10, "MY9231", true, true, true, false, false, false, false},
        {u"V1.3.1", 10, "MY9231", true, true, true, true, false, false, false},
        {u"V1.4.0", 10, "MY9231", true, true, true, true, true, false, false},
        {u"V1.4.4", 11, "APA102", true, true, true, true, true, true, false},
        {u"V1.4.5", 11, "APA102", true, true, true, true, true, true, false},
        {u"V1.4.6", 12, "MY9221", true, true, true, true, true, true, false},
        {u"V1.4.10", 14, "UCS1903", true, true, true, true, true, true, true},
        {u"V1.4.11", 15, "P9813", true, true, true, true, true, true, true},
    };
    // The address counter goes up by one per case, so each controller gets its own row in the list
    // instead of replacing the previous one.
    uint8_t last = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.firmware).toStdString());
        const TGlintraCtrl listed = list(legacyAt(last++, "Glintra 16", c.firmware));
        openAndCancel(listed.CurrentIP, [&] {
            TGlintraConfig& d = config();
            EXPECT_EQ(d.comboChip->count(), c.chips);
            EXPECT_EQ(d.comboChip->itemText(d.comboChip->count() - 1), c.lastChip);
            EXPECT_EQ(d.comboChip->currentText(), "WS2811/12");
            EXPECT_EQ(d.comboRGB->isEnabled(), c.orderChoice);
            EXPECT_EQ(d.lblRGB->isEnabled(), c.orderChoice);
            EXPECT_EQ(shown(d.gboxDMX), c.dmx);
            // When speed is not offered, the hidden label reads "Sp". The check therefore proves
            // the firmware decides the label text as well as its visibility.
            EXPECT_EQ(d.lblSpeed->text(), c.speed ? "Speed:" : "Sp");
            EXPECT_EQ(shown(d.lblSpeed), c.speed);
            EXPECT_EQ(shown(d.radioFast), c.speed);
            EXPECT_EQ(shown(d.checkAdvRGB), c.perOutputOrders);
            EXPECT_EQ(shown(d.btnAdvancedRGB), c.perOutputOrders);
            EXPECT_EQ(shown(d.radioSACN), c.protocol);
            EXPECT_EQ(shown(d.radioArtNet), c.protocol);
            // A Glintra 16 never offers BNM, the clock speed slider or the white gamma in this
            // flow. The MAC label stays empty for a legacy record.
            EXPECT_FALSE(shown(d.radioBNM));
            EXPECT_EQ(shown(d.checkHoldFrame), c.holdAndGrouping);
            EXPECT_FALSE(shown(d.trackClockSpeed));
            EXPECT_FALSE(shown(d.txtGamma[TGlintraConfig::White]));
            EXPECT_EQ(d.lblMAC->text(), "");
            // Only the first and last rows of the per-output table are checked. Without hold and
            // grouping, both fields are disabled and reset to grouping 1 and brightness 100,
            // whatever an earlier flow typed.
            for (int row : {0, 15}) {
                EXPECT_EQ(advanced().grouping[row]->isEnabled(), c.holdAndGrouping);
                EXPECT_EQ(advanced().brightness[row]->isEnabled(), c.holdAndGrouping);
                if (!c.holdAndGrouping) {
                    EXPECT_EQ(advanced().grouping[row]->text(), "1");
                    EXPECT_EQ(advanced().brightness[row]->text(), "100");
                }
            }
            // The Test tab is enabled only from V1.4.10. It then lists 8 modes, with index 7 last,
            // which is why test mode 8 counts as unknown in a later test.
            EXPECT_EQ(d.TabControl1->isTabEnabled(d.TabControl1->indexOf(d.tabTest)), c.testTab);
            if (c.testTab) {
                EXPECT_EQ(d.comboTestModes->count(), 8);
                EXPECT_EQ(d.comboTestModes->itemText(7), "Color Fade");
            }
            // The Test tab is the tab left selected for the next flow: an older firmware's
            // flow moves to the Network tab.
            d.TabControl1->setCurrentWidget(d.tabTest);
        });
    }
    // The chip lists the firmware versions name in full.
    const TGlintraCtrl v128 = list(legacyAt(40, "Glintra 16", u"V1.2.8"));
    // The loop's last case, V1.4.11, left the Test tab selected. V1.2.8 has no Test tab, so this
    // flow has to land on the Network tab.
    openAndCancel(v128.CurrentIP, [&] {
        QStringList chips;
        for (int i = 0; i < config().comboChip->count(); ++i) {
            chips << config().comboChip->itemText(i);
        }
        EXPECT_EQ(chips,
                  (QStringList{"TLS3001", "SM16716", "WS2801", "LPD6803", "WS2811/12", "MBI6020",
                               "TM1803", "TM1804", "TM1809", "MY9231", "WS2811 Slow"}));
        EXPECT_EQ(config().TabControl1->currentWidget(), config().tabNetwork);
    });
    // V1.4.11 has 15 chips. The spot checks at 10, 12 and 14 fix the order of the chips added
    // after the V1.2.8 list.
    const TGlintraCtrl v1411 = list(legacyAt(41, "Glintra 16", u"V1.4.11"));
    openAndCancel(v1411.CurrentIP, [&] {
        EXPECT_EQ(config().comboChip->itemText(10), "APA102");
        EXPECT_EQ(config().comboChip->itemText(12), "SK6812");
        EXPECT_EQ(config().comboChip->itemText(14), "P9813");
    });
}

// Reply text against model. "LR" and "PP" are listed under their full names, which the check on
// listed.Model confirms. The remaining flags drive hidden controls and the layout shifts that
// follow from them.
TEST_F(LegacyFlowTest, ModelDecidesTheFewOptionsItChanges) {
    start();
    const struct {
        const char* replyText;
        const char* model;
        bool bnm;
        bool outputMode;
        bool voltages;
        bool dmxAndFan;
        bool sixteen;
    } cases[] = {
        {"Glintra 16", "Glintra 16", false, true, true, true, true},
        {"Glintra 4", "Glintra 4", false, true, true, true, false},
        {"Tavrel 16", "Tavrel 16", true, true, true, true, true},
        {"Glintra 16 LR", "Glintra 16 Long Range", false, false, false, true, true},
        {"Glintra 4 Rugged", "Glintra 4 Rugged", false, true, true, false, false},
        {"Glintra 4 Pro", "Glintra 4 Pro", false, true, true, false, false},
        {"Glintra 16 PP", "Glintra 16 Plug & Play", false, true, true, false, true},
    };
    uint8_t last = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // These cases use legacyAt's default firmware, so only the model differs from one row to
        // the next.
        const TGlintraCtrl listed = list(legacyAt(last++, c.replyText));
        ASSERT_EQ(listed.Model, QString::fromLatin1(c.model).toStdU16String());
        openAndCancel(listed.CurrentIP, [&] {
            TGlintraConfig& d = config();
            EXPECT_EQ(shown(d.radioBNM), c.bnm);
            EXPECT_EQ(shown(d.lblOutputs), c.outputMode);
            EXPECT_EQ(shown(d.radioStandard), c.outputMode);
            EXPECT_EQ(shown(d.radioCondensed), c.outputMode);
            // Hiding the output-mode row shrinks the LED group from 147 to 120 pixels. The gap
            // down to the gamma group shrinks from 152 to 120.
            EXPECT_EQ(d.gboxLEDs->height(), c.outputMode ? 147 : 120);
            EXPECT_EQ(d.gboxGamma->y() - d.gboxLEDs->y(), c.outputMode ? 152 : 120);
            // The rows below the hidden ones move up and stay inside the group.
            EXPECT_LE(d.comboRGB->geometry().bottom(), d.gboxLEDs->height());
            EXPECT_EQ(shown(d.gboxVoltage), c.voltages);
            EXPECT_EQ(shown(d.gboxDMX), c.dmxAndFan);
            EXPECT_EQ(shown(d.txtFan), c.dmxAndFan);
            EXPECT_EQ(shown(d.lblTempF), c.dmxAndFan);
            // Without DMX and fan, the misc group loses 39 pixels. The firmware group moves up by
            // 40 and the voltage group by 42, so no empty band is left where the hidden rows were.
            EXPECT_EQ(d.gboxMisc->height(), c.dmxAndFan ? 154 : 115);
            EXPECT_EQ(d.gboxFirmware->y(), c.dmxAndFan ? 164 : 124);
            EXPECT_EQ(d.gboxVoltage->y(), c.dmxAndFan ? 244 : 202);
            if (c.dmxAndFan) {
                EXPECT_EQ(d.txtFan->text(), "40");
                // Outputs 2 to 4 come with 16 outputs on hardware revision 3 or later.
                EXPECT_EQ(shown(d.txtOut[3]), c.sixteen);
                EXPECT_EQ(shown(d.lblDMXUniv2), c.sixteen);
                // Output 3's universe 22 and its on switch come from legacyAt's record. They show
                // the DMX fields load from the reply.
                EXPECT_EQ(d.txtOut[2]->text(), "22");
                EXPECT_TRUE(d.switchOut[2]->isChecked());
            }
            EXPECT_EQ(shown(d.lblBank[1]), c.sixteen);
            EXPECT_EQ(shown(d.lblVolt[1]), c.sixteen);
            // Whole universes per output: 340 or 680 RGB pixels.
            EXPECT_EQ(d.MaxPixelsPerOutput(), c.sixteen ? 340 : 680);
        });
    }
}

TEST_F(LegacyFlowTest, VoltagesAndOlderHardware) {
    start();
    // Voltages are reported in tenths. 0xFFFF reads "Powered", 0 reads "Off" in red, and 118 reads
    // 11.8 V. Hardware revision 2 hides outputs 2 to 4 even on a 16-output model.
    sim::SimController c = legacyAt(2);
    c.rec.Voltage = {0xFFFF, 0, 118, 0};
    c.rec.HwRev = 2;
    // Fan control at 255 still shows the fan on hardware that has one; not on this one.
    c.rec.FanTemp = 255;
    const TGlintraCtrl listed = list(c);
    openAndCancel(listed.CurrentIP, [&] {
        TGlintraConfig& d = config();
        EXPECT_EQ(d.lblVolt[0]->text(), "Powered");
        EXPECT_EQ(d.lblVolt[1]->text(), "Off");
        EXPECT_EQ(d.lblVolt[1]->styleSheet(), "color: #ff0000");
        EXPECT_EQ(d.lblVolt[2]->text(), dec("11.8V"));
        EXPECT_EQ(d.lblVolt[3]->text(), "Off");
        EXPECT_TRUE(shown(d.lblBank[3]));
        EXPECT_FALSE(shown(d.txtFan));
        EXPECT_FALSE(shown(d.txtOut[1]));
        EXPECT_TRUE(shown(d.txtOut[0]));
    });
    // Default hardware with FanTemp 255: the fan field appears and shows the raw value.
    sim::SimController fan = legacyAt(3);
    fan.rec.FanTemp = 255;
    const TGlintraCtrl withFan = list(fan);
    openAndCancel(withFan.CurrentIP, [&] {
        TGlintraConfig& d = config();
        EXPECT_TRUE(shown(d.txtFan));
        EXPECT_EQ(d.txtFan->text(), "255");
        EXPECT_EQ(d.lblVolt[0]->text(), dec("12.1V"));
        EXPECT_FALSE(shown(d.lblBank[2]));
        EXPECT_FALSE(shown(d.lblVolt[3]));
    });
}

// A controller reporting "Bootloader" as its firmware skips every check and dialog and goes
// straight to the firmware window, once. In the other-network case, a V1.4.11 record would
// otherwise raise the network question.
TEST_F(LegacyFlowTest, BootloaderOpensTheFirmwareWindowWhereverTheControllerIs) {
    start();
    for (const bool sameNetwork : {true, false}) {
        SCOPED_TRACE(sameNetwork);
        sim::SimController c = sameNetwork ? legacyAt(2) : legacyElsewhere(3, u"V1.4.11");
        c.rec.Firmware = u"Bootloader";
        ControllerSocket controller(addressText(c.rec.CurrentIP).c_str());
        const TGlintraCtrl listed = list(c);
        // Clears messages left by the previous iteration, so the empty check covers only this
        // double click.
        messages.shown.clear();
        int firmwareShown = 0;
        user.expect(firmwareWindow(), [&] {
            ++firmwareShown;
            firmwareWindow()->reject();
        });
        doubleClick(listed.CurrentIP);
        EXPECT_EQ(firmwareShown, 1);
        EXPECT_TRUE(user.unexpected.empty());
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(takeSent(controller, listed.CurrentIP).empty());
    }
}

// V1.4.4 opens the full dialog for a controller on another network without asking. From V1.4.5 the
// user is asked first. No opens nothing. Yes opens a network-only dialog whose OK sends network
// settings to the broadcast address.
TEST_F(LegacyFlowTest, OnlyNewerFirmwareIsAskedAboutItsNetwork) {
    start();
    ControllerSocket broadcast("255.255.255.255");
    const struct {
        const char16_t* firmware;
        std::vector<MessageAnswer> answers;
        QStringList asked;
        bool fullDialog;
        bool networkOnly;
    } cases[] = {
        {u"V1.4.4", {}, {}, true, false},
        {u"V1.4.5", {MessageAnswer::No}, {kChangeSettings}, false, false},
        {u"V1.4.5", {MessageAnswer::Yes}, {kChangeSettings}, false, true},
    };
    uint8_t last = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.firmware).toStdString());
        const TGlintraCtrl listed = list(legacyElsewhere(last++, c.firmware));
        messages.shown.clear();
        // Queues the answers the message box returns, in order. The No case relies on this to
        // decline.
        messages.answers.assign(c.answers.begin(), c.answers.end());
        bool full = false;
        bool networkOnly = false;
        // A script is registered only when a dialog should open. In the No case, any dialog would
        // then show up in user.unexpected.
        if (c.fullDialog || c.networkOnly) {
            user.expect(&config(), [&] {
                TGlintraConfig& d = config();
                // The full dialog and the network-only dialog are told apart by whether the Misc
                // tab is visible.
                full = d.TabControl1->isTabVisible(d.TabControl1->indexOf(d.tabMisc));
                networkOnly = !full;
                if (networkOnly) {
                    typeAndLeave(d.IP[3], QStringLiteral("77"));
                    click(d.btnOK);
                } else {
                    click(d.btnCancel);
                }
            });
        }
        doubleClick(listed.CurrentIP);
        EXPECT_TRUE(user.unexpected.empty());
        EXPECT_EQ(shownTexts(), c.asked);
        EXPECT_EQ(full, c.fullDialog);
        EXPECT_EQ(networkOnly, c.networkOnly);
        const auto sent = takeSent(broadcast, {255, 255, 255, 255});
        if (c.networkOnly) {
            // The expected settings are the listed record with only the last static-IP octet
            // changed to the 77 typed in the dialog.
            TGlintraCtrl expected = listed;
            expected.StaticIP[3] = 77;
            ASSERT_EQ(sent.size(), 1u);
            // A legacy record's version byte is 0.
            EXPECT_EQ(sent[0], *encodeNetworkSettings(expected));
            EXPECT_EQ(sent[0][11], 0);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

// Test mode 7 is the last of the 8 modes and opens normally. Mode 8 is out of range: it raises one
// error box, no dialog opens and nothing is sent.
TEST_F(LegacyFlowTest, UnknownTestModeOpensNothing) {
    start();
    const struct {
        const char16_t* firmware;
        uint8_t testMode;
        bool opens;
    } cases[] = {
        {u"V1.4.11", 7, true},
        {u"V1.4.11", 8, false},
        // No Test tab: the test mode is not looked at.
        {u"V1.4.9", 8, true},
    };
    uint8_t last = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.testMode);
        sim::SimController legacy = legacyAt(last++, "Glintra 16", c.firmware);
        legacy.rec.TestMode = c.testMode;
        ControllerSocket controller(addressText(legacy.rec.CurrentIP).c_str());
        const TGlintraCtrl listed = list(legacy);
        messages.shown.clear();
        bool opened = false;
        if (c.opens) {
            openAndCancel(listed.CurrentIP, [&] {
                opened = true;
                // Only mode 7 is checked against the label, because V1.4.9 has no Test tab to
                // fill.
                if (c.testMode == 7) {
                    EXPECT_EQ(config().lblCurrentTest->text(), "Color Fade");
                }
            });
        } else {
            doubleClick(listed.CurrentIP);
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.shown[0].text, "Device running unknown test mode.");
        }
        EXPECT_EQ(opened, c.opens);
        EXPECT_TRUE(user.unexpected.empty());
        EXPECT_TRUE(takeSent(controller, listed.CurrentIP).empty());
    }
}

// V1.2.4 to V1.2.x read and write the order as three bytes: {2,0,1} is item 3 and item 4 writes
// {1,2,0}. Before V1.2.4 the order is fixed at {0,1,2}. From V1.3.0 the first byte is an item
// index and the other two bytes pass through. All 255 means per-output orders.
TEST_F(LegacyFlowTest, ColourOrderBothWays) {
    start();
    const struct {
        const char* name;
        const char16_t* firmware;
        std::array<uint8_t, 3> reported;
        int shownItem;   // -1: per-output orders
        int chosenItem;  // -1: left as shown
        std::array<uint8_t, 3> sent;
        bool perOutputSent;
    } cases[] = {
        {"three bytes kept", u"V1.2.5", {2, 0, 1}, 3, -1, {2, 0, 1}, false},
        {"three bytes chosen", u"V1.2.5", {2, 0, 1}, 3, 4, {1, 2, 0}, false},
        {"fixed before 1.2.4", u"V1.2.3", {1, 0, 2}, 0, -1, {0, 1, 2}, false},
        {"index kept", u"V1.3.1", {2, 0, 1}, 2, -1, {2, 0, 1}, false},
        {"index chosen, other bytes kept", u"V1.3.1", {2, 0, 1}, 2, 5, {5, 0, 1}, false},
        {"index the list lacks kept", u"V1.3.1", {7, 0, 1}, -2, -1, {7, 0, 1}, false},
        {"per output", u"V1.3.1", {255, 255, 255}, -1, -1, {255, 255, 255}, true},
    };
    uint8_t last = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimController legacy = legacyAt(last++, "Glintra 16", c.firmware);
        legacy.rec.RgbOrder = c.reported;
        // With 170 nodes on output 1, simple mode rebuilds exactly the layout of
        // simpleOutputsOf170.
        legacy.rec.NumNodes[0] = 170;
        const TGlintraCtrl listed = list(legacy);
        const auto sent = okAfter(listed, [&] {
            TGlintraConfig& d = config();
            // The per-output case opens the colour-order table from the dialog and sets output 16
            // to item 3. Only AdvRgbOrder[15] changes; the three bytes stay 255.
            if (c.shownItem == -1) {
                EXPECT_TRUE(d.checkAdvRGB->isChecked());
                EXPECT_FALSE(d.comboRGB->isEnabled());
                EXPECT_EQ(d.comboRGB->currentIndex(), 0);
                TGlintraAdvRGB& rgb = advancedRgb();
                user.expect(&rgb, [&rgb] {
                    choose(rgb.AdvRGB[15], 3);
                    click(rgb.btnOK);
                });
                showTabOf(d.btnAdvancedRGB);
                click(d.btnAdvancedRGB);
            } else if (c.shownItem == -2) {
                // An index the list lacks shows no selection. Because nothing is chosen, the
                // reported 7 is sent back unchanged.
                EXPECT_EQ(d.comboRGB->currentIndex(), -1);
            } else {
                EXPECT_FALSE(d.checkAdvRGB->isChecked());
                EXPECT_EQ(d.comboRGB->currentIndex(), c.shownItem);
            }
            if (c.chosenItem >= 0) chooseIn(d.comboRGB, c.chosenItem);
        });
        TGlintraCtrl expected = listed;
        simpleOutputsOf170(expected);
        expected.RgbOrder = c.sent;
        if (c.perOutputSent) expected.AdvRgbOrder[15] = 3;
        expectSent(sent, expected);
    }
}

// Each case edits the dialog and predicts the record. The expected message is the listed record,
// then the simple layout if simple, then the case's own changes.
TEST_F(LegacyFlowTest, OkSendsTheDialogByteForByte) {
    const struct {
        const char* name;
        const char* replyText;
        bool advanced;
        std::function<void(LegacyFlowTest&)> edit;
        std::function<void(TGlintraCtrl&)> expected;
    } cases[] = {
        {"16 outputs, simple, every control", "Glintra 16", false,
         [](LegacyFlowTest& t) {
             TGlintraConfig& d = t.config();
             t.showTabOf(d.IP[0]);
             // Each control maps to one field. For example, the DHCP radio sets DHCP to 1 and the
             // start universe goes to SacnUniv. Clicking switchOut[1] flips output 2, giving
             // {1,1,1,0} with the other outputs as reported.
             typeAndLeave(d.IP[2], QStringLiteral("7"));
             click(d.radioDHCP);
             t.showTabOf(d.txtStartUniv);
             typeAndLeave(d.txtStartUniv, QStringLiteral("5"));
             typeAndLeave(d.txtNodes, QStringLiteral("100"));
             click(d.switchOut[1]);
             typeAndLeave(d.txtOut[3], QStringLiteral("99"));
             click(d.radioArtNet);
             click(d.checkHoldFrame);
             t.chooseIn(d.comboChip, 7);  // TM1804: still the speed choice
             click(d.radioSlow);
             click(d.radioCondensed);
             t.chooseIn(d.comboRGB, 2);
             click(d.switchLockSliders);
             // Gamma is stored in tenths, so "2.6" becomes 26.
             typeAndLeave(d.txtGamma[1], dec("2.6"));
             t.showTabOf(d.txtNickname);
             typeAndLeave(d.txtNickname, QStringLiteral("Foyer"));
             // One step down from the reported fan temperature of 40 gives 39.
             click(d.btnFanDown);
         },
         [](TGlintraCtrl& r) {
             r.StaticIP[2] = 7;
             r.DHCP = 1;
             r.SacnUniv = 5;
             r.Protocol = 1;
             r.HoldLastFrame = 1;
             r.DmxOutOn = {1, 1, 1, 0};
             r.DmxOutUniv[3] = 99;
             r.DriverChip = 7;
             r.ProtocolSpeed = 0;
             r.CondensedMode = 1;
             r.RgbOrder[0] = 2;
             r.Gamma[1] = 26;
             r.Nickname = golden::nicknameUnits("Foyer");
             r.FanTemp = 39;
             // 100 pixels of 3 channels from 5/1: a pixel never starts past channel 508.
             uint16_t universe = 5;
             uint16_t channel = 1;
             for (std::size_t i = 0; i < 16; ++i) {
                 r.NumNodes[i] = 100;
                 r.AdvUniv[i] = universe;
                 r.AdvChan[i] = channel;
                 for (int p = 0; p < 100; ++p) {
                     channel += 3;
                     if (channel > 508) {
                         channel = 1;
                         ++universe;
                     }
                 }
             }
         }},
        {"4 outputs, simple: still sixteen outputs end to end", "Glintra 4", false,
         [](LegacyFlowTest&) {}, [](TGlintraCtrl&) {}},
        {"16 outputs, per-output table", "Glintra 16", true,
         [](LegacyFlowTest& t) {
             // The per-output table opens from the dialog, so its script is nested inside the
             // dialog's script and runs when btnAdvanced is clicked.
             TGlintraAdv& a = t.advanced();
             t.user.expect(&a, [&a] {
                 typeAndLeave(a.universes[15], QStringLiteral("9"));
                 typeAndLeave(a.nodes[15], QStringLiteral("20"));
                 typeAndLeave(a.null[0], QStringLiteral("2"));
                 typeAndLeave(a.zig[1], QStringLiteral("4"));
                 typeAndLeave(a.grouping[2], QStringLiteral("2"));
                 typeAndLeave(a.brightness[3], QStringLiteral("80"));
                 click(a.reverse[4]);
                 click(a.btnOK);
             });
             t.showTabOf(t.config().btnAdvanced);
             click(t.config().btnAdvanced);
         },
         [](TGlintraCtrl& r) {
             r.AdvUniv[15] = 9;
             r.NumNodes[15] = 20;
             r.AdvNull[0] = 2;
             r.AdvZig[1] = 4;
             r.Grouping[2] = 2;
             r.Brightness[3] = 80;
             r.AdvReverse[4] = 1;
         }},
        {"4 outputs, per-output table", "Glintra 4", true,
         [](LegacyFlowTest& t) {
             TGlintraAdv& a = t.advanced();
             t.user.expect(&a, [&a] {
                 // A 4-output model shows only four rows. 600 nodes stays within its 680-pixel
                 // limit.
                 EXPECT_FALSE(a.nodes[4]->isVisible());
                 typeAndLeave(a.nodes[3], QStringLiteral("600"));
                 click(a.btnOK);
             });
             t.showTabOf(t.config().btnAdvanced);
             click(t.config().btnAdvanced);
         },
         [](TGlintraCtrl& r) { r.NumNodes[3] = 600; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts fresh, because the previous case's OK ends with a new search that
        // empties the list.
        start();
        sim::SimController legacy = legacyAt(2, c.replyText);
        if (c.advanced) {
            // With start universe and channel zero, the dialog opens with the per-output table
            // checked and shows 1 as the start universe. Outputs then keep their reported
            // addresses instead of the simple layout.
            legacy.rec.SacnUniv = 0;
            legacy.rec.SacnChan = 0;
        }
        legacy.rec.NumNodes[0] = 170;
        const TGlintraCtrl listed = list(legacy);
        const auto sent = okAfter(listed, [&] {
            EXPECT_EQ(config().checkAdv->isChecked(), c.advanced);
            if (c.advanced) {
                EXPECT_EQ(config().txtStartUniv->text(), "1");
            }
            c.edit(*this);
        });
        TGlintraCtrl expected = listed;
        if (!c.advanced) simpleOutputsOf170(expected);
        c.expected(expected);
        expectSent(sent, expected);
        // The new search follows.
        EXPECT_TRUE(form().PControllers().empty());
    }
}

TEST_F(LegacyFlowTest, NothingAnEarlierFlowLeftReachesTheNextMessage) {
    start();
    ControllerSocket current("127.0.0.2");
    // A current-protocol record, not a legacy one. Its flow enables every control that the legacy
    // flow below must hide or ignore.
    TGlintraCtrl currentRecord = controllerAt(2);
    currentRecord.HwRev = 5;
    currentRecord.FanTemp = 45;
    const TGlintraCtrl currentListed = list(currentRecord);
    // The current flow leaves Art-Net, "Hold Last Frame", every DMX512 output on, per-output
    // colour orders, the slow speed, the condensed outputs and a fan temperature behind.
    user.expect(&config(), [&] {
        TGlintraConfig& d = config();
        showTabOf(d.radioArtNet);
        click(d.radioArtNet);
        // Art-Net to sACN and back, so the protocol handlers run in both directions before ending
        // on Art-Net.
        click(d.radioSACN);
        click(d.radioArtNet);
        click(d.checkHoldFrame);
        // setChecked and setText change state directly, without clicks, leaving values behind even
        // where no user event would.
        d.switchOut[1]->setChecked(true);
        d.switchOut[3]->setChecked(true);
        showTabOf(d.checkAdvRGB);
        click(d.checkAdvRGB);
        d.radioSlow->setChecked(true);
        d.radioCondensed->setChecked(true);
        d.txtFan->setText(QStringLiteral("60"));
        click(d.btnCancel);
    });
    doubleClick(currentListed.CurrentIP);

    // A V1.2.8 "Glintra 4 Pro": none of those controls are offered, and OK sends what the
    // controller reported.
    sim::SimController legacy = legacyAt(3, "Glintra 4 Pro", u"V1.2.8");
    legacy.rec.Protocol = 0;
    legacy.rec.HoldLastFrame = 0;
    legacy.rec.DmxOutOn = {0, 0, 0, 0};
    legacy.rec.ProtocolSpeed = 1;
    legacy.rec.CondensedMode = 0;
    legacy.rec.RgbOrder = {1, 2, 0};
    legacy.rec.FanTemp = 40;
    legacy.rec.NumNodes[0] = 170;
    const TGlintraCtrl legacyListed = list(legacy);
    const auto sent = okAfter(legacyListed, [&] {
        EXPECT_FALSE(config().checkAdvRGB->isChecked());
        // {1,2,0} is item 4 in the three-byte scheme of this firmware, matching the ColourOrder
        // case.
        EXPECT_EQ(config().comboRGB->currentIndex(), 4);
    });
    TGlintraCtrl expected = legacyListed;
    simpleOutputsOf170(expected);
    expectSent(sent, expected);

    // And back: the current flow shows again what the legacy flow hid, disabled or fixed.
    const TGlintraCtrl again = list(currentRecord);
    // The current flow must restore what the legacy flow changed. That includes the taller LED
    // group (179 against 147), the enabled Test tab and the MAC taken from its record.
    openAndCancel(again.CurrentIP, [&] {
        TGlintraConfig& d = config();
        EXPECT_TRUE(shown(d.checkHoldFrame));
        EXPECT_TRUE(shown(d.checkAdvRGB));
        EXPECT_TRUE(d.lblRGB->isEnabled());
        EXPECT_TRUE(shown(d.radioStandard));
        EXPECT_TRUE(shown(d.trackClockSpeed));
        EXPECT_EQ(d.gboxLEDs->height(), 179);
        EXPECT_TRUE(d.TabControl1->isTabEnabled(d.TabControl1->indexOf(d.tabTest)));
        EXPECT_EQ(d.lblMAC->text(), "MAC: 02-47-4c-00-00-02");
        EXPECT_TRUE(advanced().grouping[0]->isEnabled());
        EXPECT_TRUE(advanced().brightness[3]->isEnabled());
        EXPECT_EQ(advanced().grouping[0]->text(), "1");
    });
}

TEST_F(LegacyFlowTest, DmxOutputsOfOlderFirmwareCanBeSetWhateverProtocolAnEarlierFlowChose) {
    start();
    sim::SimController artNet = legacyAt(2);
    artNet.rec.Protocol = 1;
    const TGlintraCtrl artNetListed = list(artNet);
    // On default legacy firmware, which has the protocol choice, Art-Net disables the DMX512
    // group.
    openAndCancel(artNetListed.CurrentIP, [&] { EXPECT_FALSE(config().gboxDMX->isEnabled()); });

    // Firmware with DMX512 outputs but without the protocol choice.
    sim::SimController older = legacyAt(3, "Glintra 16", u"V1.3.1");
    older.rec.NumNodes[0] = 170;
    const TGlintraCtrl listed = list(older);
    // V1.3.1 has DMX512 outputs but no protocol choice, so the group is enabled even though an
    // earlier flow left Art-Net selected.
    const auto sent = okAfter(listed, [&] {
        TGlintraConfig& d = config();
        EXPECT_TRUE(d.gboxDMX->isEnabled());
        showTabOf(d.txtOut[1]);
        typeAndLeave(d.txtOut[1], QStringLiteral("77"));
    });
    TGlintraCtrl expected = listed;
    simpleOutputsOf170(expected);
    expected.DmxOutUniv[1] = 77;
    expectSent(sent, expected);
}

TEST_F(LegacyFlowTest, LongRangeKeepsItsOwnOutputModeWhateverAnEarlierFlowLeft) {
    start();
    // Both modes are tried. Each time the earlier flow leaves the opposite radio checked, and the
    // hidden radio of the Long Range must not leak into its message.
    for (const uint8_t reported : {0, 1}) {
        SCOPED_TRACE(reported);
        // An earlier flow leaves the other output mode checked.
        sim::SimController earlier = legacyAt(static_cast<uint8_t>(10 + reported));
        earlier.rec.CondensedMode = reported == 0 ? 1 : 0;
        const TGlintraCtrl earlierListed = list(earlier);
        openAndCancel(earlierListed.CurrentIP,
                      [&] { EXPECT_EQ(config().radioCondensed->isChecked(), reported == 0); });

        sim::SimController longRange =
            legacyAt(static_cast<uint8_t>(20 + reported), "Glintra 16 LR");
        longRange.rec.CondensedMode = reported;
        longRange.rec.NumNodes[0] = 170;
        const TGlintraCtrl listed = list(longRange);
        const auto sent = okAfter(listed, [&] { EXPECT_FALSE(shown(config().radioCondensed)); });
        TGlintraCtrl expected = listed;
        simpleOutputsOf170(expected);
        expectSent(sent, expected);
        // A fresh start, because OK's new search emptied the list before the next iteration.
        start();
    }
}

TEST_F(LegacyFlowTest, SearchUnderTheOpenDialogKeepsTheEditedController) {
    start();
    ControllerSocket edited("127.0.0.2");
    ControllerSocket other("127.0.0.3");
    sim::SimController legacy = legacyAt(2);
    legacy.rec.NumNodes[0] = 170;
    const sim::SimController otherLegacy = legacyAt(3);
    const TGlintraCtrl listed = list(legacy);
    list(otherLegacy);
    // The edited controller holds row 0 before the search.
    ASSERT_EQ(indexOf(listed.CurrentIP), 0);
    user.expect(&config(), [&] {
        // A search while the dialog is open relists the other controller first, moving the edited
        // one out of row 0. The message must follow the edited record, not its old row.
        form().SearchDevices(true);
        list(otherLegacy);
        list(legacy);
        showTabOf(config().txtNickname);
        typeAndLeave(config().txtNickname, QStringLiteral("Edited"));
        click(config().btnOK);
    });
    doubleClick(listed.CurrentIP);
    EXPECT_TRUE(user.unexpected.empty());
    TGlintraCtrl expected = listed;
    simpleOutputsOf170(expected);
    expected.Nickname = golden::nicknameUnits("Edited");
    expectSent(takeSent(edited, listed.CurrentIP), expected);
    // Nothing reaches the controller that took over the edited one's row.
    EXPECT_TRUE(takeSent(other, otherLegacy.rec.CurrentIP).empty());
}

TEST_F(LegacyFlowTest, TestTabSendsTheLegacyTestMessage) {
    start();
    ControllerSocket controller("127.0.0.2");
    const TGlintraCtrl listed = list(legacyAt(2));
    openAndCancel(listed.CurrentIP, [&] {
        showTabOf(config().comboTestModes);
        // Choosing a mode sends the test message at once. Cancel afterwards adds nothing, so
        // exactly one datagram is expected.
        choose(config().comboTestModes, 2);
    });
    // Version byte 0, no MAC address, the mode and three colour bytes: a legacy reply carries
    // no test colour, so the record's is black.
    const Bytes red = {'V', 'o', 'r', 'n', 'e', 't', 'i', 'x', 0, 0, 8, 0, 2, 0, 0, 0};
    EXPECT_EQ(takeSent(controller, listed.CurrentIP), std::vector<Bytes>{red});
}

TEST_F(LegacyFlowTest, AutomaticPollWaitsWhileTheFlowRuns) {
    start();
    const TGlintraCtrl listed = list(legacyAt(2));
    auto* timer = form().findChild<QTimer*>("AutoPollTimer");
    ASSERT_NE(timer, nullptr);
    // A 60-second interval keeps the timer from firing during the test, so only the flow's own
    // stop and restart change isActive.
    control<QSpinBox>(&form(), "numAutoPollTime")->setValue(60000);
    control<QCheckBox>(&form(), "checkBoxAutoPoll")->click();
    ASSERT_TRUE(timer->isActive());
    // The timer is stopped while the dialog is open and running again after Cancel.
    openAndCancel(listed.CurrentIP, [&] { EXPECT_FALSE(timer->isActive()); });
    EXPECT_TRUE(timer->isActive());
}

TEST_F(LegacyFlowTest, UpdateFirmwareSendsTheLegacyRequestAndCancelSendsNothing) {
    start();
    ControllerSocket controller("127.0.0.2");
    const sim::SimController legacy = legacyAt(2);
    const TGlintraCtrl listed = list(legacy);
    // Editing and then cancelling sends nothing and keeps the controller listed.
    openAndCancel(listed.CurrentIP, [&] {
        showTabOf(config().txtNickname);
        typeAndLeave(config().txtNickname, QStringLiteral("Changed"));
    });
    EXPECT_TRUE(takeSent(controller, listed.CurrentIP).empty());
    EXPECT_EQ(form().PControllers().size(), 1u);
    // Asked to, it restarts into its bootloader and answers from there.
    controller.onDatagram = [&](const Bytes& d) {
        if (opcodeOf(d) == Opcode::Bootloader) replyFromBootloader(legacy);
    };

    user.expect(&config(), [&] {
        showTabOf(config().btnFirmware);
        // The firmware window opens from inside the dialog, so its script is registered within the
        // dialog's script.
        user.expect(firmwareWindow(), [&] { firmwareWindow()->reject(); });
        click(config().btnFirmware);
    });
    doubleClick(listed.CurrentIP);
    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    const auto sent = takeSent(controller, listed.CurrentIP);
    ASSERT_EQ(sent.size(), 1u);
    // The only datagram is the legacy bootloader request.
    EXPECT_EQ(sent[0], encodeBootloaderLegacy());
}

}  // namespace
}  // namespace glintra::test
