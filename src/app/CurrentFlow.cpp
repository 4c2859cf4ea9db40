// The configuration flow of a current controller (protocol version 5 or more): the checks made
// before any dialog opens (bootloader, program version, network), the network-only dialog, and
// the full configuration dialog filled from the record, read back on OK and sent.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

#include "app/MessageBoxes.h"
#include "app/Pause.h"
#include "app/TForm1.h"
#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "editor/TGlintraAdv.h"
#include "editor/TGlintraAdvRGB.h"
#include "editor/TGlintraConfig.h"
#include "editor/rules/NumberText.h"
#include "editor/rules/PixelLimits.h"
#include "model/ControllerRules.h"
#include "model/Versions.h"

namespace glintra {

namespace {

// The controller needs a moment to take its new settings before it answers a poll with them.
constexpr int kSettleBeforeSearchMs = 200;

constexpr uint8_t kDhcpOn = 1;
constexpr uint8_t kSimpleConfigBit = 0x01;
// With the per-output table the simple-configuration bits 0, 3, 4 and 5 are cleared and the
// others sent back as received.
constexpr uint8_t kPerOutputKeptBits = 0xC6;
constexpr uint8_t kProtocolArtNet = 1;
constexpr uint8_t kProtocolBnm = 2;
constexpr uint8_t kBrandWithBnm = 1;
constexpr uint8_t kAdjustableClock = 4;
constexpr uint8_t kFirstWhiteGammaVersion = 6;
constexpr uint8_t kFirstSinglePixelVersion = 8;
constexpr uint8_t kFirstFanHwRev = 5;
constexpr uint8_t kNoFanControl = 255;
constexpr uint8_t kFanWithoutNumber = 35;
constexpr int kNicknameStoredLimit = 39;
constexpr int kFirmwareShown = 20;

// Heights and tops of the Misc tab's groups without and with the fan row.
constexpr int kMiscHeight[2] = {150, 187};
constexpr int kFirmwareTop[2] = {159, 196};
constexpr int kVoltageTop[2] = {237, 274};

const char* const kTestModes[] = {
    "None (Live Data)", "RGBW Cycle", "Red",         "Green", "Blue", "White",
    "Set Color",        "Color Fade", "Single Pixel"};
constexpr int kTestModesBeforeSinglePixel = 8;

const QString kMacCaption = QStringLiteral("MAC: ");
const QString kVpnMask = QStringLiteral("255.255.255.255");
const QString kBootloaderOnOtherNetwork = QStringLiteral(
    "The IP address of the device is not compatible with your computer's IP address. We "
    "recommend you abort and change your computer's IP address.");
const QString kChangeNetworkSettings = QStringLiteral(
    "The IP address settings of the device are not compatible with your PC's IP settings. Would "
    "you like to change the IP settings on the device so you can properly communicate with it?");
const QString kVpnBypass =
    QStringLiteral("Possible VPN connection detected. Bypass network validation test?");
const QString kUnknownTestMode = QStringLiteral("Device running unknown test mode.");

// The automatic poll empties the list every interval; while a flow runs it waits, so that the
// record the dialogs show stays listed until the flow's own search after OK.
class AutoPollPause {
  public:
    explicit AutoPollPause(QTimer* timer) : timer_(timer), wasRunning_(timer->isActive()) {
        timer_->stop();
    }
    ~AutoPollPause() {
        if (wasRunning_) timer_->start();
    }
    AutoPollPause(const AutoPollPause&) = delete;
    AutoPollPause& operator=(const AutoPollPause&) = delete;

