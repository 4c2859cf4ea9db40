// The configuration dialog's Test tab and identify buttons: test patterns, a test colour, one
// output or all, and the single-pixel test with its automatic increment. Every change the user
// makes is sent to the controller at once; the panel otherwise shows the selected record's test
// state, which the controller's test announcements keep up to date.
#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

#include "editor/ColourPanel.h"
#include "editor/Controls.h"
#include "editor/DecimalSlider.h"
#include "editor/LeaveEvents.h"
#include "editor/TGlintraConfig.h"
#include "model/LayoutVersions.h"
#include "rules/config/NumberText.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// Test modes by their index in the test list.
constexpr int kLiveData = 0;
// These indexes decide the panels enableDisableColourControls shows: the colour panel only at
// kSetColour, the pixel panel only at kSinglePixel, and the output choice at every mode but
// kLiveData.
constexpr int kSetColour = 6;
constexpr int kSinglePixel = 8;

// LedType value that, with a protocol version of at least kVersionWithWhite, shows the white
// slider, label and edit.
constexpr uint8_t kRgbwPixels = 1;
constexpr int kColourMax = 255;
// Upper bound of the pixel-number box, the largest value the uint16_t TestSinglePixelNum it is
// stored in can hold.
constexpr int kPixelNumberMax = 0xFFFF;

const QString kPixelNumberAtMaximum = QStringLiteral(
    "Pixel number is already at maximum.\rYou may need to increase the configured output pixel "
    "numbers to test beyond this point.");
const QString kSinglePixelHelp = QStringLiteral(
    "This test will turn on physical pixels one at a time.\r\rNull pixels are included in the "
    "test and advanced configuration options such as grouping and reversing are ignored.\r\rThe "
    "purpose of this test is to check individual pixel function or to count the number of "
    "physical pixels on the output.");

// Clamps after rounding so the narrowing cast cannot wrap: a rounded 300 gives 255, not 44.
uint8_t roundedColour(const DecimalSlider* slider) {
    return static_cast<uint8_t>(
        std::clamp<int64_t>(config::roundHalfEven(slider->decimalValue()), 0, kColourMax));
}

// Physical pixels of output `output` (counted from 1), null pixels included.
int64_t physicalPixels(const TGlintraCtrl& record, int output) {
    // Outputs outside 1..kMaxOutputs count as empty so the arrays are never indexed out of range;
    // the sum is widened first, e.g. 170 nodes plus 2 null pixels gives 172.
    if (output < 1 || output > static_cast<int>(kMaxOutputs)) return 0;
    return int64_t{record.NumNodes[output - 1]} + record.AdvNull[output - 1];
}

// Seconds from the auto-time box to whole timer milliseconds, e.g. 0.25 gives 250.
int intervalMs(double seconds) {
    return static_cast<int>(config::roundHalfEven(seconds * 1000.0));
}

}  // namespace

void TGlintraConfig::connectTestPanel() {
    // Typed numbers count when the user has finished them, not at every digit.
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{
             numboxTestOutput, numboxTestPixelNumber, numboxTestPixelAutoTime}) {
        // With tracking off, typing 120 emits one valueChanged for 120 instead of sending 1 and 12
        // on the way.
        box->setKeyboardTracking(false);
    }
    connect(radioTestAllOutputs, &QRadioButton::toggled, this,
            &TGlintraConfig::radioTestOutputsChange);
    connect(numboxTestOutput, &QSpinBox::valueChanged, this,
            &TGlintraConfig::numboxTestOutputChange);
    connect(btnTestOutputInc, &QPushButton::clicked, this, &TGlintraConfig::btnTestOutputIncClick);
    connect(btnTestOutputDec, &QPushButton::clicked, this, &TGlintraConfig::btnTestOutputDecClick);
    connect(colPanelTest, &ColourPanel::colourChanged, this, &TGlintraConfig::colPanelTestChange);
    for (int c = 0; c < 4; ++c) {
        connect(trackTest[c], &DecimalSlider::decimalValueChanged, this,
                &TGlintraConfig::testSliderChange);
        // Sliders report every change; the edits are read together by testEditBoxChange through
        // onLeave.
        onLeave(editTest[c], [this] { testEditBoxChange(); });
    }
    connect(numboxTestPixelNumber, &QSpinBox::valueChanged, this,
            &TGlintraConfig::numboxTestPixelNumberChange);
    connect(btnTestPixelNumberInc, &QPushButton::clicked, this,
            &TGlintraConfig::btnTestPixelNumberIncClick);
    connect(btnTestPixelNumberDec, &QPushButton::clicked, this,
            &TGlintraConfig::btnTestPixelNumberDecClick);
    connect(numboxTestPixelAutoTime, &QDoubleSpinBox::valueChanged, this,
            &TGlintraConfig::numboxTestPixelAutoTimeChange);
    connect(btnTestPixelAutoStart, &QPushButton::clicked, this,
            &TGlintraConfig::btnTestPixelAutoStartClick);
    connect(btnTestPixelAutoStop, &QPushButton::clicked, this,
            &TGlintraConfig::btnTestPixelAutoStopClick);
    connect(tmrTestPixelAuto, &QTimer::timeout, this, &TGlintraConfig::tmrTestPixelAutoTimer);
    connect(btnTestPixelHelp, &QPushButton::clicked, this, &TGlintraConfig::btnTestPixelHelpClick);
    connect(btnIdentifyStart, &QPushButton::clicked, this, &TGlintraConfig::btnIdentifyStartClick);
    connect(btnIdentifyStop, &QPushButton::clicked, this, &TGlintraConfig::btnIdentifyStopClick);
}

