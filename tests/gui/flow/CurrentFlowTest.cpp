// The configuration flow of a current controller, from the double click on its row: the checks
// before any dialog opens, the network-only dialog, the full dialog as filled from the record,
// and what OK, Cancel and "Update Firmware" send.
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>

#include "FlowGuiTest.h"
#include "RecordExpect.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "protocol/CommandMessages.h"
#include "protocol/ConfigMessages.h"

namespace glintra::test {
namespace {

using golden::expectSameRecord;

// The exact question shown, as a Yes/No warning, when a current controller is off the adapter's
// network. The tests compare message texts word for word through shownTexts(), so any change to
// the program's wording has to be copied here.
const QString kChangeSettings = QStringLiteral(
    "The IP address settings of the device are not compatible with your PC's IP settings. Would "
    "you like to change the IP settings on the device so you can properly communicate with it?");
// Asked after No to the settings question. In these cases it follows only with the single-host
// adapter: Yes then opens the full dialog, and No ends the flow with nothing opened.
const QString kVpn =
    QStringLiteral("Possible VPN connection detected. Bypass network validation test?");
// Shown with Abort and Ignore for a controller in its bootloader that is off the adapter's
// network. Abort ends the flow; Ignore goes on to the firmware window.
const QString kBootloaderElsewhere = QStringLiteral(
    "The IP address of the device is not compatible with your computer's IP address. We "
    "recommend you abort and change your computer's IP address.");

// A controller on another network than the test adapter's 127.0.0.0/8: 127.0.1.0/24.
TGlintraCtrl elsewhere(uint8_t last) {
    TGlintraCtrl c = controllerAt(last);
    c.CurrentIP = {127, 0, 1, last};
    c.CurrentSM = {255, 255, 255, 0};
    return c;
}

// Collects the object names of the visible tabs in tab order. Hidden tabs still count in count(),
// so the check is per tab, and the result depends on the names and order of the tabs in
// TabControl1.
QStringList visibleTabs(TGlintraConfig& d) {
    QStringList tabs;
    for (int t = 0; t < d.TabControl1->count(); ++t) {
        if (d.TabControl1->isTabVisible(t)) tabs << d.TabControl1->widget(t)->objectName();
    }
    return tabs;
}

// Each test calls start() first, so every case begins with a freshly started form.
class CurrentFlowTest : public FlowTest {
  protected:
    // Runs the flow for a listed controller with the dialog closed by Cancel.
    void openAndCancel(const Ipv4& ip, std::function<void()> look = {}) {
        // The script is registered before the double click, so it runs while the configuration
        // dialog is up. `look` runs first, then Cancel closes the dialog and ends the flow.
        user.expect(&config(), [this, look] {
            if (look) look();
            click(config().btnCancel);
        });
        doubleClick(ip);
    }
};

TEST_F(CurrentFlowTest, ControllerInItsBootloaderGetsOnlyTheFirmwareWindow) {
    start();
    // `answers` queues the replies to message boxes in order. `warned` says whether the bootloader
    // warning appears, and `firmwareWindow` says whether the flow reaches that window.
    const struct {
        const char* name;
        TGlintraCtrl record;
        std::vector<MessageAnswer> answers;
        bool warned;
        bool firmwareWindow;
    } cases[] = {
        {"on the adapter's network", controllerAt(2), {}, false, true},
        {"elsewhere, Abort", elsewhere(3), {MessageAnswer::Abort}, true, false},
        {"elsewhere, Ignore", elsewhere(4), {MessageAnswer::Ignore}, true, true},
    };
    // The loop takes each case by value because it sets the Firmware field, and the array itself
    // is const.
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // This firmware text is what puts the controller in its bootloader for these tests.
        c.record.Firmware = u"Bootloader V1";
        // The socket records anything sent to the controller's own address, so the check at the
        // end of the loop can prove that no case sends it anything.
        ControllerSocket controller(addressText(c.record.CurrentIP).c_str());
        list(c.record);
        // Messages from the previous case are cleared, and only this case's answers are queued.
        // The first case queues none, since no warning is expected.
        messages.shown.clear();
        messages.answers.assign(c.answers.begin(), c.answers.end());
        int firmwareShown = 0;
        // The window script is registered only when the window is expected. Otherwise an
        // appearance of the window lands in user.unexpected and fails the next check.
        if (c.firmwareWindow) {
            user.expect(firmwareWindow(), [&] {
                ++firmwareShown;
                // Rejecting the window ends the flow, so the double click can return.
                firmwareWindow()->reject();
            });
        }
        doubleClick(c.record.CurrentIP);

        EXPECT_EQ(firmwareShown, c.firmwareWindow ? 1 : 0);
        EXPECT_TRUE(user.unexpected.empty()) << user.unexpected.front();
        EXPECT_EQ(shownTexts(), c.warned ? QStringList{kBootloaderElsewhere} : QStringList{});
        if (c.warned) {
            EXPECT_EQ(messages.shown[0].kind, MessageKind::WarningAbortIgnore);
        }
        // Even with Ignore, the bootloader flow sends nothing to the controller.
        EXPECT_TRUE(takeSent(controller, c.record.CurrentIP).empty());
    }
}

// The cases bracket the program's own version. 2.3.22 still opens and 2.3.23 does not, while
// 1.9.255 opens, which shows the whole triple is compared and not its last part alone. The refusal
// prints the required version as V2.3.23.
TEST_F(CurrentFlowTest, ProgramTooOldForTheControllerOpensNothing) {
    start();
    const struct {
        VersionTriple required;
        const char* message;  // nullptr: the dialog opens
    } cases[] = {
        {{2, 3, 22}, nullptr},
        {{1, 9, 255}, nullptr},
        {{2, 3, 23},
         "The device requires V2.3.23 or higher version of software to be properly configured. "
         "Please check for an updated version of this application."},
        {{2, 4, 0},
         "The device requires V2.4.0 or higher version of software to be properly configured. "
         "Please check for an updated version of this application."},
    };
    // Each case lists a new controller at the next address. The list is not reset between cases,
    // so their rows stay side by side.
    uint8_t last = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.required));
        TGlintraCtrl record = controllerAt(last++);
        record.MinHelmsaryVer = c.required;
        list(record);
        messages.shown.clear();
        bool opened = false;
        // When a refusal is expected, no script is registered. A dialog that opened anyway would
        // show up in user.unexpected.
        if (c.message) {
            doubleClick(record.CurrentIP);
        } else {
            openAndCancel(record.CurrentIP, [&] { opened = true; });
        }
        EXPECT_EQ(opened, c.message == nullptr);
        EXPECT_TRUE(user.unexpected.empty());
        if (c.message) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Information);
            EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
    }
}

