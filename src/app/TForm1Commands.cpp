// The main window's messages to one controller: thin wrappers over the link's messages that
// tell the user when one could not be sent, and have a configuration or network message
// checked against the controller's next reply.
#include <QDialog>

#include "app/TForm1.h"
#include "app/WriteCheckReport.h"
#include "link/ControllerLink.h"
#include "link/ControllerSends.h"
#include "link/ops/BootloaderEntry.h"
#include "model/ControllerRules.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

const QString kDidNotSwitch = QStringLiteral(
    "The device did not start its bootloader, so no firmware was sent.\n\n"
    "Check that it is powered and connected, then try \"Update Firmware\" again.");

}  // namespace

// Each message goes through the link; a datagram the system refused is reported here.
void TForm1::QuorSendConfig(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    const SendOutcome outcome = sendConfig(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome == SendOutcome::Sent) writeCheck_->expectTaken(*record, false);
}

void TForm1::QuorSendConfigV4Below(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    const SendOutcome outcome = sendConfigLegacy(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome == SendOutcome::Sent) writeCheck_->expectTaken(*record, false);
}

void TForm1::QuorSendNetworkConfig(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    const SendOutcome outcome = sendNetworkSettings(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome == SendOutcome::Sent) writeCheck_->expectTaken(*record, true);
}

void TForm1::QuorTestSet(int32_t index, int test_mode) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    if (sendTest(link_->endpoint(), *record, test_mode) == SendOutcome::Failed) {
        reportSendFailure();
    }
}

void TForm1::QuorIdentifySet(int32_t index, bool identifyEnable, uint8_t duration) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    if (sendIdentify(link_->endpoint(), *record, identifyEnable, duration) == SendOutcome::Failed) {
        reportSendFailure();
    }
}

// Both generations go through the one bootloader entry (the request of the record's own
// generation); the firmware window opens only once the controller answers from its
// bootloader, so a file never goes to a controller that did not switch.
void TForm1::TriggerBootloader() {
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    ops::BootloaderEntry entry(*link_);
    const ops::BootloaderEntry::Result result = entry.run(*record);
    switch (result.outcome) {
        case ops::BootloaderEntry::Outcome::Entered:
            switchedToBootloader_ = result.record;
            showFirmwareWindow();
            switchedToBootloader_.reset();
            return;
        case ops::BootloaderEntry::Outcome::RequestNotSent:
            // No layout for the controller's version sends nothing, silently.
            if (result.request == SendOutcome::Failed) reportSendFailure();
            return;
        case ops::BootloaderEntry::Outcome::DidNotSwitch:
        case ops::BootloaderEntry::Outcome::NoAnswer:
            MessageBoxes::show(this, MessageKind::Error, kDidNotSwitch, result.message);
            return;
        case ops::BootloaderEntry::Outcome::Interrupted:
            return;
    }
}

void TForm1::TriggerBootloaderV4Below() {
    TriggerBootloader();
}

void TForm1::showFirmwareWindow() {
    if (firmwareWindow_) firmwareWindow_->exec();
}

}  // namespace glintra
