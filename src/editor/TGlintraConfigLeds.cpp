// The configuration dialog's pixel IC rules: what the chosen chip allows for speed, LED type
// and output mode, the colour-order lists, the largest pixel count per output and the number
// of outputs that can be configured.
#include <QComboBox>
#include <QLocale>
#include <QTabWidget>
#include <algorithm>
#include <optional>

#include "editor/Controls.h"
#include "editor/DecimalSlider.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "rules/config/LegacyOptions.h"
#include "rules/config/PixelLimits.h"
#include "model/ControllerRules.h"

namespace glintra {

using namespace controls;

namespace {

// DriverType: which LED types a chip drives.
constexpr uint8_t kRgbOnly = 0;
constexpr uint8_t kRgbwOnly = 1;
constexpr uint8_t kRgbOrRgbw = 2;
// DriverSpeed: how a chip's data speed is set.
constexpr uint8_t kNoSpeed = 0;
constexpr uint8_t kFixedSlow = 1;
constexpr uint8_t kFixedFast = 2;
constexpr uint8_t kSlowOrFast = 3;
constexpr uint8_t kAdjustableClock = 4;
// DriverExpandable: the chip's alternative output mode.
constexpr uint8_t kExpandable = 1;
constexpr uint8_t kCondensable = 2;

// The LED group's rows are this far apart; a row left out moves the rows below it up.
constexpr int kLedRowPitch = 30;
constexpr int kOutputModeRowTop = 82;
constexpr int kLedTypeRowTop = 112;
constexpr int kColourOrderRowTop = 144;
// The LED group's height and the gamma group's top below it: with every row, without the
// clock-speed row, and without the output-mode row as well.
struct LedGroupLayout {
    int height;
    int gammaTop;
};
constexpr LedGroupLayout kAllLedRows{179, 184};
constexpr LedGroupLayout kWithoutClockRow{147, 152};
constexpr LedGroupLayout kWithoutClockOrModeRows{120, 120};
constexpr int kRowsPerAdvancedTab = 16;

// The entry of a driver table for the chosen chip, or nothing when there is none.
std::optional<uint8_t> driverEntry(const TGlintraCtrl& record, const std::vector<uint8_t>& table,
                                   int chip) {
    if (chip < 0 || chip >= record.NumDrivers || static_cast<std::size_t>(chip) >= table.size()) {
        return std::nullopt;
    }
    return table[chip];
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* w : widgets) w->setVisible(visible);
}

void enableAll(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

}  // namespace

void TGlintraConfig::comboChipChange() {
    const TGlintraCtrl* record = context_.selectedRecord();
    const int chip = comboChip->currentIndex();
    // While a flow clears and refills the chip list no chip is chosen.
    if (!record || chip < 0) return;
    if (isLegacy(*record)) {
        chipChangeLegacy(chip);
    } else {
        chipChangeCurrent(*record, chip);
    }
}

void TGlintraConfig::chipChangeCurrent(const TGlintraCtrl& record, int chip) {
    showAll({radioRGB, radioRGBW, lblOutputs, radioStandard, radioCondensed, lblClockSpeed,
             trackClockSpeed},
            true);
    placeLedRows(true, true);

    // The outputs 17 to 32 of the advanced dialogs are reachable in the alternative output
    // mode, and whenever more than 16 outputs are in use.
    const bool secondTabs =
        !radioStandard->isChecked() || record.NumUsableOutputs > kRowsPerAdvancedTab;
    TGlintraAdv* advanced = context_.GlintraAdv;
    advanced->TabControl1->setTabEnabled(advanced->TabControl1->indexOf(advanced->TabItem2),
                                         secondTabs);
    TGlintraAdvRGB* advancedRgb = context_.GlintraAdvRGB;
    advancedRgb->TabControl1->setTabVisible(
        advancedRgb->TabControl1->indexOf(advancedRgb->TabItem2), secondTabs);

    switch (driverEntry(record, record.DriverType, chip).value_or(0xFF)) {
        case kRgbOnly:
            radioRGB->setChecked(true);
            enableAll({radioRGB, radioRGBW}, false);
            break;
        case kRgbwOnly:
            radioRGBW->setChecked(true);
            enableAll({radioRGB, radioRGBW}, false);
            break;
        case kRgbOrRgbw:
            enableAll({radioRGB, radioRGBW}, true);
            break;
        default:
            break;
    }

    switch (driverEntry(record, record.DriverExpandable, chip).value_or(0)) {
        case kExpandable:
            radioCondensed->setText(QStringLiteral("Expanded"));
            enableAll({radioStandard, radioCondensed}, true);
            break;
        case kCondensable:
            radioCondensed->setText(QStringLiteral("Condensed"));
            enableAll({radioStandard, radioCondensed}, true);
            break;
        default:
            radioStandard->setChecked(true);
            enableAll({radioStandard, radioCondensed}, false);
            break;
    }

    switch (driverEntry(record, record.DriverSpeed, chip).value_or(0xFF)) {
        case kNoSpeed:
            showAll({lblSpeed, radioSlow, radioFast}, false);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case kFixedSlow:
            showAll({lblSpeed, radioSlow, radioFast}, true);
            enableAll({radioSlow, radioFast}, false);
            radioSlow->setChecked(true);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case kFixedFast:
            showAll({lblSpeed, radioSlow, radioFast}, true);
            enableAll({radioSlow, radioFast}, false);
            radioFast->setChecked(true);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case kSlowOrFast:
            showAll({lblSpeed, radioSlow, radioFast}, true);
            enableAll({radioSlow, radioFast}, true);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case kAdjustableClock:
            showAll({lblSpeed, radioSlow, radioFast}, false);
            enableAll({lblClockSpeed, trackClockSpeed}, true);
            trackClockSpeed->setDecimalRange(0, rules::kClockSteps - 1, 1);
            break;
        default:
            break;
    }

    ClockSpeedUpdate();
    txtStartChanValidate();
}

void TGlintraConfig::chipChangeLegacy(int chip) {
    radioCondensed->setText(QStringLiteral("Condensed"));
    // The legacy flow writes "Speed:" into the caption when the firmware offers the speed
    // choice.
    const bool speedChoice =
        rules::legacyChipHasSpeedChoice(chip) && lblSpeed->text() == QStringLiteral("Speed:");
    showAll({lblSpeed, radioSlow, radioFast}, speedChoice);
    if (rules::legacyChipHasAlternativeMode(chip)) {
        enableAll({radioStandard, radioCondensed}, true);
    } else {
        radioStandard->setChecked(true);
        enableAll({radioStandard, radioCondensed}, false);
    }
    RefreshLedTypeOptionsV4Below();
    txtStartChanValidate();
}

void TGlintraConfig::ClockSpeedUpdate() {
    const TGlintraCtrl* record = context_.selectedRecord();
    const bool adjustable =
        record && !isLegacy(*record) &&
        driverEntry(*record, record->DriverSpeed, comboChip->currentIndex()) == kAdjustableClock;
    lblClockSpeed->setText(qtext(rules::clockSpeedCaption(
        adjustable, trackClockSpeed->decimalValue(), QLocale().decimalPoint().toStdString())));
}

void TGlintraConfig::trackClockSpeedChange() {
    ClockSpeedUpdate();
}

void TGlintraConfig::placeLedRows(bool clockSpeedRow, bool outputModeRow) {
    const auto moveRow = [](std::initializer_list<QWidget*> row, int top) {
        for (QWidget* w : row) w->move(w->x(), top);
    };
    const int clockShift = clockSpeedRow ? 0 : kLedRowPitch;
    const int modeShift = clockShift + (outputModeRow ? 0 : kLedRowPitch);
    moveRow({lblOutputs, radioStandard, radioCondensed}, kOutputModeRowTop - clockShift);
    moveRow({lblLedType, radioRGB, radioRGBW}, kLedTypeRowTop - modeShift);
    moveRow({lblRGB, comboRGB, checkAdvRGB}, kColourOrderRowTop - modeShift);
    // The button is a unit taller than the row and sits a unit higher.
    btnAdvancedRGB->move(btnAdvancedRGB->x(), kColourOrderRowTop - modeShift - 1);

    const LedGroupLayout layout = !outputModeRow  ? kWithoutClockOrModeRows
                                  : clockSpeedRow ? kAllLedRows
                                                  : kWithoutClockRow;
    gboxLEDs->resize(gboxLEDs->width(), layout.height);
    gboxGamma->move(gboxGamma->x(), gboxLEDs->y() + layout.gammaTop);
}

bool TGlintraConfig::IsRgbwChipV4Below(int32_t chip) {
    return chip == rules::kLegacyRgbwChip;
}

void TGlintraConfig::RefreshLedTypeOptionsV4Below() {
    const TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    const int chip = comboChip->currentIndex();
    const bool rgbwChip = IsRgbwChipV4Below(chip);
    const bool freeLedType = rules::offers(record->Firmware, rules::LegacyFeature::FreeLedType);
    if (freeLedType && rgbwChip) {
        enableAll({radioRGB, radioRGBW}, true);
        return;
    }
    enableAll({radioRGB, radioRGBW}, false);
    // Older firmware drives RGBW pixels only with the RGBW chip.
    const bool rgbw = rgbwChip && !freeLedType;
    (rgbw ? radioRGBW : radioRGB)->setChecked(true);
}

void TGlintraConfig::RefreshRgbOrderOptions() {
    TGlintraAdvRGB* advancedRgb = context_.GlintraAdvRGB;
    advancedRgb->AdvRGBArrayInit();
    const TGlintraCtrl* record = context_.selectedRecord();
    const bool fourColourOrders = !radioRGB->isChecked() && record && !isLegacy(*record);
    QStringList orders;
    for (const QString& order : fourColourOrders ? context_.rgbwList() : context_.rgbList()) {
        orders << order;
    }
    const auto refill = [&orders](QComboBox* list) {
        list->clear();
        list->addItems(orders);
        list->setCurrentIndex(0);
    };
    refill(comboRGB);
    for (QComboBox* list : advancedRgb->AdvRGB) refill(list);
}

void TGlintraConfig::radioRGBChange() {
    RefreshRgbOrderOptions();
}

int32_t TGlintraConfig::MaxPixelsPerOutput() {
    const TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return 0;
    return rules::maxPixelsPerOutput({
        .legacy = isLegacy(*record),
        .maxPixels = record->MaxPixels,
        .fourColour = radioRGBW->isChecked(),
        .expandedMode = radioCondensed->isChecked() && CurrentDriverExpandable(),
        .sixteenOutputs = shown(lblVolt[1]),
    });
}

bool TGlintraConfig::CurrentDriverExpandable() {
    const TGlintraCtrl* record = context_.selectedRecord();
    return record &&
           driverEntry(*record, record->DriverExpandable, comboChip->currentIndex()) == kExpandable;
}

bool TGlintraConfig::CurrentDriverCondensable() {
    const TGlintraCtrl* record = context_.selectedRecord();
    return record && driverEntry(*record, record->DriverExpandable, comboChip->currentIndex()) ==
                         kCondensable;
}

void TGlintraConfig::CalculateExpandedOutputs() {
    TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    const std::size_t drivers =
        std::min<std::size_t>(record->NumDrivers, record->DriverExpandable.size());
    record->NumUsableOutputs = static_cast<uint8_t>(
        rules::usableOutputs(record->NumStrings, radioCondensed->isChecked(),
                             std::span<const uint8_t>(record->DriverExpandable.data(), drivers)));
}

void TGlintraConfig::radioCondensedChange() {
    CalculateExpandedOutputs();
    context_.GlintraAdv->FillAdvancedForm();
    context_.GlintraAdvRGB->FillAdvancedRGBForm();
}

void TGlintraConfig::checkAdvRGBChange() {
    const bool perOutput = checkAdvRGB->isChecked();
    btnAdvancedRGB->setEnabled(perOutput);
    comboRGB->setEnabled(!perOutput);
}

void TGlintraConfig::btnAdvancedRGBClick() {
    TGlintraAdvRGB* advancedRgb = context_.GlintraAdvRGB;
    advancedRgb->TabControl1->setCurrentIndex(0);
    if (advancedRgb->exec() == mrCancel) advancedRgb->FillAdvancedRGBForm();
}

}  // namespace glintra