TEST_F(CurrentFlowTest, ControllerOnAnotherNetworkAsksFirst) {
    // A single-host mask on 127.0.0.1. With this adapter a No to the settings question leads on to
    // the VPN question; with kLoopbackAdapter it does not.
    const AdapterEntry vpnAdapter{QStringLiteral("127.0.0.1"), QStringLiteral("255.255.255.255")};
    const struct {
        const char* name;
        AdapterEntry adapter;
        std::vector<MessageAnswer> answers;
        QStringList asked;
        bool dialog;
    } cases[] = {
        {"No", kLoopbackAdapter, {MessageAnswer::No}, {kChangeSettings}, false},
        {"No, VPN, Yes",
         vpnAdapter,
         {MessageAnswer::No, MessageAnswer::Yes},
         {kChangeSettings, kVpn},
         true},
        {"No, VPN, No",
         vpnAdapter,
         {MessageAnswer::No, MessageAnswer::No},
         {kChangeSettings, kVpn},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is started again for each case, with that case's single adapter.
        start({c.adapter});
        const TGlintraCtrl record = elsewhere(5);
        list(record);
        messages.shown.clear();
        messages.answers.assign(c.answers.begin(), c.answers.end());
        bool opened = false;
        if (c.dialog) {
            openAndCancel(record.CurrentIP, [&] {
                opened = true;
                // Bypassing the validation opens the full dialog with five tabs. It does not open
                // the network-only dialog that Yes leads to.
                EXPECT_EQ(visibleTabs(config()).size(), 5);
            });
        } else {
            doubleClick(record.CurrentIP);
        }
        EXPECT_EQ(opened, c.dialog);
        EXPECT_TRUE(user.unexpected.empty());
        EXPECT_EQ(shownTexts(), c.asked);
        // Every question in these cases is a Yes/No warning.
        for (const auto& shown : messages.shown) EXPECT_EQ(shown.kind, MessageKind::WarningYesNo);
    }
}

TEST_F(CurrentFlowTest, YesEditsOnlyTheNetworkSettingsAndBroadcastsThem) {
    start();
    // The network settings go to the broadcast address and not to the controller's off-network
    // address, so this socket is the one whose datagrams are checked.
    ControllerSocket broadcast("255.255.255.255");
    TGlintraCtrl record = elsewhere(5);
    // DHCP is on, so the dialog must show radioDHCP checked. The second flow then switches to
    // static, which is why the expected record ends with DHCP 0.
    record.DHCP = 1;
    // list() returns the record as it stands in the list. That copy is the base for the expected
    // datagram.
    const TGlintraCtrl listed = list(record);
    const TGlintraCtrl onNetwork = list(controllerAt(2));

    // Cancel sends nothing.
    messages.answers = {MessageAnswer::Yes};
    // Yes opens the dialog with only the network tab, and that tab is current. The address fields
    // show the stored static address, whose first part is 192, and not the current 127.0.1.5.
    user.expect(&config(), [&] {
        EXPECT_EQ(visibleTabs(config()), QStringList{"tabNetwork"});
        EXPECT_EQ(config().TabControl1->currentWidget(), config().tabNetwork);
        EXPECT_EQ(config().IP[0]->text(), "192");
        EXPECT_EQ(config().SM[2]->text(), "255");
        EXPECT_TRUE(config().radioDHCP->isChecked());
        click(config().btnCancel);
    });
    doubleClick(record.CurrentIP);
    // Cancel after Yes broadcasts nothing.
    EXPECT_TRUE(takeSent(broadcast, {255, 255, 255, 255}).empty());

    // The question is asked again on each double click, so each flow needs its own Yes.
    messages.answers = {MessageAnswer::Yes};
    user.expect(&config(), [&] {
        // Each address and mask part is typed into its own field and then left, one field after
        // another.
        const char* address[] = {"10", "20", "30", "40"};
        const char* mask[] = {"255", "255", "0", "0"};
        for (int k = 0; k < 4; ++k) {
            typeAndLeave(config().IP[k], QString::fromLatin1(address[k]));
            typeAndLeave(config().SM[k], QString::fromLatin1(mask[k]));
        }
        click(config().radioStatic);
        click(config().btnOK);
    });
    doubleClick(record.CurrentIP);
    EXPECT_TRUE(user.unexpected.empty());

    // Only the static address, the mask and DHCP differ from the listed record. A single datagram
    // equal to encodeNetworkSettings of that record shows every other field went out unchanged.
    TGlintraCtrl expected = listed;
    expected.StaticIP = {10, 20, 30, 40};
    expected.SM = {255, 255, 0, 0};
    expected.DHCP = 0;
    const auto sent = takeSent(broadcast, {255, 255, 255, 255});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], *encodeNetworkSettings(expected));
    // No search follows: the list still holds both controllers.
    EXPECT_EQ(form().PControllers().size(), 2u);
    // The listed record itself now holds the new static address, without any new search.
    EXPECT_EQ(form().controller(indexOf(record.CurrentIP))->StaticIP, expected.StaticIP);

    // The next full flow shows every tab again.
    openAndCancel(onNetwork.CurrentIP, [&] {
        // All five tabs, in this order. The network-only mode does not carry over into the next
        // dialog.
        EXPECT_EQ(visibleTabs(config()),
                  (QStringList{"tabNetwork", "tabControl", "tabLED", "tabTest", "tabMisc"}));
    });
}

