// What the configuration flow of a legacy controller (protocol version 4 or lower) fills into
// the dialogs from the record, and reads back on OK. A legacy record does not describe the
// controller's options: they follow from its firmware version and, for a few, its model
// (editor/rules/LegacyOptions.h). Its message always carries sixteen outputs.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/ConfigFlowSteps.h"
#include "app/TForm1.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "rules/config/LegacyOptions.h"
#include "model/ControllerRules.h"
#include "ui/MessageBoxes.h"

namespace glintra {

using namespace flow;
using rules::LegacyFeature;

namespace {

constexpr uint8_t kProtocolSacn = 0;
constexpr uint8_t kPerOutputOrders = 0xFF;
constexpr uint16_t kPoweredWithoutReading = 0xFFFF;
constexpr uint16_t kNoSupply = 0xFFFF;
constexpr uint8_t kFirstDmxOutputsHwRev = 3;
constexpr uint8_t kFirstFanHwRev = 5;
constexpr uint8_t kSixteenOutputs = 16;
constexpr int kLegacyOutputs = 16;
constexpr int kLegacyTestModes = 8;

// The Misc tab without and with the fan row.
constexpr MiscLayout kMiscLayout[2] = {{115, 124, 202}, {154, 164, 244}};

const QString kUnknownTestMode = QStringLiteral("Device running unknown test mode.");

// What the firmware and the model of one legacy controller offer.
struct LegacyOptions {
    explicit LegacyOptions(const TGlintraCtrl& r)
        : record(r), model(rules::legacyModelTraits(trimmedText(r.Model))) {}

    bool has(LegacyFeature feature) const { return rules::offers(record.Firmware, feature); }
    bool dmxOutputs() const { return has(LegacyFeature::DmxOutputs) && model.dmxOutputs; }
    bool fan() const { return record.HwRev >= kFirstFanHwRev && model.fanControls; }

