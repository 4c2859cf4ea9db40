// The configuration dialog's field rules: repairing edits when they are left, the step
// buttons, the start channel, the Fahrenheit label, gamma, the DMX512 outputs, simple or
// advanced outputs, the nickname limit, and showing and closing the dialog.
#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include "editor/Controls.h"
#include "editor/DecimalSlider.h"
#include "editor/LeaveEvents.h"
#include "editor/OnOffSwitch.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraConfig.h"
#include "rules/config/NumberText.h"
#include "rules/config/PixelLimits.h"
#include "rules/config/StartChannel.h"

namespace glintra {

namespace {

// The ranges that edits are repaired into and stepped within: IP and subnet octets, universes
// (also used for each DMX512 output) and the fan temperature. The pixel-count range is built at
// each use instead, because its top comes from MaxPixelsPerOutput.
constexpr config::WholeRange kOctet{0, 0, 255};
constexpr config::WholeRange kUniverse{1, 1, 63999};
constexpr config::WholeRange kFan{10, 10, 60};
// Checked by eventFilter against the nickname's current length before each key that would insert a
// character.
constexpr int kNicknameTypingLimit = 32;
constexpr int64_t kGammaMinTenths = 10;
constexpr int64_t kGammaMaxTenths = 30;

// Read from the default QLocale on every call, so gamma text is written and parsed with the user's
// decimal separator.
std::string decimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

// Only the repaired text is used; the number that repairWhole also returns is dropped here.
void repair(QLineEdit* edit, const config::WholeRange& range) {
    setTextIfChanged(edit, config::repairWhole(utf8(edit->text()), range).text);
}

// The step works on the edit's current text, so a value typed but not yet left is stepped from as
// it stands.
void step(QLineEdit* edit, const config::WholeRange& range, config::Step direction) {
    setTextIfChanged(edit, config::stepWhole(utf8(edit->text()), range, direction));
}

// Rounds to tenths half-to-even before formatting, so a slider value of 2.25 gives 22 tenths and
// not 23.
QString gammaText(double value) {
    return qtext(config::formatTenths(config::roundHalfEven(value * 10), decimalSeparator()));
}

}  // namespace

// Wires every field rule once; the controls must already be built. Edits are repaired when they
// are left (onLeave), not on each keystroke.
void TGlintraConfig::connectRules() {
    for (QLineEdit* edit : IP) onLeave(edit, [this, edit] { IP_SMExit(edit); });
    for (QLineEdit* edit : SM) onLeave(edit, [this, edit] { IP_SMExit(edit); });
    onLeave(txtStartUniv, [this] { txtStartUnivExit(); });
    onLeave(txtStartChan, [this] { txtStartChanExit(); });
    onLeave(txtNodes, [this] { txtNodesExit(); });
    onLeave(txtFan, [this] { txtFanExit(); });
    connect(btnUnivUp, &QPushButton::clicked, this, &TGlintraConfig::btnUnivUpClick);
    connect(btnUnivDown, &QPushButton::clicked, this, &TGlintraConfig::btnUnivDownClick);
    connect(btnChanUp, &QPushButton::clicked, this, &TGlintraConfig::btnChanUpClick);
    connect(btnChanDown, &QPushButton::clicked, this, &TGlintraConfig::btnChanDownClick);
    connect(btnNodesUp, &QPushButton::clicked, this, &TGlintraConfig::btnNodesUpClick);
    connect(btnNodesDown, &QPushButton::clicked, this, &TGlintraConfig::btnNodesDownClick);
    connect(btnFanUp, &QPushButton::clicked, this, &TGlintraConfig::btnFanUpClick);
    connect(btnFanDown, &QPushButton::clicked, this, &TGlintraConfig::btnFanDownClick);
    // The output index is captured by value, so each of the four DMX512 rows repairs and steps
    // only its own edit.
    for (int n = 0; n < 4; ++n) {
        onLeave(txtOut[n], [this, n] { txtOutExit(n); });
        connect(btnOutUp[n], &QPushButton::clicked, this, [this, n] { btnOutUpClick(n); });
        connect(btnOutDown[n], &QPushButton::clicked, this, [this, n] { btnOutDownClick(n); });
    }
    // Walks the GammaColour values as array indices, Red through White, which is the order of
    // trackGamma and txtGamma.
    for (int c = Red; c <= White; ++c) {
        const auto colour = static_cast<GammaColour>(c);
        connect(trackGamma[c], &DecimalSlider::decimalValueChanged, this,
                [this, colour] { trackGammaChange(colour); });
        onLeave(txtGamma[c], [this, colour] { txtGammaExit(colour); });
    }
    // The DMX512 rule runs on every protocol change, so that going from Art-Net to BNM also
    // disables the outputs.
    for (QRadioButton* protocol : {radioSACN, radioArtNet, radioBNM}) {
        connect(protocol, &QRadioButton::toggled, this, &TGlintraConfig::radioSACNChange);
    }
    connect(checkAdv, &QCheckBox::toggled, this, &TGlintraConfig::checkAdvChange);
    // The start edits update the draft's simple start on every keystroke, so the limits and the
    // advanced dialogs read what is typed before it is repaired.
    for (QLineEdit* start : {txtStartUniv, txtStartChan, txtNodes}) {
        connect(start, &QLineEdit::textChanged, this, &TGlintraConfig::readChoicesIntoDraft);
    }
    connect(btnAdvanced, &QPushButton::clicked, this, &TGlintraConfig::btnAdvancedClick);
    // Lets eventFilter see the nickname's key presses before the edit does, which is how the
    // typing limit works.
    txtNickname->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &TGlintraConfig::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TGlintraConfig::btnCancelClick);
    // Closes through done, like OK and Cancel, so the test timer and the test-mode handler are
    // stopped here too.
    connect(btnFirmware, &QPushButton::clicked, this, [this] { done(mrFirmware); });

