// What the configuration dialogs show of a current controller (protocol version 5 or more),
// filled from its draft before the dialog opens and read back into it on OK. The record
// describes the controller itself: its chips, DMX512 outputs, voltage banks and test modes.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

#include "editor/ConfigTabs.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"

namespace glintra {

namespace {

// The Misc tab without and with the fan row.
constexpr MiscLayout kMiscLayout[2] = {{150, 159, 237}, {187, 196, 274}};

void fillProtocol(TGlintraConfig& d, const config::ConfigDraft& draft) {
    const TGlintraCtrl& r = draft.record;
    showAll({d.lblProtocol, d.radioSACN, d.radioArtNet}, true);
    checkProtocol(d, r.Protocol);
    d.radioSACNChange();
    d.radioBNM->setVisible(draft.bnmProtocol());
    // A legacy flow for older firmware hides it.
    d.checkHoldFrame->setVisible(true);
    d.checkHoldFrame->setChecked(r.HoldLastFrame == 1);
}

std::vector<QString> chipNames(const TGlintraCtrl& r) {
    std::vector<QString> names;
    const std::size_t drivers = std::min<std::size_t>(r.NumDrivers, r.DriverNames.size());
    for (std::size_t i = 0; i < drivers; ++i) {
        names.push_back(textOf(r.DriverNames[i].substr(0, r.DriverNameLength)));
    }
    return names;
}

void fillLedOptions(TGlintraConfig& d, const TGlintraCtrl& r) {
    fillLedType(d, r.LedType);
    d.RefreshRgbOrderOptions();
    fillOutputMode(d, r.CondensedMode);
    d.CalculateExpandedOutputs();
    (r.ProtocolSpeed == 1 ? d.radioFast : d.radioSlow)->setChecked(true);
    d.trackClockSpeed->setDecimalValue(r.ProtocolSpeed);
}

void fillColourOrders(TGlintraConfig& d, const config::ConfigDraft& draft) {
    const TGlintraCtrl& r = draft.record;
    showAll({d.checkAdvRGB, d.btnAdvancedRGB}, true);
    // A legacy flow for older firmware disables the order's caption.
    d.lblRGB->setEnabled(true);
    d.checkAdvRGB->setChecked(false);
    d.btnAdvancedRGB->setEnabled(false);
    d.comboRGB->setEnabled(true);
    d.comboRGB->setCurrentIndex(r.AdvRgbOrder[0]);
    if (draft.recordsPerOutputColourOrders()) {
        d.checkAdvRGB->setChecked(true);
        d.btnAdvancedRGB->setEnabled(true);
        d.comboRGB->setEnabled(false);
        d.comboRGB->setCurrentIndex(0);
    }
}

void fillMiscTab(TGlintraConfig& d, const config::ConfigDraft& draft) {
    const TGlintraCtrl& r = draft.record;
    fillNickname(d, r);
    const bool fan = draft.fanControl();
    fillFan(d, r, fan, kMiscLayout[fan]);
    fillMacCaption(d, draft);
    fillFirmware(d, r);

    d.gboxVoltage->setVisible(draft.voltageGroup());
    if (!draft.voltageGroup()) return;
    for (std::size_t k = 0; k < kMaxBanks; ++k) {
        // Bank 1 always shows its voltage; the others show "Off" when they have none.
        showVoltage(d, k, tenthsText(r.Voltage[k]) + QLatin1Char('V'), k == 0 || r.Voltage[k] != 0);
        const bool shown = draft.voltageBankShown(k);
        d.lblBank[k]->setVisible(shown);
        d.lblVolt[k]->setVisible(shown);
    }
}

// A legacy flow for older firmware fixes the group and intensity columns.
void enableGroupingColumns(TGlintraAdv& a) {
    for (int i = 0; i < TGlintraAdv::kRows; ++i) {
        a.grouping[i]->setEnabled(true);
        a.brightness[i]->setEnabled(true);
    }
}

}  // namespace

bool TGlintraConfig::fillCurrent() {
    // No event loop runs while the dialog is filled: the draft stays where it is. The dialogs'
    // rules that run meanwhile work on the same draft.
    const config::ConfigDraft* edited = context_.draft();
    if (!edited) return false;
    TGlintraConfig& d = *this;
    const config::ConfigDraft& draft = *edited;
    const TGlintraCtrl& r = draft.record;

    advanced_->initArrays();
    advancedRgb_->AdvRGBArrayInit();
    showSettingsTabs(d, true);
    d.lblSpeed->setText(QStringLiteral("Speed"));
    fillNetworkTab(d, r);
    const config::SimpleStart start = draft.recordedSimpleStart();
    fillPixelStart(d, {.simple = draft.simpleOutputs(),
                       .universe = start.universe,
                       .channel = start.channel,
                       .pixels = start.pixels});
    fillProtocol(d, draft);
    fillDmxGroup(d, draft);
    // A legacy flow hides and moves some of the LED rows; the chip rules show and place them
    // again when the record's chip is selected, and so does this when there is none to select.
    showAll({d.lblOutputs, d.radioStandard, d.radioCondensed, d.lblClockSpeed, d.trackClockSpeed},
            true);
    d.placeLedRows(true, true);
    fillChipList(d, chipNames(r), r.DriverChip);
    fillLedOptions(d, r);
    fillColourOrders(d, draft);
    fillGamma(d, r, draft.gammaColours());
    if (!fillTestModes(d, r, draft.testModes())) return false;
    fillMiscTab(d, draft);
    advanced_->FillAdvancedForm();
    enableGroupingColumns(*advanced_);
    advancedRgb_->FillAdvancedRGBForm();
    d.readChoicesIntoDraft();
    return true;
}

void TGlintraConfig::readCurrent() {
    config::ConfigDraft* edited = context_.draft();
    if (!edited) return;
    config::ConfigDraft& draft = *edited;
    TGlintraConfig& d = *this;
    TGlintraCtrl& record = draft.record;
    d.readChoicesIntoDraft();
    readNetworkTab(d, record);
    readPixelStart(d, record);
    record.Protocol = protocolChosen(d);
    record.HoldLastFrame = d.checkHoldFrame->isChecked() ? 1 : 0;
    draft.storeSimpleOutputs(!d.checkAdv->isChecked());
    readDmxOutputs(d, record);
    readChip(d, record);
    readLedTypeAndOutputMode(d, record);
    advancedRgb_->ReadAdvancedRGBForm();

    record.ProtocolSpeed =
        draft.adjustableClock(d.comboChip->currentIndex())
            ? static_cast<uint8_t>(config::roundHalfEven(d.trackClockSpeed->decimalValue()))
            : (d.radioSlow->isChecked() ? 0 : 1);
    // White is read even when it is hidden.
    readGamma(d, record, static_cast<int>(kGammaChannels));
    readNickname(d, record);
    readFan(d, record, draft.fanControl());

    if (d.checkAdv->isChecked()) {
        advanced_->ReadAdvancedForm(record.NumUsableOutputs);
    } else {
        advanced_->CalculateSimpleOutputs(record.NumStrings);
    }
}

}  // namespace glintra