TEST_F(CurrentFlowTest, NoAdapterCountsAsAnotherNetwork) {
    // No adapter: "None Found" has no network or mask; the endpoint still listens on every
    // address, so controllers can be listed.
    start({});
    // With no adapter there is no network to match, so every controller counts as off the network.
    ASSERT_TRUE(form().AdapterNetworks().empty());
    TGlintraCtrl record = controllerAt(2);
    TGlintraCtrl bootloader = controllerAt(3);
    bootloader.Firmware = u"Bootloader";
    list(record);
    list(bootloader);

    // No ends the first flow and Abort ends the second. Both warnings are shown, in that order,
    // and no dialog or window opens.
    messages.answers = {MessageAnswer::No};
    doubleClick(record.CurrentIP);
    messages.answers = {MessageAnswer::Abort};
    doubleClick(bootloader.CurrentIP);
    EXPECT_EQ(shownTexts(), (QStringList{kChangeSettings, kBootloaderElsewhere}));
    EXPECT_TRUE(user.unexpected.empty());
}

// The cases show the test mode read as a position in the mode list. Version 7 offers 8 modes, so
// mode 7 is shown and mode 8 is refused; version 8 offers 9 modes, so mode 8 is shown and mode 9
// is refused.
TEST_F(CurrentFlowTest, UnknownTestModeOpensNothing) {
    start();
    const struct {
        uint8_t version;
        uint8_t testMode;
        const char* shown;  // nullptr: "Device running unknown test mode." and no dialog
    } cases[] = {
        {7, 7, "Color Fade"},
        {7, 8, nullptr},
        {8, 8, "Single Pixel"},
        {8, 9, nullptr},
    };
    uint8_t last = 2;
    for (const auto& c : cases) {
        // The trace names a case as, for example, "7 running 8".
        SCOPED_TRACE(std::to_string(c.version) + " running " + std::to_string(c.testMode));
        TGlintraCtrl record = controllerAt(last++);
        record.QuorvaneProtVer = c.version;
        record.TestMode = c.testMode;
        list(record);
        messages.shown.clear();
        bool opened = false;
        if (c.shown) {
            openAndCancel(record.CurrentIP, [&] {
                opened = true;
                // The combo holds 9 entries from protocol version 8 on, and 8 before that.
                EXPECT_EQ(config().comboTestModes->count(), c.version >= 8 ? 9 : 8);
                EXPECT_EQ(config().comboTestModes->currentText(), QString::fromLatin1(c.shown));
                EXPECT_EQ(config().lblCurrentTest->text(), QString::fromLatin1(c.shown));
            });
        } else {
            doubleClick(record.CurrentIP);
        }
        EXPECT_EQ(opened, c.shown != nullptr);
        EXPECT_TRUE(user.unexpected.empty());
        if (!c.shown) {
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].kind, MessageKind::Error);
            EXPECT_EQ(messages.shown[0].text, "Device running unknown test mode.");
        }
    }
}

