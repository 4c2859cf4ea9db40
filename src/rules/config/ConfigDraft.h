#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/GlintraCtrl.h"
#include "rules/config/ChipOptions.h"
#include "rules/config/LegacyOptions.h"

namespace glintra::config {

// The configuration dialog's simple start: one start universe and channel and the pixels of
// every output, as its edits hold them (1 where an edit holds no number).
struct SimpleStart {
    uint16_t universe = 1;
    uint16_t channel = 1;
    uint32_t pixels = 1;
};

// The LEDs tab's choices while the dialog is open: the chosen chip (-1 while none is), RGBW
// pixels, and the alternative (condensed or expanded) output mode.
struct LedChoices {
    int chip = -1;
    bool fourColour = false;
    bool alternativeMode = false;
};

// One controller's configuration while the dialogs edit it, with everything the rules derive
// from it: what the controller offers (from its own driver tables for a current controller,
// from its firmware version and model for a legacy one) and the limits that follow from the
// choices made so far. The dialogs fill their controls from it and read them back into it; the
// configuration message is encoded from its record.
struct ConfigDraft {
    // The record being edited: filled from, and read back into on OK. While the dialog is open
    // only NumUsableOutputs changes, with the output mode.
    TGlintraCtrl record;
    // What the configuration dialog shows and the limits and the advanced dialogs go by before
    // OK reads it into the record.
    LedChoices leds;
    SimpleStart simpleStart;
    bool perOutputColourOrders = false;  // "Advanced" colour orders checked
    int singleColourOrder = -1;          // the one colour order chosen; -1 when none is

    bool legacy() const;
    // A legacy controller's firmware offers `feature`; current controllers offer every one.
    bool offers(LegacyFeature feature) const;
    // What sets a legacy model apart; a current controller has the default traits.
    LegacyModelTraits model() const;

    // Network: whether a controller on another network gets the question about its settings.
    bool asksAboutNetwork() const;

    // Control tab: simple outputs (one start, the same pixels on every output) or the
    // per-output table, as the record holds it, and the simple start it holds.
    bool simpleOutputs() const;
    SimpleStart recordedSimpleStart() const;
    // Stores the choice into the record. A current controller keeps it in bit 0 of SimpleConfig;
    // with the per-output table bits 0, 3, 4 and 5 are cleared and the others go back as
    // received. A legacy record tells it by its start universe, 0 meaning the per-output table,
    // which storing the outputs sets.
    void storeSimpleOutputs(bool simple);
    bool protocolChoice() const;  // sACN or Art-Net
    bool bnmProtocol() const;
    bool holdLastFrame() const;  // also the group and intensity columns
    // DMX512 outputs shown (0 to 4); none hides the group.
    int dmxOutputs() const;

    // LEDs tab.
    bool clockSpeedRow() const;     // current controllers set a clock speed on some chips
    bool outputModeChoice() const;  // the standard/alternative output mode row
    // A legacy controller's firmware offers the slow/fast choice (on the chips that take it).
    bool legacySpeedChoice() const;
    bool perOutputColourOrdersOffered() const;
    bool colourOrderChoice() const;  // legacy firmware older than it fixes the order at RGB
    // The record's outputs in use have orders of their own: on a current controller they
    // differ, a legacy one marks its single order 0xFF.
    bool recordsPerOutputColourOrders() const;
    int gammaColours() const;  // 3, or 4 with white
    // Driver table entries of a current controller's chip; nothing for a chip it does not list.
    std::optional<uint8_t> driverType(int chip) const;
    std::optional<uint8_t> driverSpeed(int chip) const;
    std::optional<uint8_t> driverExpandable(int chip) const;
    // What a chip allows: decoded from a current controller's driver tables, or by the legacy
    // chip rules. A legacy controller's speed choice is legacySpeedChoice().
    ChipLedTypes ledTypes(int chip) const;
    ChipSpeed speed(int chip) const;
    ChipAlternativeMode alternativeMode(int chip) const;
    bool adjustableClock(int chip) const;
    // RGBW pixels chosen.
    bool fourColour() const;
    // A legacy model with sixteen outputs (a 4-output one otherwise).
    bool sixteenOutputs() const;
    // Largest pixel count of one output for the chosen chip, LED type and output mode.
    int32_t maxPixelsPerOutput() const;
    // Outputs that can be configured in the chosen output mode.
    int usableOutputs() const;

    // Test tab: the number of test modes listed (0: the tab is disabled), and whether single
    // outputs can be tested (and the controller identified).
    int testModes() const;
    bool outputTests() const;

    // Misc tab.
    // The MAC caption: "MAC: " and the address on a current controller; a legacy controller's
    // MAC is not shown.
    std::string macCaption() const;
    bool fanControl() const;
    bool voltageGroup() const;
    bool voltageBankShown(std::size_t bank) const;
};

// The draft of a record as a controller reported it, its choices those of the record.
ConfigDraft makeConfigDraft(const TGlintraCtrl& record);

// Marks `record` as laid out by its per-output table, as the dialog stores that choice: a legacy
// record by start universe and channel 0, a current one in its SimpleConfig bits.
void usePerOutputTable(TGlintraCtrl& record);

// Copies the settings the configuration dialogs edit from `edited` into `target`, leaving what
// the controller reports of itself (addresses, firmware, temperature, test state) as it is.
void applyConfiguration(const TGlintraCtrl& edited, TGlintraCtrl& target);
// The network settings alone (static address, subnet mask, DHCP), for the network-only dialog.
void applyNetworkSettings(const TGlintraCtrl& edited, TGlintraCtrl& target);

}  // namespace glintra::config
