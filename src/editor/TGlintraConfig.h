#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "editor/EditorContext.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace glintra {

class ColourPanel;
class DecimalSlider;
class TGlintraAdv;
class TGlintraAdvRGB;
class OnOffSwitch;

// The configuration dialog: the settings of one controller on five tabs (Network, Control,
// LEDs, Test, Misc). Created once and reused by every configuration flow, which fill it from
// the selected controller's record and read it back on OK; while it is open its rules keep
// every field valid. Controls are public so that the flows can fill and read them; each one's
// objectName is its name.
class TGlintraConfig : public QDialog {
    Q_OBJECT
  public:
    explicit TGlintraConfig(EditorContext& context, QWidget* parent = nullptr);
    // The advanced dialogs that this dialog opens, refills and keeps in step with its choices.
    void attachAdvancedDialogs(TGlintraAdv* advanced, TGlintraAdvRGB* advancedRgb);

    // The two conversion routines: the edit's text is repaired and the number returned.
    int32_t editToInt(QLineEdit* editBox, int32_t min, int32_t max);
    float editTo1DecimalSingle(QLineEdit* editBox, float min, float max);

    // The start channel moved to the first channel of a pixel of the chosen LED type.
    void txtStartChanValidate();
    // The DMX512 outputs group enabled for the chosen Ethernet protocol.
    void radioSACNChange();

    // Pixel IC, speed, LED type, output mode and colour orders.
    void comboChipChange();
    void ClockSpeedUpdate();
    void RefreshLedTypeOptionsV4Below();
    void RefreshRgbOrderOptions();
    int32_t MaxPixelsPerOutput();
    bool CurrentDriverExpandable();
    bool CurrentDriverCondensable();
    // Sets the draft's NumUsableOutputs for the chosen output mode. The listed record keeps
    // the controller's own until OK stores the draft into it.
    void CalculateExpandedOutputs();
    // Reads the chip, LED type and output mode, the simple start and the colour-order choice
    // into the draft, where the limits and the advanced dialogs read them. Each of those
    // controls does so when it changes; a flow does once the dialog is filled.
    void readChoicesIntoDraft();
    // Stacks the LED group's rows without the clock-speed row and the output-mode row where
    // those are left out, sizes the group to its rows and places the gamma group below it.
    void placeLedRows(bool clockSpeedRow, bool outputModeRow);

    // The Test tab. It always shows the selected record's test state; each change the user
    // makes is stored in the record and sent to the controller at once.
    // Shows the record's test state without sending anything.
    void refreshTestModeControls();
    // Shows the output choice, the colour panel or the single-pixel panel for the chosen test.
    void enableDisableColourControls();
    // Stores a new test colour, shows it everywhere and sends it; the colour already stored
    // sends nothing.
    void updateSetColourTest(uint8_t red, uint8_t green, uint8_t blue, uint8_t white);
    // The highest pixel number of the single-pixel test for the chosen output(s).
    void testPixelNumberMaxSet();
    void setRadioTestOutputsVisibility();
    // Stops the single-pixel test's automatic increment.
    void tmrTestPixelAutoStop();

    // Fill the dialogs from the draft of a current controller (protocol version 5 or more) or
    // a legacy one, before the dialog is shown; false when the controller runs a test mode the
    // Test tab does not list (the dialog is then not shown). Reading back on OK stores every
    // control into the draft.
    bool fillCurrent();
    void readCurrent();
    bool fillLegacy();
    void readLegacy();

    void done(int result) override;
    void reject() override;

    // Dialog
    QTabWidget* TabControl1;
    QWidget* tabNetwork;
    QWidget* tabControl;
    QWidget* tabLED;
    QWidget* tabTest;
    QWidget* tabMisc;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Network tab
    QGroupBox* gboxNetwork;
    QLabel* lblIP;
    std::array<QLineEdit*, 4> IP{};  // IP1 … IP4
    QLabel* lblSM;
    std::array<QLineEdit*, 4> SM{};  // SM1 … SM4
    QLabel* lblDHCP;
    QRadioButton* radioDHCP;
    QRadioButton* radioStatic;