  private:
    QTimer* timer_;
    bool wasRunning_;
};

std::string decimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

QString tenthsText(int64_t tenths) {
    return QString::fromStdString(rules::formatTenths(tenths, decimalSeparator()));
}

// A text from the controller without the zero characters that pad its field.
QString textOf(const Text& text) {
    return QString::fromStdU16String(trimmedText(text));
}

// The controller's network: its current address masked with its current subnet mask.
QString deviceNetworkText(const TGlintraCtrl& record) {
    Ipv4 network{};
    for (std::size_t k = 0; k < network.size(); ++k) {
        network[k] = record.CurrentIP[k] & record.CurrentSM[k];
    }
    return QString::fromStdString(addressText(network));
}

// Stores the integer in an edit into a field of the record, keeping the field's low bits. The
// field rules leave a number in every edit when it is left; should an edit still hold text that
// is not a number, the field keeps the value the controller reported.
template <typename Field>
void readWhole(const QLineEdit* edit, Field& field) {
    if (const auto value = rules::parseWholeNumber(edit->text().toStdString())) {
        field = static_cast<Field>(*value);
    }
}

void showAll(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* w : widgets) w->setVisible(visible);
}

void enableAll(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

// Control, LEDs, Test and Misc: hidden while only the network settings are edited.
void showSettingsTabs(TGlintraConfig& d, bool shown) {
    for (QWidget* tab : {d.tabControl, d.tabLED, d.tabTest, d.tabMisc}) {
        d.TabControl1->setTabVisible(d.TabControl1->indexOf(tab), shown);
    }
}

void fillNetworkTab(TGlintraConfig& d, const TGlintraCtrl& r) {
    for (std::size_t k = 0; k < 4; ++k) {
        d.IP[k]->setText(QString::number(r.StaticIP[k]));
        d.SM[k]->setText(QString::number(r.SM[k]));
    }
    (r.DHCP == kDhcpOn ? d.radioDHCP : d.radioStatic)->setChecked(true);
}

void readNetworkTab(const TGlintraConfig& d, TGlintraCtrl& r) {
    for (std::size_t k = 0; k < 4; ++k) {
        readWhole(d.IP[k], r.StaticIP[k]);
        readWhole(d.SM[k], r.SM[k]);
    }
    r.DHCP = d.radioDHCP->isChecked() ? kDhcpOn : 0;
}

void fillPixelStart(TGlintraConfig& d, const TGlintraCtrl& r) {
    const bool simple = r.SimpleConfig & kSimpleConfigBit;
    d.txtStartUniv->setText(simple ? QString::number(r.AdvUniv[0]) : QStringLiteral("1"));
    d.txtStartChan->setText(simple ? QString::number(r.AdvChan[0]) : QStringLiteral("1"));
    d.txtNodes->setText(simple ? QString::number(r.NumNodes[0]) : QStringLiteral("1"));
    d.checkAdv->setChecked(!simple);
    d.btnAdvanced->setEnabled(!simple);
    enableAll({d.txtStartUniv, d.txtStartChan, d.txtNodes, d.btnUnivUp, d.btnUnivDown, d.btnChanUp,
               d.btnChanDown, d.btnNodesUp, d.btnNodesDown},
              simple);
}

void fillProtocol(TGlintraConfig& d, const TGlintraCtrl& r) {
    showAll({d.lblProtocol, d.radioSACN, d.radioArtNet}, true);
    (r.Protocol == kProtocolBnm      ? d.radioBNM
     : r.Protocol == kProtocolArtNet ? d.radioArtNet
                                     : d.radioSACN)
        ->setChecked(true);
    d.radioSACNChange();
    d.radioBNM->setVisible(r.Brand == kBrandWithBnm);
    d.checkHoldFrame->setChecked(r.HoldLastFrame == 1);
}

void fillDmxOutputs(TGlintraConfig& d, const TGlintraCtrl& r) {
    d.gboxDMX->setVisible(r.DMXOutputs > 0);
    if (r.DMXOutputs == 0) return;
    for (std::size_t n = 0; n < kMaxDmxOutputs; ++n) {
        const bool used = n < r.DMXOutputs;
        showAll({d.lblOut[n], d.switchOut[n], d.txtOut[n], d.btnOutUp[n], d.btnOutDown[n]}, used);
        d.switchOut[n]->setChecked(r.DmxOutOn[n] != 0);
        d.txtOut[n]->setText(QString::number(r.DmxOutUniv[n]));
    }
    showAll({d.lblDMXOn2, d.lblDMXUniv2}, r.DMXOutputs >= 2);
}

void fillChips(TGlintraConfig& d, const TGlintraCtrl& r) {
    {
        // Adding the first item to an empty list selects it: the chip rules run once, below,
        // for the record's chip.
        const QSignalBlocker quiet(d.comboChip);
        d.comboChip->clear();
        const std::size_t drivers = std::min<std::size_t>(r.NumDrivers, r.DriverNames.size());
        for (std::size_t i = 0; i < drivers; ++i) {
            d.comboChip->addItem(textOf(r.DriverNames[i].substr(0, r.DriverNameLength)));
        }
        d.comboChip->setCurrentIndex(-1);
    }
    d.comboChip->setCurrentIndex(r.DriverChip);
}

void fillLedOptions(TGlintraConfig& d, TGlintraCtrl& r) {
    if (r.LedType == 0) d.radioRGB->setChecked(true);
    if (r.LedType == 1) d.radioRGBW->setChecked(true);
    d.RefreshRgbOrderOptions();
    (r.CondensedMode == 1 ? d.radioCondensed : d.radioStandard)->setChecked(true);
    d.CalculateExpandedOutputs();
    (r.ProtocolSpeed == 1 ? d.radioFast : d.radioSlow)->setChecked(true);
    d.trackClockSpeed->setDecimalValue(r.ProtocolSpeed);
}

void fillColourOrders(TGlintraConfig& d, const TGlintraCtrl& r) {
    showAll({d.checkAdvRGB, d.btnAdvancedRGB}, true);
    d.checkAdvRGB->setChecked(false);
    d.btnAdvancedRGB->setEnabled(false);
    d.comboRGB->setEnabled(true);
    d.comboRGB->setCurrentIndex(r.AdvRgbOrder[0]);
    const int outputs = std::min<int>(r.NumUsableOutputs, kMaxOutputs);
    for (int i = 1; i < outputs; ++i) {
        if (r.AdvRgbOrder[i] != r.AdvRgbOrder[0]) {
            d.checkAdvRGB->setChecked(true);
            d.btnAdvancedRGB->setEnabled(true);
            d.comboRGB->setEnabled(false);
            d.comboRGB->setCurrentIndex(0);
        }
    }
}

void fillGamma(TGlintraConfig& d, const TGlintraCtrl& r) {
    // A lock left on by an earlier flow would move every slider with the first one set.
    d.switchLockSliders->setChecked(false);
    const bool white = r.QuorvaneProtVer >= kFirstWhiteGammaVersion;
    const int colours = white ? 4 : 3;
    for (int c = 0; c < colours; ++c) {
        d.trackGamma[c]->setDecimalValue(r.Gamma[c] / 10.0);
        d.txtGamma[c]->setText(tenthsText(r.Gamma[c]));
    }
    const int w = TGlintraConfig::White;
    showAll({d.lblGamma[w], d.trackGamma[w], d.txtGamma[w]}, white);
    d.switchLockSliders->setChecked(r.Gamma[0] == r.Gamma[1] && r.Gamma[1] == r.Gamma[2]);
}

// False when the controller runs a test that the list does not hold.
bool fillTestModes(TGlintraConfig& d, const TGlintraCtrl& r) {
    d.TabControl1->setTabEnabled(d.TabControl1->indexOf(d.tabTest), true);
    d.comboTestModes->clear();
    const int modes = r.QuorvaneProtVer >= kFirstSinglePixelVersion
                          ? static_cast<int>(std::size(kTestModes))
                          : kTestModesBeforeSinglePixel;
    for (int m = 0; m < modes; ++m) d.comboTestModes->addItem(QString::fromLatin1(kTestModes[m]));
    if (r.TestMode >= modes) return false;
    d.lblCurrentTest->setText(d.comboTestModes->itemText(r.TestMode));
    d.comboTestModes->setCurrentIndex(r.TestMode);
    return true;
}

// Hardware revision 5 on has a fan, and FanTemp 255 says its control is off.
bool hasFanControl(const TGlintraCtrl& r) {
    return r.HwRev >= kFirstFanHwRev && r.FanTemp != kNoFanControl;
}

void fillMiscTab(TGlintraConfig& d, const TGlintraCtrl& r) {
    QString nickname;
    for (char16_t unit : r.Nickname) {
        if (unit != 0) nickname += QChar(unit);
    }
    d.txtNickname->setText(nickname);

    const bool fan = hasFanControl(r);
    showAll({d.lblFan, d.txtFan, d.lblFanUnit, d.btnFanUp, d.btnFanDown, d.lblTempF}, fan);
    d.gboxMisc->resize(d.gboxMisc->width(), kMiscHeight[fan]);
    d.gboxFirmware->move(d.gboxFirmware->x(), kFirmwareTop[fan]);
    d.gboxVoltage->move(d.gboxVoltage->x(), kVoltageTop[fan]);
    if (fan) {
        d.txtFan->setText(QString::number(r.FanTemp));
        d.lblTempF->setText(QString::fromStdString(rules::fahrenheitText(r.FanTemp)));
    }

    d.lblMAC->setText(d.lblMAC->text() + QString::fromStdString(macText(r.MAC)));
    d.lblFirmware->setText(textOf(r.Firmware.substr(0, kFirmwareShown)));

    d.gboxVoltage->setVisible(r.NumBanks > 0);
    if (r.NumBanks == 0) return;
    for (std::size_t k = 0; k < kMaxBanks; ++k) {
        // Bank 1 always shows its voltage; the others show "Off" when they have none.
        const bool powered = k == 0 || r.Voltage[k] != 0;
        d.lblVolt[k]->setText(powered ? tenthsText(r.Voltage[k]) + QLatin1Char('V')
                                      : QStringLiteral("Off"));
        d.lblVolt[k]->setStyleSheet(powered ? QStringLiteral("color: #008000")
                                            : QStringLiteral("color: #ff0000"));
        const bool shown = k < r.NumBanks;
        d.lblBank[k]->setVisible(shown);
        d.lblVolt[k]->setVisible(shown);
    }
}

}  // namespace

std::optional<std::size_t> TForm1::selectedAdapter() const {
    // "None Found" has no entry in the adapter lists.
    const int index = comboNetAdapter->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= adapterNetworks_.size() ||
        static_cast<std::size_t>(index) >= adapterMasks_.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index);
}

