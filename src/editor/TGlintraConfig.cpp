/*
 * Builds the controller configuration dialog: five tab pages filled with labelled edits, radio
 * groups, step buttons, sliders and panels, each given an object name and a fixed position. The
 * constructor creates the pages and runs one build method per page or group. It then adds OK and
 * Cancel and wires behaviour through connectRules and connectTestPanel, which need every widget to
 * exist already. Each build method stores its widgets in members so later code can reach them
 * directly. attachAdvancedDialogs hands in the two advanced dialogs after construction.
 */
#include "editor/TGlintraConfig.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "editor/ColourPanel.h"
#include "editor/Controls.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"

namespace glintra {

namespace {

// The tab widget takes the top 406 of the 446-pixel client height, and the OK and Cancel row sits
// in the remaining 40.
constexpr int kClientWidth = 404;
constexpr int kClientHeight = 446;
constexpr int kGroupWidth = 382;
constexpr int kRow = 24;        // height of a row of controls
constexpr int kStepWidth = 22;  // a ▲ or ▼ button

// Arrow glyphs used as the captions of every step button.
const QString kUp = QStringLiteral("\u25B2");
const QString kDown = QStringLiteral("\u25BC");

// The page is created without a parent; addTab reparents it to the tab widget, which then owns it.
// Tabs appear in the order this is called.
QWidget* page(QTabWidget* tabs, const char* name, const char* caption) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    tabs->addTab(widget, QString::fromLatin1(caption));
    return widget;
}

// The group is a child of owner, so it lives as long as the dialog. A QButtonGroup is exclusive by
// default, so checking one of its buttons unchecks the others.
QButtonGroup* radioGroup(QObject* owner, const char* name,
                         std::initializer_list<QRadioButton*> buttons) {
    auto* group = new QButtonGroup(owner);
    group->setObjectName(QString::fromLatin1(name));
    for (auto* b : buttons) group->addButton(b);
    return group;
}

}  // namespace