    // Control tab
    QGroupBox* gboxEthernet;
    QLabel* lblUniv;
    QLineEdit* txtStartUniv;
    QPushButton* btnUnivUp;
    QPushButton* btnUnivDown;
    QLabel* lblStartChan;
    QLineEdit* txtStartChan;
    QPushButton* btnChanUp;
    QPushButton* btnChanDown;
    QLabel* lblNodes;
    QLineEdit* txtNodes;
    QPushButton* btnNodesUp;
    QPushButton* btnNodesDown;
    QCheckBox* checkAdv;
    QPushButton* btnAdvanced;
    QLabel* lblProtocol;
    QRadioButton* radioSACN;
    QRadioButton* radioArtNet;
    QRadioButton* radioBNM;
    QCheckBox* checkHoldFrame;
    QGroupBox* gboxDMX;
    QLabel* lblDMXOn1;
    QLabel* lblDMXOn2;
    QLabel* lblDMXUniv1;
    QLabel* lblDMXUniv2;
    std::array<QLabel*, 4> lblOut{};           // lblOut1 … lblOut4
    std::array<OnOffSwitch*, 4> switchOut{};   // switchOut1 … switchOut4
    std::array<QLineEdit*, 4> txtOut{};        // txtOut1 … txtOut4
    std::array<QPushButton*, 4> btnOutUp{};    // btnOut1Up … btnOut4Up
    std::array<QPushButton*, 4> btnOutDown{};  // btnOut1Down … btnOut4Down

    // LEDs tab
    QGroupBox* gboxLEDs;
    QLabel* lblChip;
    QComboBox* comboChip;
    QLabel* lblSpeed;
    QRadioButton* radioSlow;
    QRadioButton* radioFast;
    QLabel* lblClockSpeed;
    DecimalSlider* trackClockSpeed;
    QLabel* lblOutputs;
    QRadioButton* radioStandard;
    QRadioButton* radioCondensed;
    QLabel* lblLedType;
    QRadioButton* radioRGB;
    QRadioButton* radioRGBW;
    QLabel* lblRGB;
    QComboBox* comboRGB;
    QCheckBox* checkAdvRGB;
    QPushButton* btnAdvancedRGB;
    QGroupBox* gboxGamma;
    QLabel* Label4;
    // Gamma of red, green, blue and white, in that order.
    enum GammaColour { Red, Green, Blue, White };
    std::array<QLabel*, 4> lblGamma{};           // lblGammaRed …
    std::array<DecimalSlider*, 4> trackGamma{};  // trackGammaRed …
    std::array<QLineEdit*, 4> txtGamma{};        // txtGammaRed …
    QLabel* lblTrackLock;
    OnOffSwitch* switchLockSliders;

    // Test tab
    QGroupBox* gboxTest;
    QLabel* lblDesc3;
    QLabel* lblDesc1;
    QLabel* lblCurrentTest;
    QLabel* lblDesc2;
    QComboBox* comboTestModes;
    QRadioButton* radioTestAllOutputs;
    QRadioButton* radioTestSingleOutput;
    QLabel* lblTestOutput;
    QSpinBox* numboxTestOutput;
    QPushButton* btnTestOutputInc;
    QPushButton* btnTestOutputDec;
    QWidget* pnlTestSetCol;
    ColourPanel* colPanelTest;
    // Test colour red, green, blue and white, in that order.
    std::array<QLabel*, 4> lblTest{};           // lblTestRed …
    std::array<DecimalSlider*, 4> trackTest{};  // trackTestRed …
    std::array<QLineEdit*, 4> editTest{};       // editTestRed …
    QWidget* pnlTestPixel;
    QPushButton* btnTestPixelHelp;
    QLabel* lblTestPixelNumber;
    QSpinBox* numboxTestPixelNumber;
    QPushButton* btnTestPixelNumberInc;
    QPushButton* btnTestPixelNumberDec;
    QLabel* lblTestPixelAutoTime;
    QDoubleSpinBox* numboxTestPixelAutoTime;
    QPushButton* btnTestPixelAutoStart;
    QPushButton* btnTestPixelAutoStop;
    QTimer* tmrTestPixelAuto;