void TForm1::NetCtrlSettings() {
    if (!GlintraConfig || !GlintraAdv || !GlintraAdvRGB) return;
    const AutoPollPause pause(AutoPollTimer);
    // Every modal box below keeps datagrams flowing and may grow the list: the record is
    // looked up again after each one, never kept.
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;

    GlintraConfig->lblMAC->setText(kMacCaption);
    const auto adapter = selectedAdapter();
    const bool sameNetwork = adapter && adapterNetworks_[*adapter] == deviceNetworkText(*record);

    if (isInBootloader(*record)) {
        if (sameNetwork || MessageBoxes::show(this, MessageKind::WarningAbortIgnore,
                                              kBootloaderOnOtherNetwork) == MessageAnswer::Ignore) {
            showFirmwareWindow();
        }
        return;
    }

    if (!programIsNewEnough(record->MinHelmsaryVer)) {
        MessageBoxes::show(this, MessageKind::Information,
                           QString::fromStdString(versionRequiredMessage(record->MinHelmsaryVer)));
        return;
    }

    if (!sameNetwork) {
        switch (MessageBoxes::show(this, MessageKind::WarningYesNo, kChangeNetworkSettings)) {
            case MessageAnswer::Yes:
                networkSettingsOnly();
                return;
            case MessageAnswer::No: {
                const bool vpn = adapter && adapterMasks_[*adapter] == kVpnMask;
                if (!vpn || MessageBoxes::show(this, MessageKind::WarningYesNo, kVpnBypass) !=
                                MessageAnswer::Yes) {
                    return;
                }
                break;
            }
            default:
                break;
        }
    }

    if (!fillConfigurationDialog()) return;
    switch (GlintraConfig->exec()) {
        case mrOk:
            readConfigurationDialog();
            break;
        case mrFirmware:
            TriggerBootloader();
            break;
        default:
            break;
    }
}

