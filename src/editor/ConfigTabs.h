#pragma once

#include <QLineEdit>
#include <QString>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "model/GlintraCtrl.h"
#include "rules/config/NumberText.h"

class QWidget;

namespace glintra {

namespace config {
struct ConfigDraft;
}

class TGlintraConfig;

// The steps that filling the configuration dialog takes the same way for a current and for a
// legacy controller: each fills part of a tab from the draft's record, or reads part of it
// back. The two generations differ only in which of them they take and with what.
// A text from the controller without the zero characters that pad its field.
QString textOf(const Text& text);
// Tenths as one-decimal text with the locale's decimal separator: 23 → "2.3".
QString tenthsText(int64_t tenths);

// Stores the integer in an edit into a field of the record, keeping the field's low bits. The
// field rules leave a number in every edit when it is left; should an edit still hold text that
// is not a number, the field keeps the value the controller reported.
template <typename Field>
void readWhole(const QLineEdit* edit, Field& field) {
    if (const auto value = config::parseWholeNumber(edit->text().toStdString())) {
        field = static_cast<Field>(*value);
    }
}

// Control, LEDs, Test and Misc: hidden while only the network settings are edited.
void showSettingsTabs(TGlintraConfig& d, bool shown);

void fillNetworkTab(TGlintraConfig& d, const TGlintraCtrl& r);
void readNetworkTab(const TGlintraConfig& d, TGlintraCtrl& r);

// The simple start (universe, channel and pixels of every output), or the per-output table.
struct PixelStart {
    bool simple;
    uint32_t universe;
    uint32_t channel;
    uint32_t pixels;
};
void fillPixelStart(TGlintraConfig& d, const PixelStart& start);
void readPixelStart(const TGlintraConfig& d, TGlintraCtrl& r);

// Checks the radio button of the record's Ethernet protocol.
void checkProtocol(TGlintraConfig& d, uint8_t protocol);
uint8_t protocolChosen(const TGlintraConfig& d);

// The four DMX512 outputs' switches and universes.
void fillDmxOutputs(TGlintraConfig& d, const TGlintraCtrl& r);
// The DMX512 group: hidden without DMX512 outputs, else a row per output the controller has.
void fillDmxGroup(TGlintraConfig& d, const config::ConfigDraft& draft);
void readDmxOutputs(const TGlintraConfig& d, TGlintraCtrl& r);

// Fills the chip list and selects the record's chip, which runs the chip rules once.
void fillChipList(TGlintraConfig& d, const std::vector<QString>& chips, uint8_t chip);
// The selected chip, or the record's when none is selected (the record's chip is not in the
// list).
void readChip(const TGlintraConfig& d, TGlintraCtrl& r);

void fillLedType(TGlintraConfig& d, uint8_t ledType);
void fillOutputMode(TGlintraConfig& d, uint8_t condensedMode);
void readLedTypeAndOutputMode(const TGlintraConfig& d, TGlintraCtrl& r);

// Gamma of red, green, blue and, when `colours` is 4, white (shown only then). The slider lock
// is off while the values are set, then on exactly when red, green and blue are equal.
void fillGamma(TGlintraConfig& d, const TGlintraCtrl& r, int colours);
void readGamma(const TGlintraConfig& d, TGlintraCtrl& r, int colours);

// Fills the test list with the first `modes` test modes and selects the record's test; false
// when the controller runs a test that the list does not hold.
bool fillTestModes(TGlintraConfig& d, const TGlintraCtrl& r, int modes);

void fillNickname(TGlintraConfig& d, const TGlintraCtrl& r);
void readNickname(const TGlintraConfig& d, TGlintraCtrl& r);

// The Misc tab's groups without and with the fan row; each flow has its own.
struct MiscLayout {
    int miscHeight;
    int firmwareTop;
    int voltageTop;
};
void fillFan(TGlintraConfig& d, const TGlintraCtrl& r, bool fan, const MiscLayout& layout);
// Only a fan row that was shown is read: hidden, it holds what an earlier dialog left there,
// and the controller's own value goes back.
void readFan(const TGlintraConfig& d, TGlintraCtrl& r, bool fanShown);

// The MAC caption the draft gives: "MAC: " and the address, or nothing for a legacy controller.
void fillMacCaption(TGlintraConfig& d, const config::ConfigDraft& draft);

void fillFirmware(TGlintraConfig& d, const TGlintraCtrl& r);

// A supply voltage: its text in green, or "Off" in red.
void showVoltage(TGlintraConfig& d, std::size_t bank, const QString& text, bool on);

}  // namespace glintra