// Sends only the mode index; nothing goes out while the list has no selection (index -1) or no
// sender is set.
void TGlintraConfig::sendTestSet() {
    const int mode = comboTestModes->currentIndex();
    if (mode >= 0 && context_.sendTestSet) context_.sendTestSet(mode);
}

// Copies the selected record's test state into the controls with their signals blocked, so showing
// it sends nothing back. With no record, or a mode beyond the list, the controls keep what they
// showed.
void TGlintraConfig::refreshTestModeControls() {
    const TGlintraCtrl* record = context_.selectedRecord();
    if (!record || record->TestMode >= comboTestModes->count()) return;
    {
        const QSignalBlocker quiet(comboTestModes);
        comboTestModes->setCurrentIndex(record->TestMode);
    }
    lblCurrentTest->setText(comboTestModes->itemText(record->TestMode));
    enableDisableColourControls();

    const auto& colour = record->TestModeCols;
    {
        const QSignalBlocker quiet(colPanelTest);
        // The picker shows red, green and blue only; white lives in the fourth slider and edit.
        colPanelTest->setColour(QColor(colour[0], colour[1], colour[2]));
    }
    for (int c = 0; c < 4; ++c) {
        const QSignalBlocker quiet(trackTest[c]);
        trackTest[c]->setDecimalValue(colour[c]);
        editTest[c]->setText(QString::number(colour[c]));
    }
    {
        // The outputs in use follow the output mode chosen in the dialog, which only the draft
        // holds until OK.
        const config::ConfigDraft* draft = context_.draft();
        const int outputs = draft ? draft->record.NumUsableOutputs : record->NumUsableOutputs;
        const QSignalBlocker quiet(numboxTestOutput);
        // With no usable outputs the range stays 1..1 rather than becoming empty.
        numboxTestOutput->setRange(1, std::max(1, outputs));
    }
    // Must follow the output range: with all outputs chosen the pixel maximum scans outputs up to
    // that range's maximum.
    testPixelNumberMaxSet();
    {
        const QSignalBlocker quiet(radioTestAllOutputs);
        (record->TestOutputNum != 0 ? radioTestSingleOutput : radioTestAllOutputs)
            ->setChecked(true);
        setRadioTestOutputsVisibility();
    }
    {
        // The boxes hold the nearest value inside their ranges.
        const QSignalBlocker quiet(numboxTestOutput);
        // Set after both ranges so the values are clamped to the new ones: a TestOutputNum of 0
        // shows as 1.
        numboxTestOutput->setValue(record->TestOutputNum);
    }
    {
        const QSignalBlocker quiet(numboxTestPixelNumber);
        numboxTestPixelNumber->setValue(record->TestSinglePixelNum);
    }
}

// With no selected record the white controls stay hidden at kSetColour.
void TGlintraConfig::enableDisableColourControls() {
    const int mode = comboTestModes->currentIndex();
    showAll({radioTestAllOutputs, radioTestSingleOutput, lblTestOutput, numboxTestOutput,
             btnTestOutputInc, btnTestOutputDec},
            mode != kLiveData);
    pnlTestSetCol->setVisible(mode == kSetColour);
    if (mode == kSetColour) {
        const TGlintraCtrl* record = context_.selectedRecord();
        const bool white = record && record->LedType == kRgbwPixels &&
                           record->QuorvaneProtVer >= kVersionWithWhite;
        showAll({lblTest[White], trackTest[White], editTest[White]}, white);
    }
    pnlTestPixel->setVisible(mode == kSinglePixel);
}