TEST_F(CurrentFlowTest, DialogShowsTheRecord) {
    start();
    // isVisibleTo(parent) ignores whether the tab or dialog is on screen, so widgets on tabs that
    // are not current can still be checked.
    const auto shown = [](QWidget* w) { return w->isVisibleTo(w->parentWidget()); };

    // A version-5 controller of brand 1: no white gamma, per-output colour orders, the
    // per-output table, no fan control, three banks, no DMX512 outputs, BNM chosen.
    TGlintraCtrl older = controllerAt(2);
    // Each field below drives one check in the script. Protocol 2 selects BNM, SimpleConfig 0
    // ticks checkAdv, unequal colour orders tick checkAdvRGB, and HwRev 4 hides the fan row.
    older.QuorvaneProtVer = 5;
    older.Firmware = u"V2.0.7";
    older.Brand = 1;
    older.Protocol = 2;
    older.SimpleConfig = 0;
    older.AdvRgbOrder = {2, 2, 5, 2};
    // Gamma is held in tenths: 18 shows as 1.8 in the edit and 1.8 on the slider. The unequal
    // values turn the slider lock off.
    older.Gamma = {18, 22, 25, 30};
    older.HwRev = 4;
    older.NumBanks = 3;
    // Voltage is also in tenths: 121 shows as 12.1V, and 0 shows as "Off". With NumBanks 3, labels
    // 0 to 2 are shown and the fourth is hidden.
    older.Voltage = {121, 0, 119, 0};
    older.DMXOutputs = 0;
    list(older);
    // A lock left on by an earlier dialog does not move the loaded values.
    config().switchLockSliders->setChecked(true);
    openAndCancel(older.CurrentIP, [&] {
        TGlintraConfig& d = config();
        EXPECT_TRUE(d.radioBNM->isChecked());
        EXPECT_TRUE(shown(d.radioBNM));
        EXPECT_FALSE(d.gboxDMX->isEnabled());
        EXPECT_FALSE(shown(d.gboxDMX));
        EXPECT_TRUE(d.checkAdv->isChecked());
        EXPECT_TRUE(d.btnAdvanced->isEnabled());
        EXPECT_EQ(d.txtStartUniv->text(), "1");
        EXPECT_FALSE(d.txtStartUniv->isEnabled());
        EXPECT_TRUE(d.checkAdvRGB->isChecked());
        EXPECT_FALSE(d.comboRGB->isEnabled());
        EXPECT_EQ(d.comboRGB->currentIndex(), 0);
        EXPECT_EQ(d.txtGamma[0]->text(), dec("1.8"));
        EXPECT_EQ(d.txtGamma[1]->text(), dec("2.2"));
        EXPECT_EQ(d.txtGamma[2]->text(), dec("2.5"));
        EXPECT_DOUBLE_EQ(d.trackGamma[0]->decimalValue(), 1.8);
        EXPECT_FALSE(d.switchLockSliders->isChecked());
        EXPECT_FALSE(shown(d.txtGamma[3]));
        EXPECT_FALSE(shown(d.txtFan));
        // The layout shifts when the fan row appears. The misc group is 150 high here and 187 with
        // a fan, and the voltage group moves from 237 to 274: the same 37 pixels.
        EXPECT_EQ(d.gboxMisc->height(), 150);
        EXPECT_EQ(d.gboxFirmware->y(), 159);
        EXPECT_EQ(d.gboxVoltage->y(), 237);
        EXPECT_EQ(d.lblVolt[0]->text(), dec("12.1V"));
        EXPECT_EQ(d.lblVolt[1]->text(), "Off");
        EXPECT_EQ(d.lblVolt[2]->text(), dec("11.9V"));
        EXPECT_TRUE(shown(d.lblVolt[2]));
        EXPECT_FALSE(shown(d.lblVolt[3]));
        EXPECT_FALSE(d.btnIdentifyStart->isEnabled());
        EXPECT_EQ(d.lblMAC->text(), "MAC: 02-47-4c-00-00-02");
        EXPECT_EQ(d.lblFirmware->text(), "V2.0.7");
        EXPECT_EQ(d.comboChip->itemText(1), "APA102");
    });

    // A version-8 controller with fan control, equal gammas and two DMX512 outputs.
    TGlintraCtrl newer = controllerAt(3);
    // Protocol 1 selects Art-Net, and the BNM choice is hidden for this controller.
    newer.Protocol = 1;
    // The temperature shows as 45 in the edit, and as 45 × 9 / 5 + 32 = 113 °F in the label.
    newer.FanTemp = 45;
    list(newer);
    openAndCancel(newer.CurrentIP, [&] {
        TGlintraConfig& d = config();
        EXPECT_TRUE(d.radioArtNet->isChecked());
        EXPECT_FALSE(shown(d.radioBNM));
        EXPECT_TRUE(d.gboxDMX->isEnabled());
        EXPECT_TRUE(shown(d.txtOut[1]));
        EXPECT_FALSE(shown(d.txtOut[2]));
        EXPECT_EQ(d.txtOut[0]->text(), "5");
        EXPECT_TRUE(d.switchOut[0]->isChecked());
        EXPECT_FALSE(d.checkAdv->isChecked());
        EXPECT_EQ(d.txtStartUniv->text(), "1");
        EXPECT_EQ(d.txtNodes->text(), "170");
        EXPECT_FALSE(d.checkAdvRGB->isChecked());
        EXPECT_TRUE(d.switchLockSliders->isChecked());
        EXPECT_TRUE(shown(d.txtGamma[3]));
        EXPECT_TRUE(shown(d.txtFan));
        EXPECT_EQ(d.txtFan->text(), "45");
        EXPECT_EQ(d.lblTempF->text(), QString::fromUtf8("113 °F"));
        EXPECT_EQ(d.gboxMisc->height(), 187);
        EXPECT_EQ(d.gboxVoltage->y(), 274);
        EXPECT_TRUE(d.btnIdentifyStart->isEnabled());
        EXPECT_EQ(d.txtNickname->text(), "Stage");
    });
    EXPECT_TRUE(user.unexpected.empty());
}