    // The LED rules: chip, clock speed, output mode, LED type and colour order each bring the
    // draft and the dependent controls up to date.
    connect(comboChip, &QComboBox::currentIndexChanged, this, &TGlintraConfig::comboChipChange);
    connect(trackClockSpeed, &DecimalSlider::decimalValueChanged, this,
            &TGlintraConfig::trackClockSpeedChange);
    connect(radioCondensed, &QRadioButton::toggled, this, &TGlintraConfig::radioCondensedChange);
    connect(radioRGB, &QRadioButton::toggled, this, &TGlintraConfig::radioRGBChange);
    connect(checkAdvRGB, &QCheckBox::toggled, this, &TGlintraConfig::checkAdvRGBChange);
    // A single colour order chosen from the list goes straight into the draft's singleColourOrder.
    connect(comboRGB, &QComboBox::currentIndexChanged, this, &TGlintraConfig::readChoicesIntoDraft);
    connect(btnAdvancedRGB, &QPushButton::clicked, this, &TGlintraConfig::btnAdvancedRGBClick);
}

// Writes the repaired text back into the edit and returns the number, so the caller and the screen
// agree.
int32_t TGlintraConfig::editToInt(QLineEdit* editBox, int32_t min, int32_t max) {
    const config::WholeRepair result = config::editToInt(utf8(editBox->text()), min, max);
    setTextIfChanged(editBox, result.text);
    return result.value;
}

// The bounds are turned into tenths before the repair, so 1.0 and 3.0 become 10 and 30; a result
// of 25 tenths is returned as 2.5.
float TGlintraConfig::editTo1DecimalSingle(QLineEdit* editBox, float min, float max) {
    const config::TenthsRepair result = config::editTo1Decimal(
        utf8(editBox->text()), decimalSeparator(), config::roundHalfEven(min * 10.0),
        config::roundHalfEven(max * 10.0));
    setTextIfChanged(editBox, result.text);
    return static_cast<float>(result.tenths) / 10.0f;
}

void TGlintraConfig::IP_SMExit(QLineEdit* edit) {
    repair(edit, kOctet);
}

void TGlintraConfig::txtStartUnivExit() {
    repair(txtStartUniv, kUniverse);
}

void TGlintraConfig::txtStartChanExit() {
    txtStartChanValidate();
}