// Single pixel goes through numboxTestPixelNumberChange so the record takes the box's pixel number
// before the set is sent; every other mode sends at once.
void TGlintraConfig::comboTestModesChange() {
    enableDisableColourControls();
    if (comboTestModes->currentIndex() == kSinglePixel) {
        numboxTestPixelNumberChange();
    } else {
        sendTestSet();
    }
}

// The picker carries no white, so the white slider's value is kept.
void TGlintraConfig::colPanelTestChange() {
    const QColor colour = colPanelTest->colour();
    updateSetColourTest(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                        static_cast<uint8_t>(colour.blue()), roundedColour(trackTest[White]));
}

void TGlintraConfig::testSliderChange() {
    updateSetColourTest(roundedColour(trackTest[Red]), roundedColour(trackTest[Green]),
                        roundedColour(trackTest[Blue]), roundedColour(trackTest[White]));
}

void TGlintraConfig::testEditBoxChange() {
    // Each edit is repaired in this order: blue, white, green, red.
    const auto blue = static_cast<uint8_t>(editToInt(editTest[Blue], 0, kColourMax));
    const auto white = static_cast<uint8_t>(editToInt(editTest[White], 0, kColourMax));
    const auto green = static_cast<uint8_t>(editToInt(editTest[Green], 0, kColourMax));
    const auto red = static_cast<uint8_t>(editToInt(editTest[Red], 0, kColourMax));
    updateSetColourTest(red, green, blue, white);
}

// Returns without sending when nothing is selected or the colour is unchanged, so the same colour
// reported by several controls goes out once.
void TGlintraConfig::updateSetColourTest(uint8_t red, uint8_t green, uint8_t blue, uint8_t white) {
    TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    const std::array<uint8_t, 4> colour{red, green, blue, white};
    if (record->TestModeCols == colour) return;
    record->TestModeCols = colour;
    // The picker, the sliders and the edits all show the stored colour, and the test list the
    // mode the controller last reported: that mode is sent with the new colour.
    refreshTestModeControls();
    sendTestSet();
}

// Enables, rather than shows, the single-output controls, and only while radioTestSingleOutput is
// checked.
void TGlintraConfig::setRadioTestOutputsVisibility() {
    enableAll({lblTestOutput, numboxTestOutput, btnTestOutputInc, btnTestOutputDec},
              radioTestSingleOutput->isChecked());
}

// The pixel range is recomputed before the stored pixel is brought into it, since all outputs and
// one output have different maxima; the send comes last, after the record holds both.
void TGlintraConfig::radioTestOutputsChange() {
    setRadioTestOutputsVisibility();
    TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    record->TestOutputNum =
        radioTestSingleOutput->isChecked() ? static_cast<uint8_t>(numboxTestOutput->value()) : 0;
    testPixelNumberMaxSet();
    keepPixelNumberInRange();
    sendTestSet();
}

void TGlintraConfig::numboxTestOutputChange() {
    testPixelNumberMaxSet();
    TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    record->TestOutputNum = static_cast<uint8_t>(numboxTestOutput->value());
    keepPixelNumberInRange();
    sendTestSet();
}

// The box clamps to its range: at the maximum the value does not change, no valueChanged fires and
// nothing is sent.
void TGlintraConfig::btnTestOutputIncClick() {
    numboxTestOutput->setValue(numboxTestOutput->value() + 1);
}

void TGlintraConfig::btnTestOutputDecClick() {
    numboxTestOutput->setValue(numboxTestOutput->value() - 1);
}

// One output gives that output's physical pixels; all outputs give the smallest count among
// outputs 1 to the output box's maximum, capped by MaxPixelsPerOutput, e.g. 170, 100 and 50 give
// 50. The result is kept within 1..65535, so an empty output still allows pixel 1.
void TGlintraConfig::testPixelNumberMaxSet() {
    const TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    int64_t highest = 0;
    if (radioTestSingleOutput->isChecked()) {
        highest = physicalPixels(*record, numboxTestOutput->value());
    } else {
        highest = MaxPixelsPerOutput();
        for (int output = 1; output <= numboxTestOutput->maximum(); ++output) {
            highest = std::min(highest, physicalPixels(*record, output));
        }
    }
    // A box never holds less than 1. Lowering the maximum may lower the box's value: that
    // change is not the user's and sends nothing (the output handlers send the new value).
    const QSignalBlocker quiet(numboxTestPixelNumber);
    numboxTestPixelNumber->setRange(
        1, static_cast<int>(std::clamp<int64_t>(highest, 1, kPixelNumberMax)));
}