class ReadBackTest : public CurrentFlowTest {
  public:
    // Runs the flow for `record` with `edit` as the user's work in the dialog, then OK; returns
    // the record as it stood when the configuration reached the controller.
    TGlintraCtrl okAfter(const TGlintraCtrl& listed, std::function<void()> edit) {
        // The socket takes whatever the flow sends to the controller's address. Its hook runs as
        // each datagram arrives.
        ControllerSocket controller(addressText(listed.CurrentIP).c_str());
        std::optional<TGlintraCtrl> atArrival;
        // The hook copies the selected record at the moment the configuration arrives. Afterwards
        // the search empties the list, so this is the only chance to see what OK stored.
        controller.onDatagram = [&](const Bytes& d) {
            // The flow waits before its search, handling datagrams meanwhile: the record is
            // still listed when the configuration arrives.
            if (opcodeOf(d) != Opcode::Config) return;
            if (const TGlintraCtrl* r = form().controller(form().SelectedController())) {
                atArrival = *r;
            }
        };
        user.expect(&config(), [&] {
            edit();
            click(config().btnOK);
        });
        doubleClick(listed.CurrentIP);
        EXPECT_TRUE(user.allScriptsRan());
        EXPECT_TRUE(user.unexpected.empty());

        // Exactly one configuration must arrive, and its bytes must equal the encoding of the
        // record as stored. If either is missing, a default record is returned after the failed
        // checks.
        const auto configs = controller.withOpcode(Opcode::Config);
        EXPECT_EQ(configs.size(), 1u);
        EXPECT_TRUE(atArrival.has_value())
            << "the record was gone before the configuration arrived";
        if (configs.empty() || !atArrival) return {};
        EXPECT_EQ(configs[0], *encodeConfig(*atArrival));
        // Then a new search: the list starts again (nobody answers here).
        EXPECT_TRUE(form().PControllers().empty());
        return *atArrival;
    }

    // The tab holding the combo is shown first, so the choice is made on the visible tab.
    void chooseIn(QComboBox* list, int index) {
        showTabOf(list);
        choose(list, index);
    }
};

TEST_F(ReadBackTest, OkStoresWhatTheDialogShows) {
    start();
    ControllerSocket broadcast("255.255.255.255");
    const TGlintraCtrl listed = list(controllerAt(2));
    // Nothing is edited, yet OK still sets four usable outputs and a simple start of universe 1,
    // channel 1.
    const TGlintraCtrl stored = okAfter(listed, [] {});

    TGlintraCtrl expected = listed;
    expected.NumUsableOutputs = 4;
    expected.SacnUniv = 1;  // the simple start, kept as a working value
    expected.SacnChan = 1;
    expectSameRecord(stored, expected);
    // The search after OK goes out as a broadcast poll request.
    ASSERT_TRUE(waitFor([&] { return !broadcast.withOpcode(Opcode::PollRequest).empty(); }));
}

