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
#include "rules/config/NumberText.h"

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

void showAll(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* w : widgets) w->setVisible(visible);
}

void enableAll(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

}  // namespace

void TGlintraConfig::comboChipChange() {
    const rules::ConfigDraft* draft = context_.draft();
    const int chip = comboChip->currentIndex();
    // While a flow clears and refills the chip list no chip is chosen.
    if (!draft || chip < 0) return;
    readChoicesIntoDraft();
    if (draft->legacy()) {
        chipChangeLegacy(*draft, chip);
    } else {
        chipChangeCurrent(*draft, chip);
    }
}

void TGlintraConfig::chipChangeCurrent(const rules::ConfigDraft& draft, int chip) {
    showAll({radioRGB, radioRGBW, lblOutputs, radioStandard, radioCondensed, lblClockSpeed,
             trackClockSpeed},
            true);
    placeLedRows(true, true);

    // The outputs 17 to 32 of the advanced dialogs are reachable in the alternative output
    // mode, and whenever more than 16 outputs are in use.
    const bool secondTabs =
        !radioStandard->isChecked() || draft.record.NumUsableOutputs > kRowsPerAdvancedTab;
    TGlintraAdv* advanced = advanced_;
    advanced->TabControl1->setTabEnabled(advanced->TabControl1->indexOf(advanced->TabItem2),
                                         secondTabs);
    TGlintraAdvRGB* advancedRgb = advancedRgb_;
    advancedRgb->TabControl1->setTabVisible(
        advancedRgb->TabControl1->indexOf(advancedRgb->TabItem2), secondTabs);

    switch (draft.driverType(chip).value_or(0xFF)) {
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

    switch (draft.driverExpandable(chip).value_or(0)) {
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

    switch (draft.driverSpeed(chip).value_or(0xFF)) {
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

void TGlintraConfig::chipChangeLegacy(const rules::ConfigDraft& draft, int chip) {
    radioCondensed->setText(QStringLiteral("Condensed"));
    const bool speedChoice = rules::legacyChipHasSpeedChoice(chip) && draft.legacySpeedChoice();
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
    const rules::ConfigDraft* draft = context_.draft();
    const bool adjustable = draft && draft->adjustableClock(comboChip->currentIndex());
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
    const rules::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    const int chip = comboChip->currentIndex();
    const bool rgbwChip = IsRgbwChipV4Below(chip);
    const bool freeLedType =
        rules::offers(draft->record.Firmware, rules::LegacyFeature::FreeLedType);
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
    TGlintraAdvRGB* advancedRgb = advancedRgb_;
    advancedRgb->AdvRGBArrayInit();
    const rules::ConfigDraft* draft = context_.draft();
    const bool fourColourOrders = !radioRGB->isChecked() && draft && !draft->legacy();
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
    readChoicesIntoDraft();
    RefreshRgbOrderOptions();
}

void TGlintraConfig::readChoicesIntoDraft() {
    rules::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    draft->leds = {.chip = comboChip->currentIndex(),
                   .fourColour = !radioRGB->isChecked(),
                   .alternativeMode = !radioStandard->isChecked()};
    // An edit without a number counts as 1, as the simple outputs are laid out.
    const auto number = [](const QLineEdit* edit) {
        return rules::parseWholeNumber(utf8(edit->text())).value_or(1);
    };
    draft->simpleStart = {.universe = static_cast<uint16_t>(number(txtStartUniv)),
                          .channel = static_cast<uint16_t>(number(txtStartChan)),
                          .pixels = static_cast<uint32_t>(number(txtNodes))};
    draft->perOutputColourOrders = checkAdvRGB->isChecked();
    draft->singleColourOrder = comboRGB->currentIndex();
}

int32_t TGlintraConfig::MaxPixelsPerOutput() {
    const rules::ConfigDraft* draft = context_.draft();
    if (!draft) return 0;
    readChoicesIntoDraft();
    return draft->maxPixelsPerOutput();
}

bool TGlintraConfig::CurrentDriverExpandable() {
    const rules::ConfigDraft* draft = context_.draft();
    return draft && draft->driverExpandable(comboChip->currentIndex()) == kExpandable;
}

bool TGlintraConfig::CurrentDriverCondensable() {
    const rules::ConfigDraft* draft = context_.draft();
    return draft && draft->driverExpandable(comboChip->currentIndex()) == kCondensable;
}

void TGlintraConfig::CalculateExpandedOutputs() {
    rules::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    readChoicesIntoDraft();
    draft->record.NumUsableOutputs = static_cast<uint8_t>(draft->usableOutputs());
    if (TGlintraCtrl* selected = context_.selectedRecord()) {
        selected->NumUsableOutputs = draft->record.NumUsableOutputs;
    }
}

void TGlintraConfig::radioCondensedChange() {
    CalculateExpandedOutputs();
    advanced_->FillAdvancedForm();
    advancedRgb_->FillAdvancedRGBForm();
}

void TGlintraConfig::checkAdvRGBChange() {
    readChoicesIntoDraft();
    const bool perOutput = checkAdvRGB->isChecked();
    btnAdvancedRGB->setEnabled(perOutput);
    comboRGB->setEnabled(!perOutput);
}

void TGlintraConfig::btnAdvancedRGBClick() {
    TGlintraAdvRGB* advancedRgb = advancedRgb_;
    advancedRgb->TabControl1->setCurrentIndex(0);
    if (advancedRgb->exec() == mrCancel) advancedRgb->FillAdvancedRGBForm();
}

}  // namespace glintra