void TForm1::networkSettingsOnly() {
    TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    TGlintraConfig& d = *GlintraConfig;
    showSettingsTabs(d, false);
    d.TabControl1->setCurrentWidget(d.tabNetwork);
    fillNetworkTab(d, *record);
    if (d.exec() != mrOk) return;

    record = controller(SelectedController());
    if (!record) return;
    readNetworkTab(d, *record);
    QuorSendNetworkConfig(SelectedController());
}

bool TForm1::fillConfigurationDialog() {
    // No event loop runs while the dialog is filled: the record stays where it is. The dialogs'
    // rules that run meanwhile work on the same record.
    TGlintraCtrl* record = controller(SelectedController());
    if (!record) return false;
    TGlintraConfig& d = *GlintraConfig;

    GlintraAdv->initArrays();
    GlintraAdvRGB->AdvRGBArrayInit();
    showSettingsTabs(d, true);
    d.lblSpeed->setText(QStringLiteral("Speed"));
    fillNetworkTab(d, *record);
    fillPixelStart(d, *record);
    fillProtocol(d, *record);
    fillDmxOutputs(d, *record);
    fillChips(d, *record);
    fillLedOptions(d, *record);
    fillColourOrders(d, *record);
    fillGamma(d, *record);
    if (!fillTestModes(d, *record)) {
        MessageBoxes::show(this, MessageKind::Error, kUnknownTestMode);
        return false;
    }
    fillMiscTab(d, *record);
    GlintraAdv->FillAdvancedForm();
    GlintraAdvRGB->FillAdvancedRGBForm();
    return true;
}