TEST_F(ReadBackTest, OkReadsEveryControlBack) {
    // A 45-character paste keeps its first 39 characters. In the second case a 40-character
    // nickname from the controller also loses its last character, so 39 is the stored length.
    const QString fortyFive = QStringLiteral("Forty-five characters: 0123456789abcdefghijkl");
    ASSERT_EQ(fortyFive.size(), 45);
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    const struct {
        const char* name;
        std::function<void(TGlintraCtrl&)> record;
        std::function<void(ReadBackTest&)> edit;
        std::function<void(TGlintraCtrl&)> expected;
    } cases[] = {
        {"network, simple outputs, protocol, DMX512, chip, clock, order, gamma, nickname, fan",
         [](TGlintraCtrl&) {},
         [&fortyFive](ReadBackTest& t) {
             TGlintraConfig& d = t.config();
             const char* address[] = {"10", "1", "2", "3"};
             const char* mask[] = {"255", "255", "0", "0"};
             t.showTabOf(d.IP[0]);
             for (int k = 0; k < 4; ++k) {
                 typeAndLeave(d.IP[k], QString::fromLatin1(address[k]));
                 typeAndLeave(d.SM[k], QString::fromLatin1(mask[k]));
             }
             click(d.radioDHCP);
             t.showTabOf(d.txtStartUniv);
             typeAndLeave(d.txtStartUniv, QStringLiteral("7"));
             typeAndLeave(d.txtStartChan, QStringLiteral("4"));
             typeAndLeave(d.txtNodes, QStringLiteral("100"));
             click(d.radioArtNet);
             click(d.checkHoldFrame);
             click(d.switchOut[1]);
             typeAndLeave(d.txtOut[1], QStringLiteral("12"));
             t.chooseIn(d.comboChip, 1);  // APA102: adjustable clock
             slideTo(d.trackClockSpeed, 10);
             t.chooseIn(d.comboRGB, 2);
             // The lock goes off, so each gamma can be typed on its own. 2.34 is stored as 23 and
             // 1.5 as 15, while the untouched colours keep 22.
             click(d.switchLockSliders);  // on for equal gammas: off to set one colour
             typeAndLeave(d.txtGamma[0], dec("2.34"));
             typeAndLeave(d.txtGamma[3], dec("1.5"));
             t.showTabOf(d.txtNickname);
             QApplication::clipboard()->setText(fortyFive);
             typeInto(d.txtNickname, QString());
             QTest::keyClick(d.txtNickname, Qt::Key_V, Qt::ControlModifier);
             click(d.btnFanUp);
         },
         [&fortyFive](TGlintraCtrl& r) {
             r.StaticIP = {10, 1, 2, 3};
             r.SM = {255, 255, 0, 0};
             r.DHCP = 1;
             r.SacnUniv = 7;
             r.SacnChan = 4;
             r.Protocol = 1;
             r.HoldLastFrame = 1;
             r.DmxOutOn = {1, 1, 0, 0};
             r.DmxOutUniv = {5, 12, 0, 0};
             r.DriverChip = 1;
             r.ProtocolSpeed = 10;
             // With the per-output order box off, choosing order 2 in the combo sets all four
             // outputs to 2.
             for (int i = 0; i < 4; ++i) r.AdvRgbOrder[i] = 2;
             r.Gamma = {23, 22, 22, 15};
             r.Nickname.fill(0);
             for (int k = 0; k < 39; ++k) r.Nickname[k] = fortyFive[k].unicode();
             r.FanTemp = 46;
             // 100 pixels of 3 channels per output, laid end to end from universe 7, channel 4.
             for (int i = 0; i < 4; ++i) r.NumNodes[i] = 100;
             // 100 pixels of 3 channels use 300 channels each. The offsets fit 510 channels to a
             // universe: 4 + 300 = 304 stays in universe 7, 304 + 300 = 604 − 510 = 94 goes into
             // universe 8, and 94 + 300 = 394 stays there.
             const uint16_t universes[] = {7, 7, 8, 8};
             const uint16_t channels[] = {4, 304, 94, 394};
             for (int i = 0; i < 4; ++i) {
                 r.AdvUniv[i] = universes[i];
                 r.AdvChan[i] = channels[i];
             }
         }},
        {"per-output table, per-output orders, static address, nickname from the controller",
         [&forty](TGlintraCtrl& r) {
             r.SimpleConfig = 0xFF;
             r.DHCP = 1;
             for (int k = 0; k < 40; ++k) r.Nickname[k] = forty[k].unicode();
         },
         [](ReadBackTest& t) {
             TGlintraConfig& d = t.config();
             t.showTabOf(d.radioStatic);
             click(d.radioStatic);
             t.showTabOf(d.checkAdv);
             click(d.checkAdv);
             TGlintraAdv& a = t.advanced();
             // The scripts for the nested dialogs are registered inside the configuration script,
             // each before the click on the button that opens its dialog.
             t.user.expect(&a, [&a] {
                 typeAndLeave(a.universes[1], QStringLiteral("9"));
                 typeAndLeave(a.nodes[2], QStringLiteral("50"));
                 typeAndLeave(a.null[0], QStringLiteral("2"));
                 typeAndLeave(a.zig[3], QStringLiteral("4"));
                 typeAndLeave(a.grouping[1], QStringLiteral("2"));
                 typeAndLeave(a.brightness[2], QStringLiteral("80"));
                 click(a.reverse[3]);
                 click(a.btnOK);
             });
             click(d.btnAdvanced);
             t.showTabOf(d.checkAdvRGB);
             click(d.checkAdvRGB);
             TGlintraAdvRGB& rgb = t.advancedRgb();
             t.user.expect(&rgb, [&rgb] {
                 choose(rgb.AdvRGB[1], 3);
                 click(rgb.btnOK);
             });
             click(d.btnAdvancedRGB);
         },
         [&forty](TGlintraCtrl& r) {
             r.SimpleConfig = 0xC6;
             r.DHCP = 0;
             // In the per-output case the simple start becomes 0/0, overriding the default copied
             // from output 0.
             r.SacnUniv = 0;
             r.SacnChan = 0;
             r.AdvUniv[1] = 9;
             r.NumNodes[2] = 50;
             r.AdvNull[0] = 2;
             r.AdvZig[3] = 4;
             r.Grouping[1] = 2;
             r.Brightness[2] = 80;
             r.AdvReverse[3] = 1;
             r.AdvRgbOrder[1] = 3;
             r.Nickname[39] = 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        TGlintraCtrl record = controllerAt(2);
        c.record(record);
        const TGlintraCtrl listed = list(record);
        const TGlintraCtrl stored = okAfter(listed, [&] { c.edit(*this); });

        TGlintraCtrl expected = listed;
        expected.NumUsableOutputs = 4;
        // By default the simple start takes the start of output 0. Each case's function may
        // overwrite any field afterwards.
        expected.SacnUniv = listed.AdvUniv[0];
        expected.SacnChan = listed.AdvChan[0];
        c.expected(expected);
        expectSameRecord(stored, expected);
    }
}

TEST_F(ReadBackTest, FanTemperatureOnOk) {
    const struct {
        const char* name;
        uint8_t hwRev;
        uint8_t fanTemp;
        const char* leftInTheEdit;  // by the user, or by an earlier dialog when the row is hidden
        uint8_t stored;
    } cases[] = {
        {"typed", 5, 45, "50", 50},
        {"no number", 5, 45, "", 35},
        {"no fan control on this hardware", 4, 40, "50", 40},
        {"fan control off", 5, 255, "50", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        TGlintraCtrl record = controllerAt(2);
        record.HwRev = c.hwRev;
        record.FanTemp = c.fanTemp;
        const TGlintraCtrl listed = list(record);
        const QString left = QString::fromLatin1(c.leftInTheEdit);
        // The text is set before the flow. In the cases where the fan row is hidden, it stands for
        // text left behind by an earlier dialog.
        config().txtFan->setText(left);
        const TGlintraCtrl stored = okAfter(listed, [&] {
            TGlintraConfig& d = config();
            // Hidden row: the edit keeps the preset text, and the stored value must ignore it. It
            // stays 40 on hardware without fan control and 255 with fan control off.
            if (!d.txtFan->isVisibleTo(d.gboxMisc)) return;
            // A click on OK that leaves the edit as it is, as a keyboard shortcut would.
            d.txtFan->setText(left);
        });
        EXPECT_EQ(stored.FanTemp, c.stored);
    }
}

TEST_F(CurrentFlowTest, CancelSendsNothingAndKeepsTheList) {
    start();
    ControllerSocket controller("127.0.0.2");
    const TGlintraCtrl listed = list(controllerAt(2));
    openAndCancel(listed.CurrentIP, [&] {
        showTabOf(config().txtNickname);
        typeAndLeave(config().txtNickname, QStringLiteral("Changed"));
    });
    // Cancel sends nothing and leaves the typed nickname out of the listed record.
    EXPECT_TRUE(takeSent(controller, listed.CurrentIP).empty());
    ASSERT_EQ(form().PControllers().size(), 1u);
    EXPECT_EQ(form().PControllers()[0].Nickname, listed.Nickname);
}

TEST_F(CurrentFlowTest, OutputModeChangesTheDraftNeverTheListedRecord) {
    start();
    // Eight outputs on an expandable chip: four in use in the normal mode, eight expanded.
    TGlintraCtrl record = controllerAt(2);
    // One entry is appended to each per-driver list, with expandable set, and the driver count is
    // raised to match. DriverChip then selects a driver by its index.
    record.NumStrings = 8;
    record.DriverNames.emplace_back(u"UCS8904");
    record.DriverType.push_back(2);
    record.DriverSpeed.push_back(2);
    record.DriverExpandable.push_back(1);
    record.NumDrivers = 3;
    record.DriverChip = 2;
    const TGlintraCtrl listed = list(record);
    TGlintraCtrl announced = listed;
    // The announcement differs from the listed record only in TestModeCols. After Cancel, the
    // listed record must equal it: it took the announcement but none of the draft's changes.
    announced.TestModeCols = {10, 20, 30, 0};
    const auto listedNow = [&] { return form().controller(indexOf(listed.CurrentIP)); };

    openAndCancel(listed.CurrentIP, [&] {
        TGlintraConfig& d = config();
        // While the dialog is open, edits go to a separate draft. The listed record keeps its
        // usable outputs and mode.
        ASSERT_NE(form().configDraft(), nullptr);
        EXPECT_EQ(form().configDraft()->record.NumUsableOutputs, 4);
        showTabOf(d.radioCondensed);
        click(d.radioCondensed);
        EXPECT_EQ(d.radioCondensed->text(), "Expanded");
        EXPECT_EQ(form().configDraft()->record.NumUsableOutputs, 8);
        ASSERT_NE(listedNow(), nullptr);
        EXPECT_EQ(listedNow()->NumUsableOutputs, listed.NumUsableOutputs);
        EXPECT_EQ(listedNow()->CondensedMode, listed.CondensedMode);
        // The Test tab offers the outputs the draft has in use.
        announce(announced);
        // The announcement is handled asynchronously, so the maximum is waited for. It follows the
        // draft's eight outputs, not the listed record's four.
        EXPECT_TRUE(waitFor([&] { return d.numboxTestOutput->maximum() == 8; }));
    });

    ASSERT_NE(listedNow(), nullptr);
    expectSameRecord(*listedNow(), announced);
}

TEST_F(CurrentFlowTest, UpdateFirmwareSwitchesTheControllerThenShowsTheFirmwareWindow) {
    start();
    ControllerSocket controller("127.0.0.2");
    const TGlintraCtrl listed = list(controllerAt(2));
    PeerSocket peer("127.0.0.2");
    // The controller answers the request with a diagnostic message while the program waits for
    // it to restart: the wait keeps handling datagrams.
    // It then answers from its bootloader, which the program waits for before the window.
    controller.onDatagram = [&](const Bytes& d) {
        if (opcodeOf(d) != Opcode::Bootloader) return;
        sim::SimController c;
        c.rec = listed;
        peer.sendTo("127.0.0.1", sim::diagnosticMessage(c, 2, "restarting"));
        replyFromBootloader(c);
    };
    auto* diagnostics = control<QTableWidget>(&form(), "gridDiagnostic");
    std::optional<bool> firmwareWindowOpenAtMessage;
    // Each inserted diagnostic row records whether the firmware window was already visible. The
    // expected false shows the message was handled during the wait, before the window opened.
    QObject::connect(diagnostics->model(), &QAbstractItemModel::rowsInserted,
                     [&] { firmwareWindowOpenAtMessage = firmwareWindow()->isVisible(); });
    std::vector<Bytes> sentBeforeWindow;
    user.expect(&config(), [&] {
        showTabOf(config().btnFirmware);
        user.expect(firmwareWindow(), [&] {
            // When the window opens, the controller has received exactly one datagram: the
            // bootloader request.
            sentBeforeWindow = controller.received;
            firmwareWindow()->reject();
        });
        click(config().btnFirmware);
    });
    doubleClick(listed.CurrentIP);

    EXPECT_TRUE(user.allScriptsRan());
    EXPECT_TRUE(user.unexpected.empty());
    ASSERT_EQ(sentBeforeWindow.size(), 1u);
    EXPECT_EQ(sentBeforeWindow[0], *encodeBootloader(listed));
    EXPECT_EQ(firmwareWindowOpenAtMessage, std::optional<bool>(false));
    // Nothing of the dialog is read back or sent, and the list stays.
    EXPECT_EQ(takeSent(controller, listed.CurrentIP).size(), 1u);
    EXPECT_EQ(form().PControllers().size(), 1u);
}

TEST_F(CurrentFlowTest, SearchUnderTheOpenDialogKeepsTheEditedController) {
    const struct {
        const char* name;
        bool relisted;  // the edited controller answers the search
    } cases[] = {{"listed again at another index", true}, {"gone", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        ControllerSocket edited("127.0.0.2");
        ControllerSocket other("127.0.0.3");
        const TGlintraCtrl otherRecord = controllerAt(3);
        const TGlintraCtrl listed = list(controllerAt(2));
        list(otherRecord);
        // Before the search the edited controller is first in the list. After the rebuild it is
        // second, or gone.
        ASSERT_EQ(indexOf(listed.CurrentIP), 0);

        user.expect(&config(), [&] {
            // The list is cleared and rebuilt under the dialog, the other controller first.
            form().SearchDevices(true);
            list(otherRecord);
            if (c.relisted) list(listed);
            showTabOf(config().txtNickname);
            typeAndLeave(config().txtNickname, QStringLiteral("Edited"));
            click(config().btnOK);
        });
        doubleClick(listed.CurrentIP);

        EXPECT_TRUE(user.unexpected.empty());
        const auto configs = takeSent(edited, listed.CurrentIP);
        EXPECT_TRUE(takeSent(other, otherRecord.CurrentIP).empty());
        if (c.relisted) {
            ASSERT_EQ(configs.size(), 1u);
            TGlintraCtrl expected = listed;
            expected.NumUsableOutputs = 4;
            expected.SacnUniv = 1;
            expected.SacnChan = 1;
            expected.Nickname.fill(0);
            // "Edited" is six characters long. The rest of the nickname stays zero from the fill.
            for (int k = 0; k < 6; ++k) expected.Nickname[k] = u"Edited"[k];
            EXPECT_EQ(configs[0], *encodeConfig(expected));
        } else {
            // Gone: nothing is sent to either controller. The other controller's record, now in
            // the edited one's place, keeps its own nickname.
            EXPECT_TRUE(configs.empty());
            // Nothing was stored in the record that took the edited one's place.
            ASSERT_EQ(form().PControllers().size(), 1u);
            EXPECT_EQ(form().PControllers()[0].Nickname, otherRecord.Nickname);
        }
    }
}

TEST_F(CurrentFlowTest, AutomaticPollWaitsWhileAFlowRuns) {
    start();
    const TGlintraCtrl listed = list(controllerAt(2));
    auto* timer = form().findChild<QTimer*>("AutoPollTimer");
    ASSERT_NE(timer, nullptr);
    // Long enough for the poll not to empty the list before the double click.
    control<QSpinBox>(&form(), "numAutoPollTime")->setValue(60000);
    control<QCheckBox>(&form(), "checkBoxAutoPoll")->click();
    ASSERT_TRUE(timer->isActive());
    // The timer is stopped while the dialog is up and running again once the flow ends.
    openAndCancel(listed.CurrentIP, [&] { EXPECT_FALSE(timer->isActive()); });
    EXPECT_TRUE(timer->isActive());
}

}  // namespace
}  // namespace glintra::test
