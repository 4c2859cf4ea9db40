/*
 * Builds fixtures for the configuration dialogs. currentController fills a controller record with
 * fixed network, output and driver values. EditorWindows builds a config draft from that record
 * through makeConfigDraft and binds `record` to the draft's record, so the three dialogs and the
 * selected-record callback all work on that one record. The context callbacks are set before any
 * dialog is constructed, because each dialog receives the context when it is built. fillLikeAFlow
 * pushes the record into the widgets in a fixed order: the advanced dialogs' arrays are
 * initialised first and their forms are filled last, so each derived control sees the values set
 * before it.
 */
#include "EditorWindows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "model/ColourOrders.h"

namespace glintra::test {

namespace {

// Converts each string in order; an empty input gives an empty vector. It turns the colour-order
// lists into the QString lists the context hands out.
std::vector<QString> qstrings(const std::vector<std::string>& texts) {
    std::vector<QString> result;
    for (const auto& t : texts) result.push_back(QString::fromStdString(t));
    return result;
}

// Formats a value kept in tenths with one decimal in the default locale, e.g. 22 becomes "2.2", or
// "2,2" where the locale uses a comma.
QString oneDecimal(int tenths) {
    return QLocale().toString(tenths / 10.0, 'f', 1);
}

}  // namespace

// NumStrings and NumUsableOutputs both take `outputs` narrowed to uint8_t, so a count above 255
// wraps. The per-output arrays below are filled for all kMaxOutputs entries whatever the count.
TGlintraCtrl currentController(int outputs, std::initializer_list<Driver> drivers) {
    TGlintraCtrl c;
    c.QuorvaneProtVer = 8;
    c.CurrentIP = {192, 168, 1, 20};
    c.StaticIP = {192, 168, 1, 20};
    c.SM = {255, 255, 255, 0};
    c.MAC = {0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f};
    c.Firmware = u"V2.1.4";
    c.NumStrings = static_cast<uint8_t>(outputs);
    c.NumUsableOutputs = static_cast<uint8_t>(outputs);
    c.MaxPixels = 680;
    c.SimpleConfig = 1;
    c.DMXOutputs = 4;
    c.DmxSacnCapable = true;
    c.NumBanks = 2;
    c.Voltage = {121, 119, 0, 0};
    c.HwRev = 5;
    c.FanTemp = 45;
    c.Gamma = {22, 22, 22, 22};
    // Every output starts at universe 1, channel 1, with 170 nodes, grouping 1 and brightness 100,
    // so all outputs agree until a test changes one.
    for (std::size_t i = 0; i < kMaxOutputs; ++i) {
        c.AdvUniv[i] = 1;
        c.AdvChan[i] = 1;
        c.NumNodes[i] = 170;
        c.Grouping[i] = 1;
        c.Brightness[i] = 100;
    }
    // The four driver vectors grow in parallel, so index i of each one describes the i-th chip
    // given.
    for (const Driver& d : drivers) {
        c.DriverNames.emplace_back(d.name);
        c.DriverType.push_back(d.type);
        c.DriverSpeed.push_back(d.speed);
        c.DriverExpandable.push_back(d.expandable);
    }
    // Counts the chips actually added; more than 255 would wrap in the cast.
    c.NumDrivers = static_cast<uint8_t>(c.DriverNames.size());
    return c;
}

// `record` is bound to draft.record in the initializer list, which relies on `draft` being
// declared before `record` in the class.
EditorWindows::EditorWindows(TGlintraCtrl controller)
    : draft(config::makeConfigDraft(controller)), record(draft.record) {
    // The callbacks capture `this`, so the context is only usable while this object lives at its
    // original address.
    context.selectedRecord = [this] { return &record; };
    // The draft goes with the selected record: a test that takes the record away takes both.
    context.configDraft = [this]() -> config::ConfigDraft* {
        return context.selectedRecord() ? &draft : nullptr;
    };
    // The colour-order lists are rebuilt on every call, not cached.
    context.rgbList = [] { return qstrings(buildRgbList()); };
    context.rgbwList = [] { return qstrings(buildRgbwList()); };
    // The dialogs are created only now, after every context callback is in place, since each one
    // takes the context at construction.
    config = std::make_unique<TGlintraConfig>(context);
    advanced = std::make_unique<TGlintraAdv>(context);
    advancedRgb = std::make_unique<TGlintraAdvRGB>(context);
    // The advanced dialogs stay owned by this object's unique_ptrs; the configuration dialog only
    // receives raw pointers to them.
    config->attachAdvancedDialogs(advanced.get(), advancedRgb.get());
}

void EditorWindows::fillLikeAFlow() {
    TGlintraConfig& c = *config;
    // The advanced dialogs' arrays are initialised before any control of the main dialog is
    // touched, so the arrays exist for the steps below and for the form fills at the end.
    advanced->initArrays();
    advancedRgb->AdvRGBArrayInit();
    c.lblSpeed->setText(QStringLiteral("Speed"));
    for (int k = 0; k < 4; ++k) {
        // The address fields show the static address and mask, not the current address.
        c.IP[k]->setText(QString::number(record.StaticIP[k]));
        c.SM[k]->setText(QString::number(record.SM[k]));
    }
    (record.DHCP == 1 ? c.radioDHCP : c.radioStatic)->setChecked(true);

    // Only bit 0 of SimpleConfig counts. In advanced mode the simple fields show 1 and the
    // advanced box is checked instead.
    const bool simple = record.SimpleConfig & 1;
    c.txtStartUniv->setText(simple ? QString::number(record.AdvUniv[0]) : QStringLiteral("1"));
    c.txtStartChan->setText(simple ? QString::number(record.AdvChan[0]) : QStringLiteral("1"));
    c.txtNodes->setText(simple ? QString::number(record.NumNodes[0]) : QStringLiteral("1"));
    c.checkAdv->setChecked(!simple);
    (record.Protocol == 2   ? c.radioBNM
     : record.Protocol == 1 ? c.radioArtNet
                            : c.radioSACN)
        ->setChecked(true);
    // Called directly so the protocol-dependent controls update even when the setChecked above
    // changed nothing and so emitted no signal.
    c.radioSACNChange();
    // The BNM choice is offered only for brand 1.
    c.radioBNM->setVisible(record.Brand == 1);
    c.checkHoldFrame->setChecked(record.HoldLastFrame == 1);
    // The DMX box is hidden when no DMX outputs are reported, but its four switches and universe
    // fields are still filled.
    c.gboxDMX->setVisible(record.DMXOutputs > 0);
    for (int n = 0; n < 4; ++n) {
        c.switchOut[n]->setChecked(record.DmxOutOn[n] != 0);
        c.txtOut[n]->setText(QString::number(record.DmxOutUniv[n]));
    }

    {
        // Signals are blocked while the list is rebuilt and the index is parked at -1. The later
        // setCurrentIndex(DriverChip) then counts as a change and emits, even for index 0, which
        // addItem would otherwise have selected silently.
        const QSignalBlocker quiet(c.comboChip);
        c.comboChip->clear();
        for (const Text& name : record.DriverNames) {
            c.comboChip->addItem(QString::fromStdU16String(name));
        }
        c.comboChip->setCurrentIndex(-1);
    }
    c.comboChip->setCurrentIndex(record.DriverChip);
    // A LedType above 1 leaves both radios as they were.
    if (record.LedType <= 1) (record.LedType == 0 ? c.radioRGB : c.radioRGBW)->setChecked(true);
    // The colour-order options are refreshed after the LED type is chosen, so the combo lists the
    // orders for that type.
    c.RefreshRgbOrderOptions();
    (record.CondensedMode == 1 ? c.radioCondensed : c.radioStandard)->setChecked(true);
    // Expanded outputs are computed after the chip and the condensed or standard choice are set,
    // since both come first.
    c.CalculateExpandedOutputs();
    (record.ProtocolSpeed == 1 ? c.radioFast : c.radioSlow)->setChecked(true);
    // The clock slider takes ProtocolSpeed itself as its decimal value.
    c.trackClockSpeed->setDecimalValue(record.ProtocolSpeed);

    // The per-output check turns on, and the shared combo drops to index 0, as soon as any usable
    // output differs from output 0. For example, orders {2,2,5} give checked with index 0; orders
    // {2,2,2} give unchecked with index 2.
    c.checkAdvRGB->setChecked(false);
    c.comboRGB->setCurrentIndex(record.AdvRgbOrder[0]);
    for (int i = 1; i < record.NumUsableOutputs; ++i) {
        if (record.AdvRgbOrder[i] != record.AdvRgbOrder[0]) {
            c.checkAdvRGB->setChecked(true);
            c.comboRGB->setCurrentIndex(0);
        }
    }

    // The lock is off while the four gamma values are set one by one. It is then turned on only
    // when the first three match; the fourth is not compared. The default 22 gives slider 2.2 and
    // text "2.2".
    c.switchLockSliders->setChecked(false);
    for (int colour = 0; colour < 4; ++colour) {
        c.trackGamma[colour]->setDecimalValue(record.Gamma[colour] / 10.0);
        c.txtGamma[colour]->setText(oneDecimal(record.Gamma[colour]));
    }
    c.switchLockSliders->setChecked(record.Gamma[0] == record.Gamma[1] &&
                                    record.Gamma[1] == record.Gamma[2]);

    // The test-mode list is rebuilt on each call. TestMode is an index into these nine names, and
    // the current-test label copies the chosen name.
    c.comboTestModes->clear();
    c.comboTestModes->addItems({"None (Live Data)", "RGBW Cycle", "Red", "Green", "Blue", "White",
                                "Set Color", "Color Fade", "Single Pixel"});
    c.comboTestModes->setCurrentIndex(record.TestMode);
    c.lblCurrentTest->setText(c.comboTestModes->currentText());

    // Zero code units are skipped anywhere in the nickname, not only at its end.
    QString nickname;
    for (char16_t unit : record.Nickname) {
        if (unit != 0) nickname += QChar(unit);
    }
    c.txtNickname->setText(nickname);
    c.txtFan->setText(QString::number(record.FanTemp));
    // Fahrenheit is computed in integer arithmetic, so fractions are truncated: 45 gives 45*9/5+32
    // = 113.
    c.lblTempF->setText(QStringLiteral("%1 \u00B0F").arg(record.FanTemp * 9 / 5 + 32));
    QStringList mac;
    // Each MAC byte becomes two lowercase hex digits and the bytes are joined with '-', giving
    // "0a-1b-2c-3d-4e-5f" for the fixture.
    for (uint8_t byte : record.MAC) mac << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    c.lblMAC->setText(QStringLiteral("MAC: ") + mac.join('-'));
    // The firmware text is capped at 20 UTF-16 code units.
    c.lblFirmware->setText(QString::fromStdU16String(record.Firmware.substr(0, 20)));
    for (int k = 0; k < 4; ++k) {
        // Voltages are in tenths: 121 shows "12.1V" in green and 0 shows "Off" in red. Only the
        // first NumBanks voltage and bank labels stay visible.
        const bool on = record.Voltage[k] != 0;
        c.lblVolt[k]->setText(on ? QLocale().toString(record.Voltage[k] / 10.0, 'f', 1) + 'V'
                                 : QStringLiteral("Off"));
        c.lblVolt[k]->setStyleSheet(on ? QStringLiteral("color: #008000")
                                       : QStringLiteral("color: #ff0000"));
        c.lblVolt[k]->setVisible(k < record.NumBanks);
        c.lblBank[k]->setVisible(k < record.NumBanks);
    }

    // The advanced forms are filled last, after the whole main dialog has been set from the
    // record.
    advanced->FillAdvancedForm();
    advancedRgb->FillAdvancedRGBForm();
}

}  // namespace glintra::test