TGlintraConfig::TGlintraConfig(EditorContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("GlintraConfig"));
    setWindowTitle(QStringLiteral("Controller Configuration"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    TabControl1 =
        place(new QTabWidget(this), QStringLiteral("TabControl1"), QRect(0, 0, kClientWidth, 406));
    tabNetwork = page(TabControl1, "tabNetwork", "Network");
    tabControl = page(TabControl1, "tabControl", "Control");
    tabLED = page(TabControl1, "tabLED", "LEDs");
    tabTest = page(TabControl1, "tabTest", "Test");
    tabMisc = page(TabControl1, "tabMisc", "Misc");

    buildNetworkTab();
    buildControlTab();
    buildDmxGroup();
    buildLedTab();
    buildGammaGroup();
    buildTestTab();
    buildMiscTab();

    // Cancel spans 314 to 394, leaving 10 pixels to the right edge; OK sits 8 pixels to its left.
    btnOK = button(this, QStringLiteral("btnOK"), QStringLiteral("OK"), QRect(226, 414, 80, 26));
    btnCancel = button(this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"),
                       QRect(314, 414, 80, 26));

    // The dialog opens on the Test page.
    TabControl1->setCurrentWidget(tabTest);
    // Connections are made last so that every widget they refer to already exists.
    connectRules();
    connectTestPanel();
}

// Only stores the two pointers; this dialog does not create either of them.
void TGlintraConfig::attachAdvancedDialogs(TGlintraAdv* advanced, TGlintraAdvRGB* advancedRgb) {
    advanced_ = advanced;
    advancedRgb_ = advancedRgb;
}

void TGlintraConfig::buildNetworkTab() {
    gboxNetwork = group(tabNetwork, QStringLiteral("gboxNetwork"), QStringLiteral("IP Address"),
                        QRect(8, 8, kGroupWidth, 130));
    lblIP = label(gboxNetwork, QStringLiteral("lblIP"), QStringLiteral("(Static) IP Address:"),
                  QRect(10, 28, 150, kRow));
    lblSM = label(gboxNetwork, QStringLiteral("lblSM"), QStringLiteral("(Static) Subnet Mask:"),
                  QRect(10, 60, 150, kRow));
    // Four octet fields per address: x = 166 + k × 52 gives 166, 218, 270 and 322. Each is 46 wide
    // with 6-pixel gaps, the last ending at 368 inside the 382-wide group.
    for (int k = 0; k < 4; ++k) {
        const int x = 166 + k * 52;
        IP[k] =
            edit(gboxNetwork, QStringLiteral("IP%1").arg(k + 1), QString(), QRect(x, 28, 46, kRow));
        SM[k] =
            edit(gboxNetwork, QStringLiteral("SM%1").arg(k + 1), QString(), QRect(x, 60, 46, kRow));
    }
    lblDHCP = label(gboxNetwork, QStringLiteral("lblDHCP"), QStringLiteral("Type of IP:"),
                    QRect(10, 92, 150, kRow));
    radioDHCP = radio(gboxNetwork, QStringLiteral("radioDHCP"), QStringLiteral("DHCP"),
                      QRect(166, 92, 80, kRow));
    radioStatic = radio(gboxNetwork, QStringLiteral("radioStatic"), QStringLiteral("Static"),
                        QRect(250, 92, 80, kRow));
    // Grouping makes DHCP and Static exclusive; neither is checked here.
    radioGroup(this, "IPType", {radioDHCP, radioStatic});
}

void TGlintraConfig::buildControlTab() {
    gboxEthernet = group(tabControl, QStringLiteral("gboxEthernet"),
                         QStringLiteral("Ethernet Control"), QRect(8, 8, kGroupWidth, 196));

    // Each field is a reference to a member pointer, so assigning through row in the loop below
    // sets the dialog's own members.
    struct StartRow {
        QLabel*& label;
        QLineEdit*& edit;
        QPushButton*& up;
        QPushButton*& down;
        const char* labelName;
        const char* text;
        const char* editName;
        const char* upName;
        const char* downName;
    };
    const StartRow rows[] = {
        {lblUniv, txtStartUniv, btnUnivUp, btnUnivDown, "lblUniv",
         "Start Universe:", "txtStartUniv", "btnUnivUp", "btnUnivDown"},
        {lblStartChan, txtStartChan, btnChanUp, btnChanDown, "lblStartChan",
         "Start Channel:", "txtStartChan", "btnChanUp", "btnChanDown"},
        {lblNodes, txtNodes, btnNodesUp, btnNodesDown, "lblNodes", "Pixels Per Output:", "txtNodes",
         "btnNodesUp", "btnNodesDown"},
    };
    // Rows start at y 26 and step 32: universe at 26, channel at 58, pixels per output at 90.
    int y = 26;
    for (const StartRow& row : rows) {
        row.label = label(gboxEthernet, QString::fromLatin1(row.labelName),
                          QString::fromLatin1(row.text), QRect(10, y, 128, kRow));
        row.edit = edit(gboxEthernet, QString::fromLatin1(row.editName), QStringLiteral("0"),
                        QRect(140, y, 70, kRow));
        row.up = button(gboxEthernet, QString::fromLatin1(row.upName), kUp,
                        QRect(214, y, kStepWidth, kRow));
        row.down = button(gboxEthernet, QString::fromLatin1(row.downName), kDown,
                          QRect(238, y, kStepWidth, kRow));
        y += 32;
    }
    // The Advanced check and button form a right-hand column beside the first two rows, clear of
    // the step buttons that end at x 260.
    checkAdv = check(gboxEthernet, QStringLiteral("checkAdv"), QStringLiteral("Advanced"),
                     QRect(278, 26, 96, kRow));
    btnAdvanced = button(gboxEthernet, QStringLiteral("btnAdvanced"), QStringLiteral("Advanced"),
                         QRect(278, 58, 94, 26));
    // The button starts disabled; nothing in this file enables it.
    btnAdvanced->setEnabled(false);

    lblProtocol = label(gboxEthernet, QStringLiteral("lblProtocol"),
                        QStringLiteral("Ethernet Protocol:"), QRect(10, 128, 128, kRow));
    radioSACN = radio(gboxEthernet, QStringLiteral("radioSACN"), QStringLiteral("sACN (E1.31)"),
                      QRect(140, 128, 112, kRow));
    radioArtNet = radio(gboxEthernet, QStringLiteral("radioArtNet"), QStringLiteral("ArtNet"),
                        QRect(254, 128, 66, kRow));
    radioBNM = radio(gboxEthernet, QStringLiteral("radioBNM"), QStringLiteral("BNM"),
                     QRect(322, 128, 56, kRow));
    radioGroup(this, "EthernetProtocol", {radioSACN, radioArtNet, radioBNM});
    radioSACN->setChecked(true);

    // Sits below the protocol row at y 128, at 160.
    checkHoldFrame =
        check(gboxEthernet, QStringLiteral("checkHoldFrame"),
              QStringLiteral("Hold Last Frame (Timeout Action)"), QRect(10, 160, 300, kRow));
}

void TGlintraConfig::buildDmxGroup() {
    gboxDMX = group(tabControl, QStringLiteral("gboxDMX"), QStringLiteral("DMX512 Outputs"),
                    QRect(8, 212, kGroupWidth, 118));
    // Two columns: outputs 1 and 3 on the left, 2 and 4 on the right.
    constexpr int kColumnX[2] = {8, 194};
    // Centring each heading over its width lines it up with the control below. Off/On spans x+36
    // to x+84, centred at x+60 like the switch at x+40 of width 40. Universe centres at x+111 like
    // the edit at x+86 of width 50.
    const auto header = [this](const char* name, const char* text, int x, int width) {
        auto* l = label(gboxDMX, QString::fromLatin1(name), QString::fromLatin1(text),
                        QRect(x, 22, width, 18));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    lblDMXOn1 = header("lblDMXOn1", "Off/On", kColumnX[0] + 36, 48);
    lblDMXUniv1 = header("lblDMXUniv1", "Universe", kColumnX[0] + 83, 56);
    lblDMXOn2 = header("lblDMXOn2", "Off/On", kColumnX[1] + 36, 48);
    lblDMXUniv2 = header("lblDMXUniv2", "Universe", kColumnX[1] + 83, 56);

    // n % 2 picks the column and n / 2 the row, 34 pixels apart. For n = 2 (Out 3): x = 8, y = 44
    // + 34 = 78; for n = 1 (Out 2): x = 194, y = 44.
    for (int n = 0; n < 4; ++n) {
        const int x = kColumnX[n % 2];
        const int y = 44 + (n / 2) * 34;
        lblOut[n] = label(gboxDMX, QStringLiteral("lblOut%1").arg(n + 1),
                          QStringLiteral("Out %1:").arg(n + 1), QRect(x, y, 40, kRow));
        switchOut[n] = place(new OnOffSwitch(gboxDMX), QStringLiteral("switchOut%1").arg(n + 1),
                             QRect(x + 40, y + 2, 40, 20));
        txtOut[n] = edit(gboxDMX, QStringLiteral("txtOut%1").arg(n + 1), QStringLiteral("0"),
                         QRect(x + 86, y, 50, kRow));
        // Step buttons here are 20 wide. The down button ends at x + 180, so the right column
        // reaches 374 inside the 382-wide group.
        btnOutUp[n] = button(gboxDMX, QStringLiteral("btnOut%1Up").arg(n + 1), kUp,
                             QRect(x + 139, y, kStepWidth - 2, kRow));
        btnOutDown[n] = button(gboxDMX, QStringLiteral("btnOut%1Down").arg(n + 1), kDown,
                               QRect(x + 160, y, kStepWidth - 2, kRow));
    }
}

void TGlintraConfig::buildLedTab() {
    gboxLEDs = group(tabLED, QStringLiteral("gboxLEDs"), QStringLiteral("LED Pixels"),
                     QRect(8, 4, kGroupWidth, 179));
    lblChip = label(gboxLEDs, QStringLiteral("lblChip"), QStringLiteral("Pixel IC:"),
                    QRect(10, 22, 70, kRow));
    // The chip list gets no items in this file.
    comboChip =
        place(new QComboBox(gboxLEDs), QStringLiteral("comboChip"), QRect(84, 22, 132, kRow));
    lblSpeed =
        label(gboxLEDs, QStringLiteral("lblSpeed"), QStringLiteral("Sp"), QRect(222, 22, 46, kRow));
    radioSlow = radio(gboxLEDs, QStringLiteral("radioSlow"), QStringLiteral("Slow"),
                      QRect(268, 22, 54, kRow));
    radioFast = radio(gboxLEDs, QStringLiteral("radioFast"), QStringLiteral("Fast"),
                      QRect(324, 22, 52, kRow));
    radioGroup(this, "Speed", {radioSlow, radioFast});
    // Slow starts checked; the Normal and RGB groups below likewise start with their first button
    // checked.
    radioSlow->setChecked(true);

    lblClockSpeed = label(gboxLEDs, QStringLiteral("lblClockSpeed"), QStringLiteral("Clock Speed:"),
                          QRect(10, 52, 170, kRow));
    trackClockSpeed = place(new DecimalSlider(Qt::Horizontal, gboxLEDs),
                            QStringLiteral("trackClockSpeed"), QRect(184, 52, 188, kRow));
    trackClockSpeed->setDecimalRange(1.0, 3.0, 0.1);
    trackClockSpeed->setDecimalValue(1.0);

    lblOutputs = label(gboxLEDs, QStringLiteral("lblOutputs"),
                       QStringLiteral("Controller Outputs:"), QRect(10, 82, 130, kRow));
    radioStandard = radio(gboxLEDs, QStringLiteral("radioStandard"), QStringLiteral("Normal"),
                          QRect(144, 82, 84, kRow));
    radioCondensed = radio(gboxLEDs, QStringLiteral("radioCondensed"), QStringLiteral("Condensed"),
                           QRect(232, 82, 110, kRow));
    radioGroup(this, "CondensedMode", {radioStandard, radioCondensed});
    radioStandard->setChecked(true);

    lblLedType = label(gboxLEDs, QStringLiteral("lblLedType"), QStringLiteral("LED Type:"),
                       QRect(10, 112, 130, kRow));
    radioRGB = radio(gboxLEDs, QStringLiteral("radioRGB"), QStringLiteral("RGB"),
                     QRect(144, 112, 84, kRow));
    radioRGBW = radio(gboxLEDs, QStringLiteral("radioRGBW"), QStringLiteral("RGBW"),
                      QRect(232, 112, 84, kRow));
    radioGroup(this, "LedType", {radioRGB, radioRGBW});
    radioRGB->setChecked(true);

    lblRGB = label(gboxLEDs, QStringLiteral("lblRGB"), QStringLiteral("RGB Order:"),
                   QRect(10, 144, 70, kRow));
    comboRGB =
        place(new QComboBox(gboxLEDs), QStringLiteral("comboRGB"), QRect(84, 144, 104, kRow));
    // Same six orders in the same sequence as the advanced dialog's per-output lists, so an index
    // means the same order in both.
    comboRGB->addItems({QStringLiteral("RGB"), QStringLiteral("RBG"), QStringLiteral("GRB"),
                        QStringLiteral("GBR"), QStringLiteral("BRG"), QStringLiteral("BGR")});
    checkAdvRGB = check(gboxLEDs, QStringLiteral("checkAdvRGB"), QStringLiteral("Advanced"),
                        QRect(194, 144, 92, kRow));
    btnAdvancedRGB = button(gboxLEDs, QStringLiteral("btnAdvancedRGB"), QStringLiteral("Advanced"),
                            QRect(288, 143, 86, 26));
    // Starts disabled, like btnAdvanced on the Control tab.
    btnAdvancedRGB->setEnabled(false);
}

// Reads gboxLEDs' position, so it must run after buildLedTab. The LED group ends at 4 + 179 = 183
// and the gamma group starts at 4 + 184 = 188, five pixels lower, reaching 358.
void TGlintraConfig::buildGammaGroup() {
    // A sibling of the LED group placed just below it (Qt clips children to their parent, and
    // the gamma group lies outside the LED group's frame).
    gboxGamma = group(tabLED, QStringLiteral("gboxGamma"), QStringLiteral("Gamma Correction"),
                      QRect(8, gboxLEDs->y() + 184, kGroupWidth, 170));
    Label4 = label(gboxGamma, QStringLiteral("Label4"),
                   QStringLiteral("Only applied to chips that are higher than 8 bit."),
                   QRect(10, 20, 360, 20));
    const char* const colours[] = {"Red", "Green", "Blue", "White"};
    // One row per channel, 24 pixels apart at y = 42, 66, 90 and 114; the lock row follows at 140.
    for (int c = 0; c < 4; ++c) {
        const int y = 42 + c * 24;
        const QString colour = QString::fromLatin1(colours[c]);
        lblGamma[c] = label(gboxGamma, QStringLiteral("lblGamma") + colour, colour + ':',
                            QRect(10, y, 56, 22));
        trackGamma[c] = place(new DecimalSlider(Qt::Horizontal, gboxGamma),
                              QStringLiteral("trackGamma") + colour, QRect(70, y, 230, 22));
        trackGamma[c]->setDecimalRange(1.0, 3.0, 0.1);
        trackGamma[c]->setDecimalValue(1.0);
        // The text box beside each slider starts empty.
        txtGamma[c] =
            edit(gboxGamma, QStringLiteral("txtGamma") + colour, QString(), QRect(308, y, 62, 22));
    }
    lblTrackLock = label(gboxGamma, QStringLiteral("lblTrackLock"), QStringLiteral("Lock Sliders:"),
                         QRect(10, 140, 100, 22));
    switchLockSliders = place(new OnOffSwitch(gboxGamma), QStringLiteral("switchLockSliders"),
                              QRect(112, 141, 40, 20));
}

// The Test page holds the mode choice, an all-or-single output switch with its output picker, and
// two panels sharing one rectangle for colour and single-pixel tests.
void TGlintraConfig::buildTestTab() {
    gboxTest = group(tabTest, QStringLiteral("gboxTest"), QStringLiteral("Test Mode"),
                     QRect(8, 4, kGroupWidth, 364));
    lblDesc3 = label(gboxTest, QStringLiteral("lblDesc3"),
                     QStringLiteral("Prior to running test mode, all other settings should be "
                                    "saved to controller (Press OK)."),
                     QRect(10, 20, 362, 36));
    lblDesc3->setWordWrap(true);
    lblDesc1 = label(gboxTest, QStringLiteral("lblDesc1"), QStringLiteral("Current Test: "),
                     QRect(10, 60, 96, kRow));
    lblCurrentTest = label(gboxTest, QStringLiteral("lblCurrentTest"),
                           QStringLiteral("Unavailable"), QRect(108, 60, 260, kRow));
    lblDesc2 = label(gboxTest, QStringLiteral("lblDesc2"), QStringLiteral("Set Test:"),
                     QRect(10, 90, 96, kRow));
    comboTestModes =
        place(new QComboBox(gboxTest), QStringLiteral("comboTestModes"), QRect(108, 90, 170, kRow));

    radioTestAllOutputs = radio(gboxTest, QStringLiteral("radioTestAllOutputs"),
                                QStringLiteral("All Outputs"), QRect(10, 122, 110, kRow));
    radioTestSingleOutput = radio(gboxTest, QStringLiteral("radioTestSingleOutput"),
                                  QStringLiteral("Individual Output"), QRect(124, 122, 150, kRow));
    radioGroup(this, "testPixelOutputs", {radioTestAllOutputs, radioTestSingleOutput});
    radioTestAllOutputs->setChecked(true);
    lblTestOutput = label(gboxTest, QStringLiteral("lblTestOutput"), QStringLiteral("Output:"),
                          QRect(10, 152, 60, kRow));
    numboxTestOutput =
        place(new QSpinBox(gboxTest), QStringLiteral("numboxTestOutput"), QRect(72, 152, 64, kRow));
    numboxTestOutput->setRange(1, 5);
    numboxTestOutput->setValue(1);
    // The spin box shows no arrows of its own; the ▲ and ▼ buttons beside it stand in for them.
    // Its range here is 1 to 5.
    numboxTestOutput->setButtonSymbols(QAbstractSpinBox::NoButtons);
    btnTestOutputInc = button(gboxTest, QStringLiteral("btnTestOutputInc"), kUp,
                              QRect(140, 152, kStepWidth, kRow));
    btnTestOutputDec = button(gboxTest, QStringLiteral("btnTestOutputDec"), kDown,
                              QRect(164, 152, kStepWidth, kRow));
    // The output picker starts disabled, matching All Outputs being checked.
    enableAll({lblTestOutput, numboxTestOutput, btnTestOutputInc, btnTestOutputDec}, false);

    // The colour panel and the single-pixel panel share the lower part of the group: a test
    // mode shows at most one of them.
    pnlTestSetCol =
        place(new QWidget(gboxTest), QStringLiteral("pnlTestSetCol"), QRect(10, 186, 362, 170));
    // The colour picker fills the left 150 pixels of the panel; the four channel sliders sit to
    // its right.
    colPanelTest = place(new ColourPanel(pnlTestSetCol), QStringLiteral("colPanelTest"),
                         QRect(0, 2, 150, 162));
    const char* const colours[] = {"Red", "Green", "Blue", "White"};
    for (int c = 0; c < 4; ++c) {
        // Columns at x = 166, 215, 264 and 313. Each slider (x+13, width 20) and value box (x+2,
        // width 42) centres on x+23, under its 46-wide caption.
        const int x = 166 + c * 49;
        const QString colour = QString::fromLatin1(colours[c]);
        lblTest[c] =
            label(pnlTestSetCol, QStringLiteral("lblTest") + colour, colour, QRect(x, 0, 46, 18));
        lblTest[c]->setAlignment(Qt::AlignCenter);
        trackTest[c] = place(new DecimalSlider(Qt::Vertical, pnlTestSetCol),
                             QStringLiteral("trackTest") + colour, QRect(x + 13, 20, 20, 116));
        // Values 0 to 255 in whole steps, matching the "0" that editTest starts with.
        trackTest[c]->setDecimalRange(0, 255, 1);
        editTest[c] = edit(pnlTestSetCol, QStringLiteral("editTest") + colour, QStringLiteral("0"),
                           QRect(x + 2, 140, 42, kRow));
    }
    // The colour panel starts hidden, while the pixel panel in the same rectangle stays visible.
    pnlTestSetCol->hide();

    pnlTestPixel =
        place(new QWidget(gboxTest), QStringLiteral("pnlTestPixel"), QRect(10, 186, 362, 170));
    lblTestPixelNumber = label(pnlTestPixel, QStringLiteral("lblTestPixelNumber"),
                               QStringLiteral("Pixel Number:"), QRect(0, 4, 136, kRow));
    numboxTestPixelNumber = place(new QSpinBox(pnlTestPixel),
                                  QStringLiteral("numboxTestPixelNumber"), QRect(138, 4, 80, kRow));
    // A range of 1 to 1 holds the pixel number at 1 until the range is widened.
    numboxTestPixelNumber->setRange(1, 1);
    numboxTestPixelNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    btnTestPixelNumberInc = button(pnlTestPixel, QStringLiteral("btnTestPixelNumberInc"), kUp,
                                   QRect(222, 4, kStepWidth, kRow));
    btnTestPixelNumberDec = button(pnlTestPixel, QStringLiteral("btnTestPixelNumberDec"), kDown,
                                   QRect(246, 4, kStepWidth, kRow));
    btnTestPixelHelp = button(pnlTestPixel, QStringLiteral("btnTestPixelHelp"), QStringLiteral("i"),
                              QRect(336, 4, 24, kRow));
    lblTestPixelAutoTime = label(pnlTestPixel, QStringLiteral("lblTestPixelAutoTime"),
                                 QStringLiteral("Auto Increment (s):"), QRect(0, 38, 136, kRow));
    numboxTestPixelAutoTime =
        place(new QDoubleSpinBox(pnlTestPixel), QStringLiteral("numboxTestPixelAutoTime"),
              QRect(138, 38, 80, kRow));
    // Auto-increment period from 0.5 to 60 seconds in half-second steps, one decimal shown,
    // starting at 1.
    numboxTestPixelAutoTime->setDecimals(1);
    numboxTestPixelAutoTime->setRange(0.5, 60);
    numboxTestPixelAutoTime->setSingleStep(0.5);
    numboxTestPixelAutoTime->setValue(1);
    btnTestPixelAutoStart = button(pnlTestPixel, QStringLiteral("btnTestPixelAutoStart"),
                                   QStringLiteral("Start"), QRect(0, 74, 80, 26));
    btnTestPixelAutoStop = button(pnlTestPixel, QStringLiteral("btnTestPixelAutoStop"),
                                  QStringLiteral("Stop"), QRect(88, 74, 80, 26));
    // Both auto buttons start disabled.
    btnTestPixelAutoStart->setEnabled(false);
    btnTestPixelAutoStop->setEnabled(false);

    // The timer belongs to the dialog and is neither given an interval nor started here.
    tmrTestPixelAuto = new QTimer(this);
    tmrTestPixelAuto->setObjectName(QStringLiteral("tmrTestPixelAuto"));
}

void TGlintraConfig::buildMiscTab() {
    // Without fan control the fan row is hidden and the groups below move up (the flows set the
    // heights); with it the Misc group is 187 high.
    gboxMisc = group(tabMisc, QStringLiteral("gboxMisc"), QStringLiteral("Misc"),
                     QRect(8, 8, kGroupWidth, 187));
    lblNickname = label(gboxMisc, QStringLiteral("lblNickname"), QStringLiteral("Nickname:"),
                        QRect(10, 26, 80, kRow));
    txtNickname =
        edit(gboxMisc, QStringLiteral("txtNickname"), QString(), QRect(94, 26, 278, kRow));
    lblMAC = label(gboxMisc, QStringLiteral("lblMAC"), QStringLiteral("MAC: "),
                   QRect(10, 60, 362, kRow));
    btnIdentifyStart = button(gboxMisc, QStringLiteral("btnIdentifyStart"),
                              QStringLiteral("Start Identify"), QRect(10, 94, 130, 26));
    btnIdentifyStart->setToolTip(
        QStringLiteral("Set the device's status LED to flash in an identifiable way."));
    btnIdentifyStop = button(gboxMisc, QStringLiteral("btnIdentifyStop"),
                             QStringLiteral("Stop Identify"), QRect(148, 94, 130, 26));
    lblFan = label(gboxMisc, QStringLiteral("lblFan"),
                   QStringLiteral("Fan Control - Fully On Temp:"), QRect(10, 148, 196, kRow));
    txtFan = edit(gboxMisc, QStringLiteral("txtFan"), QString(), QRect(206, 148, 40, kRow));
    // Fan step buttons are 20 wide, like the DMX ones.
    btnFanUp =
        button(gboxMisc, QStringLiteral("btnFanUp"), kUp, QRect(249, 148, kStepWidth - 2, kRow));
    btnFanDown = button(gboxMisc, QStringLiteral("btnFanDown"), kDown,
                        QRect(270, 148, kStepWidth - 2, kRow));
    lblFanUnit = label(gboxMisc, QStringLiteral("lblFanUnit"), QStringLiteral("\u00B0C"),
                       QRect(294, 148, 22, kRow));
    lblTempF = label(gboxMisc, QStringLiteral("lblTempF"), QStringLiteral("\u00B0F"),
                     QRect(318, 148, 56, kRow));

    // With the Misc group at full height (8 + 187 = 195), the firmware group starts right below it
    // at 196 and spans to 266. The voltage group follows at 274.
    gboxFirmware = group(tabMisc, QStringLiteral("gboxFirmware"), QStringLiteral("Firmware"),
                         QRect(8, 196, kGroupWidth, 70));
    lblFirmware = label(gboxFirmware, QStringLiteral("lblFirmware"), QStringLiteral("V0.0.0"),
                        QRect(10, 30, 200, kRow));
    btnFirmware = button(gboxFirmware, QStringLiteral("btnFirmware"),
                         QStringLiteral("Update Firmware"), QRect(236, 28, 136, 26));

    gboxVoltage = group(tabMisc, QStringLiteral("gboxVoltage"), QStringLiteral("Voltage Banks"),
                        QRect(8, 274, kGroupWidth, 62));
    // The bank captions take these object names in order, while the value labels are numbered
    // lblVolt1 to lblVolt4.
    const char* const captionNames[] = {"lblBank1", "Label6", "Label7", "Label9"};
    for (int k = 0; k < 4; ++k) {
        // Banks at x = 10, 102, 194 and 286: an 18-wide caption "1:" to "4:", and 20 pixels to its
        // right a 66-wide value label that starts blank.
        const int x = 10 + k * 92;
        lblBank[k] = label(gboxVoltage, QString::fromLatin1(captionNames[k]),
                           QStringLiteral("%1:").arg(k + 1), QRect(x, 28, 18, kRow));
        lblVolt[k] = label(gboxVoltage, QStringLiteral("lblVolt%1").arg(k + 1), QString(),
                           QRect(x + 20, 28, 66, kRow));
    }
}

}  // namespace glintra