// The largest pixel count depends on the chip, LED type and output mode chosen at the moment the
// edit is left.
void TGlintraConfig::txtNodesExit() {
    repair(txtNodes, {1, 1, MaxPixelsPerOutput()});
}

void TGlintraConfig::txtOutExit(int output) {
    repair(txtOut[output], kUniverse);
}

// The Fahrenheit label follows only a repaired value, and never text that is still being typed.
void TGlintraConfig::txtFanExit() {
    repair(txtFan, kFan);
    updateFahrenheit();
}

void TGlintraConfig::btnUnivUpClick() {
    step(txtStartUniv, kUniverse, config::Step::Up);
}
void TGlintraConfig::btnUnivDownClick() {
    step(txtStartUniv, kUniverse, config::Step::Down);
}

void TGlintraConfig::btnNodesUpClick() {
    step(txtNodes, {1, 1, MaxPixelsPerOutput()}, config::Step::Up);
}
void TGlintraConfig::btnNodesDownClick() {
    step(txtNodes, {1, 1, MaxPixelsPerOutput()}, config::Step::Down);
}

void TGlintraConfig::btnOutUpClick(int output) {
    step(txtOut[output], kUniverse, config::Step::Up);
}
void TGlintraConfig::btnOutDownClick(int output) {
    step(txtOut[output], kUniverse, config::Step::Down);
}

// Both fan step buttons refresh the Fahrenheit label after the step.
void TGlintraConfig::btnFanUpClick() {
    step(txtFan, kFan, config::Step::Up);
    updateFahrenheit();
}
void TGlintraConfig::btnFanDownClick() {
    step(txtFan, kFan, config::Step::Down);
    updateFahrenheit();
}

// When the text holds no number, the label keeps its previous value.
void TGlintraConfig::updateFahrenheit() {
    // After the check or the step the text always holds a number.
    const auto celsius = config::parseWholeNumber(utf8(txtFan->text()));
    if (celsius) lblTempF->setText(qtext(config::fahrenheitText(*celsius)));
}

// The pixel width comes from context_.fourColourPixels(), so the same text can be moved to a
// different channel after the LED type changes.
void TGlintraConfig::txtStartChanValidate() {
    setTextIfChanged(txtStartChan, config::validateStartChannel(utf8(txtStartChan->text()),
                                                                context_.fourColourPixels()));
}

// Steps by a whole pixel of the current LED type rather than by one channel.
void TGlintraConfig::btnChanUpClick() {
    setTextIfChanged(txtStartChan,
                     config::stepStartChannel(utf8(txtStartChan->text()),
                                              context_.fourColourPixels(), config::Step::Up));
}

void TGlintraConfig::btnChanDownClick() {
    setTextIfChanged(txtStartChan,
                     config::stepStartChannel(utf8(txtStartChan->text()),
                                              context_.fourColourPixels(), config::Step::Down));
}

// With the lock switch on, every other slider and text is set to this slider's value; this
// colour's own text is always set last.
void TGlintraConfig::trackGammaChange(GammaColour colour) {
    const double value = trackGamma[colour]->decimalValue();
    if (switchLockSliders->isChecked()) {
        for (int other = Red; other <= White; ++other) {
            if (other == colour) continue;
            trackGamma[other]->setDecimalValue(value);
            txtGamma[other]->setText(gammaText(value));
        }
    }
    txtGamma[colour]->setText(gammaText(value));
}

// Repairs the text to 1.0 to 3.0 first and then moves the sliders to the repaired value. With the
// lock on, the other sliders follow, but their texts are not written here.
void TGlintraConfig::txtGammaExit(GammaColour colour) {
    const float value = editTo1DecimalSingle(txtGamma[colour], 1.0f, 3.0f);
    if (switchLockSliders->isChecked()) {
        for (int other = Red; other <= White; ++other) {
            if (other != colour) trackGamma[other]->setDecimalValue(value);
        }
    }
    trackGamma[colour]->setDecimalValue(value);
}