void TGlintraConfig::keepPixelNumberInRange() {
    // After the user chose another output, the pixel number sent is the one the box shows: the
    // stored number kept within the box's range.
    TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    const int stored = record->TestSinglePixelNum;
    // Only an out-of-range number is replaced, by the box's already-clamped value: stored 200 with
    // a new maximum of 50 becomes 50.
    if (stored < numboxTestPixelNumber->minimum() || stored > numboxTestPixelNumber->maximum()) {
        record->TestSinglePixelNum = static_cast<uint16_t>(numboxTestPixelNumber->value());
    }
}

// Reached from the box's valueChanged, including steps made by the buttons and the timer.
void TGlintraConfig::numboxTestPixelNumberChange() {
    TGlintraCtrl* record = context_.selectedRecord();
    if (!record) return;
    record->TestSinglePixelNum = static_cast<uint16_t>(numboxTestPixelNumber->value());
    sendTestSet();
}

void TGlintraConfig::showPixelNumberAtMaximum() {
    MessageBoxes::show(this, MessageKind::Information, kPixelNumberAtMaximum);
}

// Stepping by hand stops an automatic run first; at the maximum a message replaces the step.
void TGlintraConfig::btnTestPixelNumberIncClick() {
    tmrTestPixelAutoStop();
    if (numboxTestPixelNumber->value() == numboxTestPixelNumber->maximum()) {
        showPixelNumberAtMaximum();
        return;
    }
    numboxTestPixelNumber->setValue(numboxTestPixelNumber->value() + 1);
}

void TGlintraConfig::btnTestPixelNumberDecClick() {
    tmrTestPixelAutoStop();
    // At 1 the box clamps the 0 back to 1 and nothing is sent.
    numboxTestPixelNumber->setValue(numboxTestPixelNumber->value() - 1);
}

// Refuses to start at the maximum, where the first tick could not step; Start stays disabled while
// the timer runs.
void TGlintraConfig::btnTestPixelAutoStartClick() {
    if (numboxTestPixelNumber->value() == numboxTestPixelNumber->maximum()) {
        showPixelNumberAtMaximum();
        return;
    }
    tmrTestPixelAuto->setInterval(intervalMs(numboxTestPixelAutoTime->value()));
    tmrTestPixelAuto->start();
    btnTestPixelAutoStart->setEnabled(false);
    btnTestPixelAutoStop->setEnabled(true);
}

void TGlintraConfig::btnTestPixelAutoStopClick() {
    tmrTestPixelAutoStop();
}

// Each tick steps the box, whose handler stores and sends the pixel; the run stops on reaching the
// maximum, e.g. from 48 with a maximum of 50 it sends 49 and 50, then stops.
void TGlintraConfig::tmrTestPixelAutoTimer() {
    numboxTestPixelNumber->setValue(numboxTestPixelNumber->value() + 1);
    if (numboxTestPixelNumber->value() == numboxTestPixelNumber->maximum()) {
        tmrTestPixelAutoStop();
    }
}

// Shared by the Stop button, the manual step buttons and the timer's last tick; it restores the
// Start and Stop buttons.
void TGlintraConfig::tmrTestPixelAutoStop() {
    tmrTestPixelAuto->stop();
    btnTestPixelAutoStart->setEnabled(true);
    btnTestPixelAutoStop->setEnabled(false);
}

void TGlintraConfig::numboxTestPixelAutoTimeChange() {
    // A running timer goes on with the new interval.
    tmrTestPixelAuto->setInterval(intervalMs(numboxTestPixelAutoTime->value()));
}

void TGlintraConfig::btnTestPixelHelpClick() {
    MessageBoxes::show(this, MessageKind::Information, kSinglePixelHelp);
}

// Nothing is sent when no identify sender is set.
void TGlintraConfig::btnIdentifyStartClick() {
    if (context_.sendIdentify) context_.sendIdentify(true, 0);
}

void TGlintraConfig::btnIdentifyStopClick() {
    if (context_.sendIdentify) context_.sendIdentify(false, 0);
}

}  // namespace glintra