    const TGlintraCtrl& record;
    rules::LegacyModelTraits model;
};

void fillProtocol(TGlintraConfig& d, const LegacyOptions& o) {
    const TGlintraCtrl& r = o.record;
    const bool choice = o.has(LegacyFeature::ProtocolChoice);
    showAll({d.lblProtocol, d.radioSACN, d.radioArtNet}, choice);
    if (choice) checkProtocol(d, r.Protocol);
    // Without the choice the controller speaks sACN, and its DMX512 outputs can be set whatever
    // protocol an earlier dialog left chosen.
    d.gboxDMX->setEnabled(!choice || protocolChosen(d) == kProtocolSacn);
    d.radioBNM->setVisible(o.has(LegacyFeature::BnmAndMy9221) && o.model.bnmProtocol);
    const bool holdFrame = o.has(LegacyFeature::HoldFrameAndGrouping);
    d.checkHoldFrame->setVisible(holdFrame);
    if (holdFrame) d.checkHoldFrame->setChecked(r.HoldLastFrame == 1);
}

void fillDmxGroup(TGlintraConfig& d, const LegacyOptions& o) {
    const TGlintraCtrl& r = o.record;
    d.gboxDMX->setVisible(o.dmxOutputs());
    if (!o.dmxOutputs()) return;
    const bool four = r.HwRev >= kFirstDmxOutputsHwRev && r.NumStrings == kSixteenOutputs;
    for (std::size_t n = 0; n < kMaxDmxOutputs; ++n) {
        showAll({d.lblOut[n], d.switchOut[n], d.txtOut[n], d.btnOutUp[n], d.btnOutDown[n]},
                n == 0 || four);
    }
    showAll({d.lblDMXOn2, d.lblDMXUniv2}, four);
    fillDmxOutputs(d, r);
}

std::vector<QString> chipNames(const TGlintraCtrl& r) {
    std::vector<QString> names;
    for (const std::string& chip : rules::legacyChipList(r.Firmware)) {
        names.push_back(QString::fromStdString(chip));
    }
    return names;
}

void fillColourOrder(TGlintraConfig& d, const LegacyOptions& o) {
    const TGlintraCtrl& r = o.record;
    const bool perOutput = o.has(LegacyFeature::PerOutputColourOrders);
    showAll({d.checkAdvRGB, d.btnAdvancedRGB}, perOutput);
    if (perOutput) {
        d.lblRGB->setEnabled(true);
        const bool advanced = r.RgbOrder[0] == kPerOutputOrders;
        d.checkAdvRGB->setChecked(advanced);
        d.btnAdvancedRGB->setEnabled(advanced);
        d.comboRGB->setEnabled(!advanced);
        d.comboRGB->setCurrentIndex(advanced ? 0 : r.RgbOrder[0]);
        return;
    }
    // This firmware has no per-output orders: one that an earlier dialog left checked would
    // send them.
    d.checkAdvRGB->setChecked(false);
    const bool choice = o.has(LegacyFeature::ColourOrderChoice);
    enableAll({d.comboRGB, d.lblRGB}, choice);
    d.comboRGB->setCurrentIndex(choice ? rules::colourOrderItemOf(r.RgbOrder) : 0);
}

void fillSpeed(TGlintraConfig& d, const LegacyOptions& o) {
    // The chip rules read from the caption whether this firmware has the speed choice.
    const bool choice = o.has(LegacyFeature::SpeedChoice);
    d.lblSpeed->setText(choice ? QStringLiteral("Speed:") : QStringLiteral("Sp"));
    if (choice) (o.record.ProtocolSpeed != 0 ? d.radioFast : d.radioSlow)->setChecked(true);
    showAll({d.lblSpeed, d.radioSlow, d.radioFast},
            choice && rules::legacyChipHasSpeedChoice(d.comboChip->currentIndex()));
}

bool fillTestTab(TGlintraConfig& d, const LegacyOptions& o) {
    if (o.has(LegacyFeature::TestModes)) return fillTestModes(d, o.record, kLegacyTestModes);
    // Before the tab is disabled: disabling the selected tab selects its neighbour.
    if (d.TabControl1->currentWidget() == d.tabTest) d.TabControl1->setCurrentIndex(0);
    d.TabControl1->setTabEnabled(d.TabControl1->indexOf(d.tabTest), false);
    return true;
}

QString voltageText(uint16_t tenths) {
    return tenthsText(tenths) + QLatin1Char('V');
}

void fillVoltages(TGlintraConfig& d, const LegacyOptions& o) {
    const TGlintraCtrl& r = o.record;
    // Supplies 1 and 2 report "Powered" when they have no reading.
    for (std::size_t k = 0; k < 2; ++k) {
        const uint16_t v = r.Voltage[k];
        showVoltage(d, k, v == kPoweredWithoutReading ? QStringLiteral("Powered") : voltageText(v),
                    v != 0);
    }
    const bool second = r.NumStrings == kSixteenOutputs;
    showAll({d.lblBank[0], d.lblVolt[0]}, true);
    showAll({d.lblBank[1], d.lblVolt[1]}, second);
    // Supplies 3 and 4 are left out where the controller has none.
    for (std::size_t k = 2; k < kMaxBanks; ++k) {
        const uint16_t v = r.Voltage[k];
        showAll({d.lblBank[k], d.lblVolt[k]}, v != kNoSupply);
        if (v != kNoSupply) showVoltage(d, k, voltageText(v), v != 0);
    }
    d.gboxVoltage->setVisible(o.model.voltageGroup);
}

// Firmware without grouping and intensity has every output at group 1 and full intensity.
void fillGroupingColumns(TGlintraAdv& a, const LegacyOptions& o) {
    const bool offered = o.has(LegacyFeature::HoldFrameAndGrouping);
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

bool TForm1::fillConfigurationDialogV4Below() {
    // No event loop runs while the dialog is filled: the record stays where it is.
    TGlintraCtrl* record = controller(SelectedController());
    if (!record) return false;
    TGlintraConfig& d = *GlintraConfig;
    const TGlintraCtrl& r = *record;
    const LegacyOptions o(r);

    GlintraAdv->initArrays();
    GlintraAdvRGB->AdvRGBArrayInit();
    showSettingsTabs(d, true);
    fillNetworkTab(d, r);
    // Legacy records hold the simple start in SacnUniv, 0 meaning the per-output table.
    fillPixelStart(d, {.simple = r.SacnUniv != 0,
                       .universe = r.SacnUniv,
                       .channel = r.SacnChan,
                       .pixels = r.NumNodes[0]});
    fillProtocol(d, o);
    fillDmxGroup(d, o);
    showAll({d.lblClockSpeed, d.trackClockSpeed}, false);
    fillChipList(d, chipNames(r), r.DriverChip);
    (r.LedType != 0 ? d.radioRGBW : d.radioRGB)->setChecked(true);
    d.RefreshLedTypeOptionsV4Below();
    showAll({d.lblOutputs, d.radioStandard, d.radioCondensed}, o.model.outputModeChoice);
    d.placeLedRows(false, o.model.outputModeChoice);
    if (o.model.outputModeChoice) fillOutputMode(d, r.CondensedMode);
    fillColourOrder(d, o);
    fillSpeed(d, o);
    fillGamma(d, r, 3);
    if (!fillTestTab(d, o)) {
        MessageBoxes::show(this, MessageKind::Error, kUnknownTestMode);
        return false;
    }
    fillNickname(d, r);
    fillFan(d, r, o.fan(), kMiscLayout[o.fan()]);
    fillFirmware(d, r);
    fillVoltages(d, o);
    d.CalculateExpandedOutputs();
    GlintraAdv->FillAdvancedForm();
    GlintraAdvRGB->FillAdvancedRGBForm();
    fillGroupingColumns(*GlintraAdv, o);
    return true;
}

void TForm1::readConfigurationDialogV4Below(TGlintraCtrl& record) {
    const TGlintraConfig& d = *GlintraConfig;
    const LegacyOptions o(record);
    readNetworkTab(d, record);
    readPixelStart(d, record);
    // Controls that this flow hid without filling hold what an earlier dialog left there: the
    // controller gets back its own values for them.
    if (o.has(LegacyFeature::ProtocolChoice)) record.Protocol = protocolChosen(d);
    if (o.has(LegacyFeature::HoldFrameAndGrouping)) {
        record.HoldLastFrame = d.checkHoldFrame->isChecked() ? 1 : 0;
    }
    if (o.dmxOutputs()) readDmxOutputs(d, record);
    readChip(d, record);
    const uint8_t condensedMode = record.CondensedMode;
    readLedTypeAndOutputMode(d, record);
    if (!o.model.outputModeChoice) record.CondensedMode = condensedMode;

    if (d.checkAdvRGB->isChecked()) {
        GlintraAdvRGB->ReadAdvancedRGBForm();
    } else if (o.has(LegacyFeature::PerOutputColourOrders)) {
        // An order the list does not hold was not shown: the controller keeps it.
        const int item = d.comboRGB->currentIndex();
        if (item >= 0) record.RgbOrder[0] = static_cast<uint8_t>(item);
    } else {
        record.RgbOrder = rules::threeByteColourOrder(d.comboRGB->currentIndex());
    }
    if (o.has(LegacyFeature::SpeedChoice)) record.ProtocolSpeed = d.radioSlow->isChecked() ? 0 : 1;
    readGamma(d, record, 3);
    readNickname(d, record);
    readFan(d, record, o.fan());

    if (d.checkAdv->isChecked()) {
        GlintraAdv->ReadAdvancedForm(record.NumStrings);
    } else {
        GlintraAdv->CalculateSimpleOutputs(kLegacyOutputs);
    }
}

}  // namespace glintra
