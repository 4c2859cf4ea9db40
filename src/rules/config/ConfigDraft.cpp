/*
 * Holds one controller record under edit and answers the dialogs' questions about it, nearly every
 * answer branching on whether the record is legacy. For a current controller the answers come from
 * fields it reports itself: driver tables, protocol version, Brand, FanTemp, NumBanks. For a
 * legacy one they come from the firmware feature thresholds and model exceptions in the legacy
 * options. makeConfigDraft seeds the LED choices from the record; later queries such as
 * maxPixelsPerOutput and usableOutputs read those choices rather than the record.
 * applyConfiguration copies the edited fields back into the stored record.
 */
#include "rules/config/ConfigDraft.h"

#include <algorithm>
#include <span>
#include <vector>

#include "model/ControllerRules.h"
#include "model/LayoutVersions.h"
#include "rules/config/PixelLimits.h"

namespace glintra::config {

namespace {

constexpr uint8_t kBrandWithBnm = 1;
constexpr uint8_t kFirstFanHwRev = 5;
constexpr uint8_t kNoFanControl = 255;
constexpr uint8_t kFirstFourDmxOutputsHwRev = 3;
constexpr uint8_t kSixteenOutputs = 16;
constexpr uint16_t kNoSupply = 0xFFFF;
constexpr int kTestModesBeforeSinglePixel = 8;
constexpr int kTestModesWithSinglePixel = 9;
constexpr int kLegacyTestModes = 8;
constexpr uint8_t kLedTypeRgbw = 1;
constexpr uint8_t kSimpleConfigBit = 0x01;
constexpr uint8_t kPerOutputKeptBits = 0xC6;
constexpr uint8_t kPerOutputOrders = 0xFF;

std::optional<uint8_t> driverEntry(const TGlintraCtrl& record, const std::vector<uint8_t>& table,
                                   int chip) {
    // A chip counts only when it lies below both NumDrivers and the table's length, so a table
    // shorter than the reported count, or -1 for no chip, gives nothing instead of reading out of
    // range.
    if (chip < 0 || chip >= record.NumDrivers || static_cast<std::size_t>(chip) >= table.size()) {
        return std::nullopt;
    }
    return table[static_cast<std::size_t>(chip)];
}

}  // namespace

bool ConfigDraft::legacy() const {
    return isLegacy(record);
}

bool ConfigDraft::offers(LegacyFeature feature) const {
    return !legacy() || config::offers(record.Firmware, feature);
}

LegacyModelTraits ConfigDraft::model() const {
    if (!legacy()) return {};
    // The model name passes through trimmedText before the exact-match lookup; a name matching no
    // exception gets the default traits.
    return legacyModelTraits(trimmedText(record.Model));
}

bool ConfigDraft::asksAboutNetwork() const {
    return offers(LegacyFeature::NetworkQuestion);
}

bool ConfigDraft::simpleOutputs() const {
    // A legacy record has no SimpleConfig flag: a nonzero sACN start universe is what marks simple
    // outputs, and usePerOutputTable zeroes it to mark the table.
    return legacy() ? record.SacnUniv != 0 : (record.SimpleConfig & kSimpleConfigBit) != 0;
}

SimpleStart ConfigDraft::recordedSimpleStart() const {
    // Legacy records keep the simple start in the sACN fields, current ones in the first
    // per-output entry; both take the pixel count from NumNodes[0].
    if (legacy()) return {record.SacnUniv, record.SacnChan, record.NumNodes[0]};
    return {record.AdvUniv[0], record.AdvChan[0], record.NumNodes[0]};
}

void ConfigDraft::storeSimpleOutputs(bool simple) {
    // A legacy record is left untouched here; its choice is carried by the start universe instead,
    // as usePerOutputTable sets it.
    if (legacy()) return;
    if (simple) {
        record.SimpleConfig |= kSimpleConfigBit;
    } else {
        record.SimpleConfig &= kPerOutputKeptBits;
    }
}

bool ConfigDraft::protocolChoice() const {
    return offers(LegacyFeature::ProtocolChoice);
}

bool ConfigDraft::bnmProtocol() const {
    if (!legacy()) return record.Brand == kBrandWithBnm;
    // Both conditions are needed: the firmware threshold and a model whose traits allow it, which
    // in the exceptions table only "Tavrel 16" has.
    return offers(LegacyFeature::BnmAndMy9221) && model().bnmProtocol;
}

bool ConfigDraft::holdLastFrame() const {
    return offers(LegacyFeature::HoldFrameAndGrouping);
}

int ConfigDraft::dmxOutputs() const {
    // The reported count is capped at kMaxDmxOutputs, so the dialog never shows more than that
    // however many the controller reports.
    if (!legacy()) return std::min<int>(record.DMXOutputs, static_cast<int>(kMaxDmxOutputs));
    if (!offers(LegacyFeature::DmxOutputs) || !model().dmxOutputs) return 0;
    // Only a 16-output controller from hardware revision 3 on has all four.
    const bool four =
        record.HwRev >= kFirstFourDmxOutputsHwRev && record.NumStrings == kSixteenOutputs;
    // For example, HwRev 3 with 16 strings gives 4; HwRev 2, or 4 strings on any revision, gives
    // 1.
    return four ? 4 : 1;
}

bool ConfigDraft::clockSpeedRow() const {
    return !legacy();
}

bool ConfigDraft::outputModeChoice() const {
    return model().outputModeChoice;
}

bool ConfigDraft::legacySpeedChoice() const {
    return legacy() && offers(LegacyFeature::SpeedChoice);
}

bool ConfigDraft::perOutputColourOrdersOffered() const {
    return offers(LegacyFeature::PerOutputColourOrders);
}

bool ConfigDraft::colourOrderChoice() const {
    return offers(LegacyFeature::ColourOrderChoice);
}

bool ConfigDraft::recordsPerOutputColourOrders() const {
    if (legacy()) return record.RgbOrder[0] == kPerOutputOrders;
    // Only the outputs in use are compared, at most kMaxOutputs. With zero or one usable output
    // the loop does not run and the orders count as shared. Orders {0, 0, 2} over three outputs
    // give true.
    const std::size_t outputs = std::min<std::size_t>(record.NumUsableOutputs, kMaxOutputs);
    for (std::size_t i = 1; i < outputs; ++i) {
        if (record.AdvRgbOrder[i] != record.AdvRgbOrder[0]) return true;
    }
    return false;
}

int ConfigDraft::gammaColours() const {
    // White gamma needs protocol version kVersionWithWhite; a legacy record always gets 3 columns.
    return !legacy() && record.QuorvaneProtVer >= kVersionWithWhite ? 4 : 3;
}

std::optional<uint8_t> ConfigDraft::driverType(int chip) const {
    return driverEntry(record, record.DriverType, chip);
}

std::optional<uint8_t> ConfigDraft::driverSpeed(int chip) const {
    return driverEntry(record, record.DriverSpeed, chip);
}

std::optional<uint8_t> ConfigDraft::driverExpandable(int chip) const {
    return driverEntry(record, record.DriverExpandable, chip);
}

ChipLedTypes ConfigDraft::ledTypes(int chip) const {
    return legacy() ? legacyChipLedTypes(chip, record.Firmware) : chipLedTypes(driverType(chip));
}

ChipSpeed ConfigDraft::speed(int chip) const {
    // A legacy controller always answers Unlisted, so adjustableClock is false for every legacy
    // chip and its speed rows stay as they are.
    return legacy() ? ChipSpeed::Unlisted : chipSpeed(driverSpeed(chip));
}

ChipAlternativeMode ConfigDraft::alternativeMode(int chip) const {
    return legacy() ? legacyChipAlternativeMode(chip) : chipAlternativeMode(driverExpandable(chip));
}

bool ConfigDraft::adjustableClock(int chip) const {
    return speed(chip) == ChipSpeed::AdjustableClock;
}

bool ConfigDraft::fourColour() const {
    return leds.fourColour;
}

bool ConfigDraft::sixteenOutputs() const {
    return legacy() && record.NumStrings == kSixteenOutputs;
}

int32_t ConfigDraft::maxPixelsPerOutput() const {
    // Expanded mode needs both the alternative mode checked and the chosen chip's alternative
    // being Expanded. A legacy chip's alternative is only ever Condensed or None, so a legacy
    // draft never takes the expanded limit.
    return config::maxPixelsPerOutput({
        .legacy = legacy(),
        .maxPixels = record.MaxPixels,
        .fourColour = fourColour(),
        .expandedMode =
            leds.alternativeMode && alternativeMode(leds.chip) == ChipAlternativeMode::Expanded,
        .sixteenOutputs = sixteenOutputs(),
    });
}

int ConfigDraft::usableOutputs() const {
    // Only the first NumDrivers entries of DriverExpandable are passed, further cut to the table's
    // length, so entries past the reported driver count never change the result.
    const std::size_t drivers =
        std::min<std::size_t>(record.NumDrivers, record.DriverExpandable.size());
    return config::usableOutputs(record.NumStrings, leds.alternativeMode,
                                 std::span<const uint8_t>(record.DriverExpandable.data(), drivers));
}

int ConfigDraft::testModes() const {
    // Legacy firmware without the Test tab feature gives 0 modes, which disables the tab. A
    // current controller lists one more mode from kVersionWithTestTarget on.
    if (legacy()) return offers(LegacyFeature::TestModes) ? kLegacyTestModes : 0;
    return record.QuorvaneProtVer >= kVersionWithTestTarget ? kTestModesWithSinglePixel
                                                            : kTestModesBeforeSinglePixel;
}

bool ConfigDraft::outputTests() const {
    return record.QuorvaneProtVer >= kVersionWithTestTarget;
}

std::string ConfigDraft::macCaption() const {
    return legacy() ? std::string() : "MAC: " + macText(record.MAC);
}

bool ConfigDraft::fanControl() const {
    // Hardware before kFirstFanHwRev has no fan on either kind of controller, whatever FanTemp or
    // the model traits say.
    if (record.HwRev < kFirstFanHwRev) return false;
    // A current controller reports 255 when its fan control is off.
    return legacy() ? model().fanControls : record.FanTemp != kNoFanControl;
}

bool ConfigDraft::voltageGroup() const {
    return legacy() ? model().voltageGroup : record.NumBanks > 0;
}

bool ConfigDraft::voltageBankShown(std::size_t bank) const {
    // Out-of-range banks are refused before any field is indexed by bank.
    if (bank >= kMaxBanks) return false;
    if (!legacy()) return bank < record.NumBanks;
    // Supply 2 exists on sixteen outputs; supplies 3 and 4 where the controller reports them.
    if (bank == 0) return true;
    if (bank == 1) return sixteenOutputs();
    return record.Voltage[bank] != kNoSupply;
}

void usePerOutputTable(TGlintraCtrl& record) {
    // A legacy record gets start universe and channel 0, which simpleOutputs reads as the
    // per-output table.
    if (isLegacy(record)) {
        record.SacnUniv = 0;
        record.SacnChan = 0;
        return;
    }
    // Going through a draft reuses storeSimpleOutputs for the bit handling; only SimpleConfig
    // differs when the record is copied back.
    ConfigDraft draft = makeConfigDraft(record);
    draft.storeSimpleOutputs(false);
    record = draft.record;
}

ConfigDraft makeConfigDraft(const TGlintraCtrl& record) {
    ConfigDraft draft;
    draft.record = record;
    // CondensedMode nonzero stands for either alternative mode here, condensed or expanded, since
    // the chip decides which one it is.
    draft.leds = {.chip = record.DriverChip,
                  .fourColour = record.LedType == kLedTypeRgbw,
                  .alternativeMode = record.CondensedMode != 0};
    return draft;
}

void applyNetworkSettings(const TGlintraCtrl& edited, TGlintraCtrl& target) {
    // Only these three fields change; every other setting of target stays as it was.
    target.StaticIP = edited.StaticIP;
    target.SM = edited.SM;
    target.DHCP = edited.DHCP;
}

void applyConfiguration(const TGlintraCtrl& edited, TGlintraCtrl& target) {
    // A fixed list of fields: a record field the dialogs edit that is not copied here loses its
    // edit on OK.
    target.DHCP = edited.DHCP;
    target.Nickname = edited.Nickname;
    target.NumNodes = edited.NumNodes;
    target.Protocol = edited.Protocol;
    target.StaticIP = edited.StaticIP;
    target.SM = edited.SM;
    target.SacnUniv = edited.SacnUniv;
    target.SacnChan = edited.SacnChan;
    target.DriverChip = edited.DriverChip;
    target.Gamma = edited.Gamma;
    target.AdvUniv = edited.AdvUniv;
    target.AdvChan = edited.AdvChan;
    target.AdvNull = edited.AdvNull;
    target.AdvZig = edited.AdvZig;
    target.AdvReverse = edited.AdvReverse;
    target.RgbOrder = edited.RgbOrder;
    target.DmxOutOn = edited.DmxOutOn;
    target.DmxOutUniv = edited.DmxOutUniv;
    target.NumUsableOutputs = edited.NumUsableOutputs;
    target.ProtocolSpeed = edited.ProtocolSpeed;
    target.AdvRgbOrder = edited.AdvRgbOrder;
    target.Grouping = edited.Grouping;
    target.Brightness = edited.Brightness;
    target.HoldLastFrame = edited.HoldLastFrame;
    target.FanTemp = edited.FanTemp;
    target.CondensedMode = edited.CondensedMode;
    target.LedType = edited.LedType;
    target.SimpleConfig = edited.SimpleConfig;
}

}  // namespace glintra::config