// sACN or Art-Net enables the DMX512 group only if the record says the controller can send DMX512
// for that protocol. BNM, or no protocol checked, disables it. Without a draft the group is left
// as it is.
void TGlintraConfig::radioSACNChange() {
    if (radioSACN->isChecked() || radioArtNet->isChecked()) {
        const config::ConfigDraft* draft = context_.draft();
        if (!draft) return;
        gboxDMX->setEnabled(radioSACN->isChecked() ? draft->record.DmxSacnCapable
                                                   : draft->record.DmxArtNetCapable);
    } else {
        gboxDMX->setEnabled(false);
    }
}

// Advanced outputs replace the simple start: its edits and step buttons are disabled and the
// Advanced button is enabled, and the reverse when unchecked.
void TGlintraConfig::checkAdvChange() {
    const bool advanced = checkAdv->isChecked();
    btnAdvanced->setEnabled(advanced);
    enableAll({txtStartUniv, txtStartChan, txtNodes, btnUnivUp, btnUnivDown, btnChanUp, btnChanDown,
               btnNodesUp, btnNodesDown},
              !advanced);
}

// Opens the advanced dialog modally on its first tab. On cancel it is refilled from the draft and
// the auto-channel check is put back as it was before opening.
void TGlintraConfig::btnAdvancedClick() {
    TGlintraAdv* advanced = advanced_;
    advanced->TabControl1->setCurrentIndex(0);
    const bool autoChannels = advanced->checkAutoChan->isChecked();
    if (advanced->exec() == mrCancel) {
        advanced->FillAdvancedForm();
        advanced->checkAutoChan->setChecked(autoChannels);
    }
}

// For example, at 32 characters a typed letter is swallowed, while Backspace, whose text is not
// printable, still reaches the edit.
bool TGlintraConfig::eventFilter(QObject* watched, QEvent* event) {
    // A nickname stops growing at 32 typed characters; keys that insert nothing (arrows,
    // Backspace, Delete) still work.
    if (watched == txtNickname && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool inserts = !key->text().isEmpty() && key->text().front().isPrint();
        if (inserts && txtNickname->text().size() >= kNicknameTypingLimit) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// FormShow runs only for shows the program asks for, not for spontaneous ones from the window
// system.
void TGlintraConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Runs before each shown session: auto channels off, the pixel test stopped, the test controls
// refreshed from the record, and only then the test-mode handler connected. This way refreshing
// the list sends nothing.
void TGlintraConfig::FormShow() {
    advanced_->checkAutoChan->setChecked(false);
    // The automatic increment starts out stopped and ready to start, also on the first show
    // (the buttons are laid out disabled).
    tmrTestPixelAutoStop();
    refreshTestModeControls();
    // Disconnecting first keeps a single connection even if the dialog is shown again without
    // closing.
    disconnect(testModesHandler_);
    testModesHandler_ = connect(comboTestModes, &QComboBox::currentIndexChanged, this,
                                &TGlintraConfig::comboTestModesChange);
    const config::ConfigDraft* draft = context_.draft();
    // With no draft, or a controller without per-output tests, the test is forced to all outputs
    // and the output choice and identify buttons are disabled.
    const bool outputTests = draft && draft->outputTests();
    if (!outputTests) radioTestAllOutputs->setChecked(true);
    enableAll({radioTestAllOutputs, radioTestSingleOutput, btnIdentifyStart, btnIdentifyStop},
              outputTests);
}

// Every close path (OK, Cancel, Escape through reject, and the firmware button) goes through here,
// so FormClose always runs before the dialog returns its result.
void TGlintraConfig::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TGlintraConfig::reject() {
    done(mrCancel);
}

void TGlintraConfig::FormClose() {
    disconnect(testModesHandler_);
    tmrTestPixelAutoStop();
}

// The MAC caption is reset on both OK and Cancel, before the dialog closes.
void TGlintraConfig::btnOKClick() {
    lblMAC->setText(QStringLiteral("MAC: "));
    done(mrOk);
}

void TGlintraConfig::btnCancelClick() {
    lblMAC->setText(QStringLiteral("MAC: "));
    done(mrCancel);
}

}  // namespace glintra
