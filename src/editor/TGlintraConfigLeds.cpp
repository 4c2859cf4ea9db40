// The configuration dialog's pixel IC rules: what the chosen chip allows for speed, LED type
// and output mode, the colour-order lists, the largest pixel count per output and the number
// of outputs that can be configured.
#include <QComboBox>
#include <QLocale>
#include <QTabWidget>

#include "editor/Controls.h"
#include "editor/DecimalSlider.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "rules/config/ChipOptions.h"
#include "rules/config/NumberText.h"
#include "rules/config/PixelLimits.h"

namespace glintra {

namespace {

// The LED group's rows are this far apart; a row left out moves the rows below it up.
constexpr int kLedRowPitch = 30;
// Row tops inside the LED group when every row is shown; placeLedRows subtracts the rows that are
// left out.
constexpr int kOutputModeRowTop = 82;
constexpr int kLedTypeRowTop = 112;
constexpr int kColourOrderRowTop = 144;
// The LED group's height and the gamma group's top below it: with every row, without the
// clock-speed row, and without the output-mode row as well.
struct LedGroupLayout {
    // The LED group box's height for this set of rows.
    int height;
    // The gamma group's top, measured from the LED group's top.
    int gammaTop;
};
// Each layout is chosen by placeLedRows from the rows it is told to show.
constexpr LedGroupLayout kAllLedRows{179, 184};
constexpr LedGroupLayout kWithoutClockRow{147, 152};
constexpr LedGroupLayout kWithoutClockOrModeRows{120, 120};
// Each tab of the advanced dialogs holds this many outputs; outputs 17 to 32 are on the second
// tab.
constexpr int kRowsPerAdvancedTab = 16;

}  // namespace

// The chip is read into the draft before either rule runs, so the draft's limits describe the
// newly chosen chip.
void TGlintraConfig::comboChipChange() {
    const config::ConfigDraft* draft = context_.draft();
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

// Shows and places every LED row first and then lets the chip's options hide, disable or check
// them. The second tab is enabled in the advanced dialog but shown or hidden in the colour-order
// dialog.
void TGlintraConfig::chipChangeCurrent(const config::ConfigDraft& draft, int chip) {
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

    // LED type, output mode and speed are set first. The caption and the start channel come after
    // them because both depend on what these leave chosen.
    showLedTypes(draft.ledTypes(chip));
    showAlternativeMode(draft.alternativeMode(chip));
    showChipSpeed(draft.speed(chip));
    ClockSpeedUpdate();
    txtStartChanValidate();
}

// The caption is reset to "Condensed" first and may then be changed by showAlternativeMode; the
// speed rows show only when both the chip and the draft allow a choice.
void TGlintraConfig::chipChangeLegacy(const config::ConfigDraft& draft, int chip) {
    radioCondensed->setText(QStringLiteral("Condensed"));
    const bool speedChoice = config::legacyChipHasSpeedChoice(chip) && draft.legacySpeedChoice();
    showAll({lblSpeed, radioSlow, radioFast}, speedChoice);
    showAlternativeMode(draft.alternativeMode(chip));
    showLedTypes(draft.ledTypes(chip));
    txtStartChanValidate();
}

// A chip with a fixed type checks that type and locks both buttons. For Unlisted, the buttons are
// left exactly as they were.
void TGlintraConfig::showLedTypes(config::ChipLedTypes types) {
    switch (types) {
        case config::ChipLedTypes::RgbOnly:
            radioRGB->setChecked(true);
            enableAll({radioRGB, radioRGBW}, false);
            break;
        case config::ChipLedTypes::RgbwOnly:
            radioRGBW->setChecked(true);
            enableAll({radioRGB, radioRGBW}, false);
            break;
        case config::ChipLedTypes::RgbOrRgbw:
            enableAll({radioRGB, radioRGBW}, true);
            break;
        case config::ChipLedTypes::Unlisted:
            break;
    }
}

// A chip without an alternative mode forces standard and locks the choice; otherwise the second
// button is renamed for the mode it offers.
void TGlintraConfig::showAlternativeMode(config::ChipAlternativeMode mode) {
    switch (mode) {
        case config::ChipAlternativeMode::Expanded:
            radioCondensed->setText(QStringLiteral("Expanded"));
            enableAll({radioStandard, radioCondensed}, true);
            break;
        case config::ChipAlternativeMode::Condensed:
            radioCondensed->setText(QStringLiteral("Condensed"));
            enableAll({radioStandard, radioCondensed}, true);
            break;
        case config::ChipAlternativeMode::None:
            radioStandard->setChecked(true);
            enableAll({radioStandard, radioCondensed}, false);
            break;
    }
}

// The fixed speeds show the slow/fast row, checked and locked. Only AdjustableClock enables the
// slider, whose steps run from 0 to kClockSteps - 1.
void TGlintraConfig::showChipSpeed(config::ChipSpeed speed) {
    switch (speed) {
        case config::ChipSpeed::None:
            showAll({lblSpeed, radioSlow, radioFast}, false);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case config::ChipSpeed::FixedSlow:
        case config::ChipSpeed::FixedFast:
            showAll({lblSpeed, radioSlow, radioFast}, true);
            enableAll({radioSlow, radioFast}, false);
            (speed == config::ChipSpeed::FixedSlow ? radioSlow : radioFast)->setChecked(true);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case config::ChipSpeed::SlowOrFast:
            showAll({lblSpeed, radioSlow, radioFast}, true);
            enableAll({radioSlow, radioFast}, true);
            enableAll({lblClockSpeed, trackClockSpeed}, false);
            break;
        case config::ChipSpeed::AdjustableClock:
            showAll({lblSpeed, radioSlow, radioFast}, false);
            enableAll({lblClockSpeed, trackClockSpeed}, true);
            trackClockSpeed->setDecimalRange(0, config::kClockSteps - 1, 1);
            break;
        case config::ChipSpeed::Unlisted:
            break;
    }
}

// The caption is built from whether the chosen chip has an adjustable clock and from the slider's
// value, using the locale's decimal separator.
void TGlintraConfig::ClockSpeedUpdate() {
    const config::ConfigDraft* draft = context_.draft();
    const bool adjustable = draft && draft->adjustableClock(comboChip->currentIndex());
    lblClockSpeed->setText(qtext(config::clockSpeedCaption(
        adjustable, trackClockSpeed->decimalValue(), QLocale().decimalPoint().toStdString())));
}

void TGlintraConfig::trackClockSpeedChange() {
    ClockSpeedUpdate();
}

// For example, without the clock row but with the output-mode row, both shifts are 30: the mode
// row goes to 52, the LED type row to 82 and the colour-order row to 114. Leaving out the mode row
// as well gives 52 for the LED type and 84 for the colour order.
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

    // When the output-mode row is left out, the smallest layout is used whatever clockSpeedRow
    // says.
    const LedGroupLayout layout = !outputModeRow  ? kWithoutClockOrModeRows
                                  : clockSpeedRow ? kAllLedRows
                                                  : kWithoutClockRow;
    gboxLEDs->resize(gboxLEDs->width(), layout.height);
    gboxGamma->move(gboxGamma->x(), gboxLEDs->y() + layout.gammaTop);
}

// Applies the chip's LED-type rule again for the chosen chip, without changing the other rows.
void TGlintraConfig::RefreshLedTypeOptionsV4Below() {
    const config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    showLedTypes(draft->ledTypes(comboChip->currentIndex()));
}

// The four-colour orders are offered only for RGBW on a non-legacy draft. The single list and
// every per-output list are cleared and refilled, and each is reset to its first order, so earlier
// choices are lost.
void TGlintraConfig::RefreshRgbOrderOptions() {
    TGlintraAdvRGB* advancedRgb = advancedRgb_;
    advancedRgb->AdvRGBArrayInit();
    const config::ConfigDraft* draft = context_.draft();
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

// The LED type is read into the draft first, so the colour-order lists are rebuilt from the new
// choice.
void TGlintraConfig::radioRGBChange() {
    readChoicesIntoDraft();
    RefreshRgbOrderOptions();
}

// For example, an empty pixel-count edit is stored as 1 pixel, not 0.
void TGlintraConfig::readChoicesIntoDraft() {
    config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    draft->leds = {.chip = comboChip->currentIndex(),
                   .fourColour = !radioRGB->isChecked(),
                   .alternativeMode = !radioStandard->isChecked()};
    // An edit without a number counts as 1, as the simple outputs are laid out.
    const auto number = [](const QLineEdit* edit) {
        return config::parseWholeNumber(utf8(edit->text())).value_or(1);
    };
    draft->simpleStart = {.universe = static_cast<uint16_t>(number(txtStartUniv)),
                          .channel = static_cast<uint16_t>(number(txtStartChan)),
                          .pixels = static_cast<uint32_t>(number(txtNodes))};
    draft->perOutputColourOrders = checkAdvRGB->isChecked();
    draft->singleColourOrder = comboRGB->currentIndex();
}

// Returns 0 without a draft. Otherwise it reads the controls into the draft first, so the limit
// matches what is on screen.
int32_t TGlintraConfig::MaxPixelsPerOutput() {
    const config::ConfigDraft* draft = context_.draft();
    if (!draft) return 0;
    readChoicesIntoDraft();
    return draft->maxPixelsPerOutput();
}

bool TGlintraConfig::CurrentDriverExpandable() {
    const config::ConfigDraft* draft = context_.draft();
    return draft && draft->alternativeMode(comboChip->currentIndex()) ==
                        config::ChipAlternativeMode::Expanded;
}

bool TGlintraConfig::CurrentDriverCondensable() {
    const config::ConfigDraft* draft = context_.draft();
    return draft && draft->alternativeMode(comboChip->currentIndex()) ==
                        config::ChipAlternativeMode::Condensed;
}

// The count computed by the draft is narrowed to uint8_t when stored in the record.
void TGlintraConfig::CalculateExpandedOutputs() {
    config::ConfigDraft* draft = context_.draft();
    if (!draft) return;
    readChoicesIntoDraft();
    draft->record.NumUsableOutputs = static_cast<uint8_t>(draft->usableOutputs());
}

// The output mode can change the number of usable outputs, so both advanced dialogs are refilled
// from the draft afterwards.
void TGlintraConfig::radioCondensedChange() {
    CalculateExpandedOutputs();
    advanced_->FillAdvancedForm();
    advancedRgb_->FillAdvancedRGBForm();
}

// Per-output colour orders enable the colour-order button and lock the single list, and the
// reverse when unchecked.
void TGlintraConfig::checkAdvRGBChange() {
    readChoicesIntoDraft();
    const bool perOutput = checkAdvRGB->isChecked();
    btnAdvancedRGB->setEnabled(perOutput);
    comboRGB->setEnabled(!perOutput);
}

// On cancel the colour-order dialog is refilled from the draft, so edits made inside it are
// dropped.
void TGlintraConfig::btnAdvancedRGBClick() {
    TGlintraAdvRGB* advancedRgb = advancedRgb_;
    advancedRgb->TabControl1->setCurrentIndex(0);
    if (advancedRgb->exec() == mrCancel) advancedRgb->FillAdvancedRGBForm();
}

}  // namespace glintra