void TForm1::readConfigurationDialog() {
    TGlintraCtrl* record = controller(SelectedController());
    // A controller that left the list while the dialog was open and has not come back has no
    // record to take the edits and no address to send them to.
    if (!record) return;
    TGlintraConfig& d = *GlintraConfig;
    // A record listed again by a search under the open dialog has no count of usable outputs
    // yet; for the record the dialog was filled from this leaves the count as it is.
    d.CalculateExpandedOutputs();

    readNetworkTab(d, *record);
    readWhole(d.txtStartUniv, record->SacnUniv);
    readWhole(d.txtStartChan, record->SacnChan);
    record->Protocol = d.radioBNM->isChecked()      ? kProtocolBnm
                       : d.radioArtNet->isChecked() ? kProtocolArtNet
                                                    : 0;
    record->HoldLastFrame = d.checkHoldFrame->isChecked() ? 1 : 0;
    if (d.checkAdv->isChecked()) {
        record->SimpleConfig &= kPerOutputKeptBits;
    } else {
        record->SimpleConfig |= kSimpleConfigBit;
    }
    for (std::size_t n = 0; n < kMaxDmxOutputs; ++n) {
        record->DmxOutOn[n] = d.switchOut[n]->isChecked() ? 1 : 0;
        readWhole(d.txtOut[n], record->DmxOutUniv[n]);
    }
    const int chip = d.comboChip->currentIndex();
    if (chip >= 0) record->DriverChip = static_cast<uint8_t>(chip);
    record->CondensedMode = d.radioStandard->isChecked() ? 0 : 1;
    record->LedType = d.radioRGB->isChecked() ? 0 : 1;
    GlintraAdvRGB->ReadAdvancedRGBForm();

    const bool adjustableClock = chip >= 0 &&
                                 static_cast<std::size_t>(chip) < record->DriverSpeed.size() &&
                                 record->DriverSpeed[chip] == kAdjustableClock;
    record->ProtocolSpeed =
        adjustableClock
            ? static_cast<uint8_t>(rules::roundHalfEven(d.trackClockSpeed->decimalValue()))
            : (d.radioSlow->isChecked() ? 0 : 1);
    // White is read even when it is hidden.
    for (std::size_t c = 0; c < kGammaChannels; ++c) {
        if (const auto tenths =
                rules::parseTenths(d.txtGamma[c]->text().toStdString(), decimalSeparator())) {
            record->Gamma[c] = static_cast<uint8_t>(*tenths);
        }
    }

    record->Nickname.fill(0);
    const QString nickname = d.txtNickname->text().left(kNicknameStoredLimit);
    for (qsizetype k = 0; k < nickname.size(); ++k) record->Nickname[k] = nickname[k].unicode();
    // Without fan control the fan edit is hidden and holds what an earlier dialog left there:
    // the controller's own value goes back.
    if (hasFanControl(*record)) {
        record->FanTemp = static_cast<uint8_t>(
            rules::parseWholeNumber(d.txtFan->text().toStdString()).value_or(kFanWithoutNumber));
    }

    if (d.checkAdv->isChecked()) {
        GlintraAdv->ReadAdvancedForm(record->NumUsableOutputs);
    } else {
        GlintraAdv->CalculateSimpleOutputs(record->NumStrings);
    }

    QuorSendConfig(SelectedController());
    pauseWithoutFreezing(kSettleBeforeSearchMs);
    SearchDevices(true);
}

}  // namespace glintra