    // Misc tab
    QGroupBox* gboxMisc;
    QLabel* lblNickname;
    QLineEdit* txtNickname;
    QLabel* lblMAC;
    QPushButton* btnIdentifyStart;
    QPushButton* btnIdentifyStop;
    QLabel* lblFan;
    QLineEdit* txtFan;
    QPushButton* btnFanUp;
    QPushButton* btnFanDown;
    QLabel* lblFanUnit;
    QLabel* lblTempF;
    QGroupBox* gboxFirmware;
    QLabel* lblFirmware;
    QPushButton* btnFirmware;
    QGroupBox* gboxVoltage;
    std::array<QLabel*, 4> lblBank{};  // the captions "1:" (lblBank1), Label6, Label7, Label9
    std::array<QLabel*, 4> lblVolt{};  // lblVolt1 … lblVolt4

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildNetworkTab();
    void buildControlTab();
    void buildDmxGroup();
    void buildLedTab();
    void buildGammaGroup();
    void buildTestTab();
    void buildMiscTab();
    void connectRules();

    // Field rules
    void IP_SMExit(QLineEdit* edit);
    void txtStartUnivExit();
    void txtStartChanExit();
    void txtNodesExit();
    void txtOutExit(int output);
    void txtFanExit();
    void btnUnivUpClick();
    void btnUnivDownClick();
    void btnChanUpClick();
    void btnChanDownClick();
    void btnNodesUpClick();
    void btnNodesDownClick();
    void btnOutUpClick(int output);
    void btnOutDownClick(int output);
    void btnFanUpClick();
    void btnFanDownClick();
    void updateFahrenheit();
    void trackGammaChange(GammaColour colour);
    void txtGammaExit(GammaColour colour);
    void checkAdvChange();
    void btnAdvancedClick();
    void FormShow();
    void FormClose();
    void btnOKClick();
    void btnCancelClick();

    // LED rules
    void radioCondensedChange();
    void radioRGBChange();
    void trackClockSpeedChange();
    void checkAdvRGBChange();
    void btnAdvancedRGBClick();
    void chipChangeCurrent(const config::ConfigDraft& draft, int chip);
    // Show what the chosen chip allows: the LED types, the alternative output mode and the
    // speed rows.
    void showLedTypes(config::ChipLedTypes types);
    void showAlternativeMode(config::ChipAlternativeMode mode);
    void showChipSpeed(config::ChipSpeed speed);

    // Test tab and identify buttons
    void connectTestPanel();
    void sendTestSet();
    void comboTestModesChange();
    void radioTestOutputsChange();
    void numboxTestOutputChange();
    void btnTestOutputIncClick();
    void btnTestOutputDecClick();
    void keepPixelNumberInRange();
    void colPanelTestChange();
    void testSliderChange();
    void testEditBoxChange();
    void numboxTestPixelNumberChange();
    void btnTestPixelNumberIncClick();
    void btnTestPixelNumberDecClick();
    void btnTestPixelAutoStartClick();
    void btnTestPixelAutoStopClick();
    void tmrTestPixelAutoTimer();
    void numboxTestPixelAutoTimeChange();
    void btnTestPixelHelpClick();
    void btnIdentifyStartClick();
    void btnIdentifyStopClick();
    void showPixelNumberAtMaximum();
    // Carries comboTestModesChange while the dialog is shown, so that the flows fill the test
    // list and select an item without sending.
    QMetaObject::Connection testModesHandler_;
    void chipChangeLegacy(const config::ConfigDraft& draft, int chip);

    EditorContext& context_;
    TGlintraAdv* advanced_ = nullptr;
    TGlintraAdvRGB* advancedRgb_ = nullptr;
};

}  // namespace glintra
