/*
 * Helpers that fill the configuration dialog's widgets (TGlintraConfig) from a controller record
 * (TGlintraCtrl) and read them back into it. Each fill function sets the controls from the
 * record's fields. Its read counterpart writes into the record only what parses, so text that
 * cannot be read leaves the field as the controller reported it. Tenths use the current locale's
 * decimal separator both ways. The chip list is filled under a signal blocker and then selected
 * once, so the chip rules run a single time.
 */
#include "editor/ConfigTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "editor/DecimalSlider.h"
#include "editor/OnOffSwitch.h"
#include "editor/TGlintraConfig.h"
#include "model/ControllerRules.h"
#include "rules/config/ConfigDraft.h"
#include "rules/config/PixelLimits.h"

namespace glintra {

namespace {

// A DHCP field of 1 checks DHCP; any other value checks static, and reading back writes 0 for
// static.
constexpr uint8_t kDhcpOn = 1;
// At most 39 UTF-16 units of the edit are stored; anything past that is cut off on reading.
constexpr int kNicknameStoredLimit = 39;
constexpr int kFirmwareShown = 20;
// The fan temperature written when the fan edit holds no whole number.
constexpr uint8_t kFanWithoutNumber = 35;

// The index in this list is the controller's TestMode value, as fillTestModes uses it; `modes`
// must not exceed these nine entries.
const char* const kTestModes[] = {
    "None (Live Data)", "RGBW Cycle", "Red",         "Green", "Blue", "White",
    "Set Color",        "Color Fade", "Single Pixel"};

std::string decimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

}  // namespace

QString textOf(const Text& text) {
    return QString::fromStdU16String(trimmedText(text));
}

QString tenthsText(int64_t tenths) {
    return QString::fromStdString(config::formatTenths(tenths, decimalSeparator()));
}

void showSettingsTabs(TGlintraConfig& d, bool shown) {
    // indexOf turns each tab page into its position, so all four are hidden or shown wherever they
    // sit.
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
    // Only the DHCP radio is tested, so the static radio's state plays no part.
    r.DHCP = d.radioDHCP->isChecked() ? kDhcpOn : 0;
}

void fillPixelStart(TGlintraConfig& d, const PixelStart& start) {
    // In the per-output mode the three edits show "1" and are disabled; only the advanced button
    // is usable.
    const auto number = [&start](uint32_t value) {
        return start.simple ? QString::number(value) : QStringLiteral("1");
    };
    d.txtStartUniv->setText(number(start.universe));
    d.txtStartChan->setText(number(start.channel));
    d.txtNodes->setText(number(start.pixels));
    d.checkAdv->setChecked(!start.simple);
    d.btnAdvanced->setEnabled(!start.simple);
    enableAll({d.txtStartUniv, d.txtStartChan, d.txtNodes, d.btnUnivUp, d.btnUnivDown, d.btnChanUp,
               d.btnChanDown, d.btnNodesUp, d.btnNodesDown},
              start.simple);
}

// Only the universe and channel go back; the pixel count edit is not read here.
void readPixelStart(const TGlintraConfig& d, TGlintraCtrl& r) {
    readWhole(d.txtStartUniv, r.SacnUniv);
    readWhole(d.txtStartChan, r.SacnChan);
}

// Any protocol value other than BNM or Art-Net checks sACN.
void checkProtocol(TGlintraConfig& d, uint8_t protocol) {
    (protocol == kProtocolBnm      ? d.radioBNM
     : protocol == kProtocolArtNet ? d.radioArtNet
                                   : d.radioSACN)
        ->setChecked(true);
}

uint8_t protocolChosen(const TGlintraConfig& d) {
    return d.radioBNM->isChecked()      ? kProtocolBnm
           : d.radioArtNet->isChecked() ? kProtocolArtNet
                                        : kProtocolSacn;
}

void fillDmxGroup(TGlintraConfig& d, const config::ConfigDraft& draft) {
    // With no DMX512 outputs the group is hidden and nothing is filled. Otherwise, with 2 outputs
    // for example, rows 0 and 1 show along with the second column's labels, and the rest are
    // hidden.
    const int outputs = draft.dmxOutputs();
    d.gboxDMX->setVisible(outputs > 0);
    if (outputs == 0) return;
    for (std::size_t n = 0; n < kMaxDmxOutputs; ++n) {
        const bool used = static_cast<int>(n) < outputs;
        showAll({d.lblOut[n], d.switchOut[n], d.txtOut[n], d.btnOutUp[n], d.btnOutDown[n]}, used);
    }
    showAll({d.lblDMXOn2, d.lblDMXUniv2}, outputs >= 2);
    // Every row is filled, hidden ones too, so reading them back returns the record's values
    // unchanged.
    fillDmxOutputs(d, draft.record);
}

void fillDmxOutputs(TGlintraConfig& d, const TGlintraCtrl& r) {
    for (std::size_t n = 0; n < kMaxDmxOutputs; ++n) {
        d.switchOut[n]->setChecked(r.DmxOutOn[n] != 0);
        d.txtOut[n]->setText(QString::number(r.DmxOutUniv[n]));
    }
}

// All rows are read, including hidden ones, which still hold what fillDmxOutputs put there.
void readDmxOutputs(const TGlintraConfig& d, TGlintraCtrl& r) {
    for (std::size_t n = 0; n < kMaxDmxOutputs; ++n) {
        r.DmxOutOn[n] = d.switchOut[n]->isChecked() ? 1 : 0;
        readWhole(d.txtOut[n], r.DmxOutUniv[n]);
    }
}

void fillChipList(TGlintraConfig& d, const std::vector<QString>& chips, uint8_t chip) {
    {
        // Adding the first item to an empty list selects it: the chip rules run once, below,
        // for the record's chip.
        const QSignalBlocker quiet(d.comboChip);
        d.comboChip->clear();
        for (const QString& name : chips) d.comboChip->addItem(name);
        // Clearing the selection here means the selection below always changes the index and
        // emits. Without it, adding the first item would select index 0, and chip 0 would not run
        // the chip rules.
        d.comboChip->setCurrentIndex(-1);
    }
    d.comboChip->setCurrentIndex(chip);
}

void readChip(const TGlintraConfig& d, TGlintraCtrl& r) {
    // currentIndex is -1 when nothing is selected, and the record's chip then stays.
    const int chip = d.comboChip->currentIndex();
    if (chip >= 0) r.DriverChip = static_cast<uint8_t>(chip);
}

void fillLedType(TGlintraConfig& d, uint8_t ledType) {
    // A type other than 0 or 1 leaves both radios as they were.
    if (ledType == 0) d.radioRGB->setChecked(true);
    if (ledType == 1) d.radioRGBW->setChecked(true);
}

void fillOutputMode(TGlintraConfig& d, uint8_t condensedMode) {
    (condensedMode == 1 ? d.radioCondensed : d.radioStandard)->setChecked(true);
}

void readLedTypeAndOutputMode(const TGlintraConfig& d, TGlintraCtrl& r) {
    // Anything other than Standard reads as condensed (1), and anything other than RGB as RGBW
    // (1).
    r.CondensedMode = d.radioStandard->isChecked() ? 0 : 1;
    r.LedType = d.radioRGB->isChecked() ? 0 : 1;
}

void fillGamma(TGlintraConfig& d, const TGlintraCtrl& r, int colours) {
    // A lock left on by an earlier flow would move every slider with the first one set.
    d.switchLockSliders->setChecked(false);
    for (int c = 0; c < colours; ++c) {
        // Gamma is stored in tenths: 23 shows as 2.3 on the slider and "2.3" in the edit.
        d.trackGamma[c]->setDecimalValue(r.Gamma[c] / 10.0);
        d.txtGamma[c]->setText(tenthsText(r.Gamma[c]));
    }
    const int w = TGlintraConfig::White;
    showAll({d.lblGamma[w], d.trackGamma[w], d.txtGamma[w]}, colours > w);
    // The lock is set only after all values, so turning it on moves no slider.
    d.switchLockSliders->setChecked(r.Gamma[0] == r.Gamma[1] && r.Gamma[1] == r.Gamma[2]);
}

void readGamma(const TGlintraConfig& d, TGlintraCtrl& r, int colours) {
    for (int c = 0; c < colours; ++c) {
        if (const auto tenths =
                config::parseTenths(d.txtGamma[c]->text().toStdString(), decimalSeparator())) {
            // Text that does not parse as tenths leaves the record's gamma unchanged.
            r.Gamma[c] = static_cast<uint8_t>(*tenths);
        }
    }
}

bool fillTestModes(TGlintraConfig& d, const TGlintraCtrl& r, int modes) {
    // The Test tab is enabled again on every fill.
    d.TabControl1->setTabEnabled(d.TabControl1->indexOf(d.tabTest), true);
    d.comboTestModes->clear();
    for (int m = 0; m < modes; ++m) d.comboTestModes->addItem(QString::fromLatin1(kTestModes[m]));
    // On false, the list is filled but lblCurrentTest keeps its earlier text and the selection is
    // left where adding the items put it.
    if (r.TestMode >= modes) return false;
    d.lblCurrentTest->setText(d.comboTestModes->itemText(r.TestMode));
    d.comboTestModes->setCurrentIndex(r.TestMode);
    return true;
}

void fillNickname(TGlintraConfig& d, const TGlintraCtrl& r) {
    QString nickname;
    // Every zero unit is skipped, not only the trailing padding.
    for (char16_t unit : r.Nickname) {
        if (unit != 0) nickname += QChar(unit);
    }
    d.txtNickname->setText(nickname);
}

void readNickname(const TGlintraConfig& d, TGlintraCtrl& r) {
    // The field is cleared first so that a shorter name leaves no characters of the old one
    // behind.
    r.Nickname.fill(0);
    const QString nickname = d.txtNickname->text().left(kNicknameStoredLimit);
    for (qsizetype k = 0; k < nickname.size(); ++k) r.Nickname[k] = nickname[k].unicode();
}

void fillFan(TGlintraConfig& d, const TGlintraCtrl& r, bool fan, const MiscLayout& layout) {
    showAll({d.lblFan, d.txtFan, d.lblFanUnit, d.btnFanUp, d.btnFanDown, d.lblTempF}, fan);
    // The layout is applied whether or not the fan row shows, since each flow passes its own
    // positions.
    d.gboxMisc->resize(d.gboxMisc->width(), layout.miscHeight);
    d.gboxFirmware->move(d.gboxFirmware->x(), layout.firmwareTop);
    d.gboxVoltage->move(d.gboxVoltage->x(), layout.voltageTop);
    if (fan) {
        d.txtFan->setText(QString::number(r.FanTemp));
        d.lblTempF->setText(QString::fromStdString(config::fahrenheitText(r.FanTemp)));
    }
}

void readFan(const TGlintraConfig& d, TGlintraCtrl& r, bool fanShown) {
    if (!fanShown) return;
    r.FanTemp = static_cast<uint8_t>(
        config::parseWholeNumber(d.txtFan->text().toStdString()).value_or(kFanWithoutNumber));
}

void fillMacCaption(TGlintraConfig& d, const config::ConfigDraft& draft) {
    d.lblMAC->setText(QString::fromStdString(draft.macCaption()));
}

void fillFirmware(TGlintraConfig& d, const TGlintraCtrl& r) {
    // Only the first 20 units are shown, and then padding is trimmed.
    d.lblFirmware->setText(textOf(r.Firmware.substr(0, kFirmwareShown)));
}

void showVoltage(TGlintraConfig& d, std::size_t bank, const QString& text, bool on) {
    // "Off" replaces the text whenever the bank is off.
    d.lblVolt[bank]->setText(on ? text : QStringLiteral("Off"));
    d.lblVolt[bank]->setStyleSheet(on ? QStringLiteral("color: #008000")
                                      : QStringLiteral("color: #ff0000"));
}

}  // namespace glintra
