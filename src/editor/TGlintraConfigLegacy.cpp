// What the configuration dialogs show of a legacy controller (protocol version 4 or lower),
// filled from its draft before the dialog opens and read back into it on OK. A legacy record does not describe the
// controller's options: they follow from its firmware version and, for a few, its model, as
// the configuration draft derives them (rules/config/ConfigDraft.h). Its message always carries
// sixteen outputs.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "editor/ConfigTabs.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "rules/config/LegacyOptions.h"
#include "model/ControllerRules.h"

namespace glintra {

namespace {

constexpr uint16_t kPoweredWithoutReading = 0xFFFF;
constexpr int kLegacyOutputs = 16;

// The Misc tab without and with the fan row.
constexpr MiscLayout kMiscLayout[2] = {{115, 124, 202}, {154, 164, 244}};

void fillProtocol(TGlintraConfig& d, const config::ConfigDraft& o) {
    const TGlintraCtrl& r = o.record;
    const bool choice = o.protocolChoice();
    showAll({d.lblProtocol, d.radioSACN, d.radioArtNet}, choice);
    if (choice) checkProtocol(d, r.Protocol);
    // Without the choice the controller speaks sACN, and its DMX512 outputs can be set whatever
    // protocol an earlier dialog left chosen.
    d.gboxDMX->setEnabled(!choice || protocolChosen(d) == kProtocolSacn);
    d.radioBNM->setVisible(o.bnmProtocol());
    const bool holdFrame = o.holdLastFrame();
    d.checkHoldFrame->setVisible(holdFrame);
    if (holdFrame) d.checkHoldFrame->setChecked(r.HoldLastFrame == 1);
}

std::vector<QString> chipNames(const TGlintraCtrl& r) {
    std::vector<QString> names;
    for (const std::string& chip : config::legacyChipList(r.Firmware)) {
        names.push_back(QString::fromStdString(chip));
    }
    return names;
}

void fillColourOrder(TGlintraConfig& d, const config::ConfigDraft& o) {
    const TGlintraCtrl& r = o.record;
    const bool perOutput = o.perOutputColourOrdersOffered();
    showAll({d.checkAdvRGB, d.btnAdvancedRGB}, perOutput);
    if (perOutput) {
        d.lblRGB->setEnabled(true);
        const bool advanced = o.recordsPerOutputColourOrders();
        d.checkAdvRGB->setChecked(advanced);
        d.btnAdvancedRGB->setEnabled(advanced);
        d.comboRGB->setEnabled(!advanced);
        d.comboRGB->setCurrentIndex(advanced ? 0 : r.RgbOrder[0]);
        return;
    }
    // This firmware has no per-output orders: one that an earlier dialog left checked would
    // send them.
    d.checkAdvRGB->setChecked(false);
    const bool choice = o.colourOrderChoice();
    enableAll({d.comboRGB, d.lblRGB}, choice);
    d.comboRGB->setCurrentIndex(choice ? config::colourOrderItemOf(r.RgbOrder) : 0);
}

void fillSpeed(TGlintraConfig& d, const config::ConfigDraft& o) {
    const bool choice = o.legacySpeedChoice();
    d.lblSpeed->setText(choice ? QStringLiteral("Speed:") : QStringLiteral("Sp"));
    if (choice) (o.record.ProtocolSpeed != 0 ? d.radioFast : d.radioSlow)->setChecked(true);
    showAll({d.lblSpeed, d.radioSlow, d.radioFast},
            choice && config::legacyChipHasSpeedChoice(d.comboChip->currentIndex()));
}

bool fillTestTab(TGlintraConfig& d, const config::ConfigDraft& o) {
    if (o.testModes() > 0) return fillTestModes(d, o.record, o.testModes());
    // Before the tab is disabled: disabling the selected tab selects its neighbour.
    if (d.TabControl1->currentWidget() == d.tabTest) d.TabControl1->setCurrentIndex(0);
    d.TabControl1->setTabEnabled(d.TabControl1->indexOf(d.tabTest), false);
    return true;
}

QString voltageText(uint16_t tenths) {
    return tenthsText(tenths) + QLatin1Char('V');
}

void fillVoltages(TGlintraConfig& d, const config::ConfigDraft& o) {
    const TGlintraCtrl& r = o.record;
    // Supplies 1 and 2 report "Powered" when they have no reading.
    for (std::size_t k = 0; k < 2; ++k) {
        const uint16_t v = r.Voltage[k];
        showVoltage(d, k, v == kPoweredWithoutReading ? QStringLiteral("Powered") : voltageText(v),
                    v != 0);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        showAll({d.lblBank[k], d.lblVolt[k]}, o.voltageBankShown(k));
    }
    // Supplies 3 and 4 are left out where the controller has none.
    for (std::size_t k = 2; k < kMaxBanks; ++k) {
        const bool shown = o.voltageBankShown(k);
        showAll({d.lblBank[k], d.lblVolt[k]}, shown);
        if (shown) showVoltage(d, k, voltageText(r.Voltage[k]), r.Voltage[k] != 0);
    }
    d.gboxVoltage->setVisible(o.voltageGroup());
}

// Firmware without grouping and intensity has every output at group 1 and full intensity.
void fillGroupingColumns(TGlintraAdv& a, const config::ConfigDraft& o) {
    const bool offered = o.holdLastFrame();
    for (int i = 0; i < kLegacyOutputs; ++i) {
        if (!offered) {
            a.grouping[i]->setText(QStringLiteral("1"));
            a.brightness[i]->setText(QStringLiteral("100"));
        }
        a.grouping[i]->setEnabled(offered);
        a.brightness[i]->setEnabled(offered);
    }
}

}  // namespace

bool TGlintraConfig::fillLegacy() {
    // No event loop runs while the dialog is filled: the record stays where it is.
    const config::ConfigDraft* edited = context_.draft();
    if (!edited) return false;
    TGlintraConfig& d = *this;
    const config::ConfigDraft& o = *edited;
    const TGlintraCtrl& r = o.record;

    advanced_->initArrays();
    advancedRgb_->AdvRGBArrayInit();
    showSettingsTabs(d, true);
    fillNetworkTab(d, r);
    const config::SimpleStart start = o.recordedSimpleStart();
    fillPixelStart(d, {.simple = o.simpleOutputs(),
                       .universe = start.universe,
                       .channel = start.channel,
                       .pixels = start.pixels});
    fillProtocol(d, o);
    fillDmxGroup(d, o);
    showAll({d.lblClockSpeed, d.trackClockSpeed}, false);
    fillChipList(d, chipNames(r), r.DriverChip);
    (r.LedType != 0 ? d.radioRGBW : d.radioRGB)->setChecked(true);
    d.RefreshLedTypeOptionsV4Below();
    showAll({d.lblOutputs, d.radioStandard, d.radioCondensed}, o.outputModeChoice());
    d.placeLedRows(false, o.outputModeChoice());
    if (o.outputModeChoice()) fillOutputMode(d, r.CondensedMode);
    fillColourOrder(d, o);
    fillSpeed(d, o);
    fillGamma(d, r, 3);
    if (!fillTestTab(d, o)) return false;
    fillNickname(d, r);
    fillMacCaption(d, o);
    fillFan(d, r, o.fanControl(), kMiscLayout[o.fanControl()]);
    fillFirmware(d, r);
    fillVoltages(d, o);
    d.CalculateExpandedOutputs();
    advanced_->FillAdvancedForm();
    advancedRgb_->FillAdvancedRGBForm();
    fillGroupingColumns(*advanced_, o);
    d.readChoicesIntoDraft();
    return true;
}

void TGlintraConfig::readLegacy() {
    config::ConfigDraft* edited = context_.draft();
    if (!edited) return;
    config::ConfigDraft& draft = *edited;
    TGlintraConfig& d = *this;
    d.readChoicesIntoDraft();
    TGlintraCtrl& record = draft.record;
    const config::ConfigDraft& o = draft;
    readNetworkTab(d, record);
    readPixelStart(d, record);
    // Controls that this flow hid without filling hold what an earlier dialog left there: the
    // controller gets back its own values for them.
    if (o.protocolChoice()) record.Protocol = protocolChosen(d);
    if (o.holdLastFrame()) {
        record.HoldLastFrame = d.checkHoldFrame->isChecked() ? 1 : 0;
    }
    if (o.dmxOutputs() > 0) readDmxOutputs(d, record);
    readChip(d, record);
    const uint8_t condensedMode = record.CondensedMode;
    readLedTypeAndOutputMode(d, record);
    if (!o.outputModeChoice()) record.CondensedMode = condensedMode;

    if (d.checkAdvRGB->isChecked()) {
        advancedRgb_->ReadAdvancedRGBForm();
    } else if (o.perOutputColourOrdersOffered()) {
        // An order the list does not hold was not shown: the controller keeps it.
        const int item = d.comboRGB->currentIndex();
        if (item >= 0) record.RgbOrder[0] = static_cast<uint8_t>(item);
    } else {
        record.RgbOrder = config::threeByteColourOrder(d.comboRGB->currentIndex());
    }
    if (o.legacySpeedChoice()) record.ProtocolSpeed = d.radioSlow->isChecked() ? 0 : 1;
    readGamma(d, record, 3);
    readNickname(d, record);
    readFan(d, record, o.fanControl());

    if (d.checkAdv->isChecked()) {
        advanced_->ReadAdvancedForm(record.NumStrings);
    } else {
        advanced_->CalculateSimpleOutputs(kLegacyOutputs);
    }
}

}  // namespace glintra
