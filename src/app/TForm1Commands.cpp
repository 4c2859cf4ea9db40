// The main window's messages to one controller: thin wrappers over the link's messages that
// tell the user when one could not be sent, and have a configuration or network message
// checked against the controller's next reply.
#include <QDialog>

#include "app/Pause.h"
#include "app/TForm1.h"
#include "link/ControllerLink.h"
#include "link/ControllerSends.h"

namespace glintra {

namespace {

// The controller needs a moment to restart into its bootloader before it takes the file.
constexpr int kBootloaderStartMs = 1000;

}  // namespace

// Each message goes through the link; a datagram the system refused is reported here.
void TForm1::QuorSendConfig(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    const SendOutcome outcome = sendConfig(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome == SendOutcome::Sent) expectTaken(*record, false);
}

void TForm1::QuorSendConfigV4Below(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    const SendOutcome outcome = sendConfigLegacy(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome == SendOutcome::Sent) expectTaken(*record, false);
}

void TForm1::QuorSendNetworkConfig(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    const SendOutcome outcome = sendNetworkSettings(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome == SendOutcome::Sent) expectTaken(*record, true);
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

void TForm1::TriggerBootloader() {
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    const SendOutcome outcome = sendBootloader(link_->endpoint(), *record);
    if (outcome == SendOutcome::Failed) reportSendFailure();
    if (outcome != SendOutcome::Sent) return;
    pauseWithoutFreezing(kBootloaderStartMs);
    showFirmwareWindow();
}

void TForm1::TriggerBootloaderV4Below() {
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    // Unlike the current layout, the firmware window opens whether or not the request could
    // be sent: the user can still try the transfer.
    if (sendBootloaderLegacy(link_->endpoint(), *record) == SendOutcome::Failed) {
        reportSendFailure();
    }
    pauseWithoutFreezing(kBootloaderStartMs);
    showFirmwareWindow();
}

void TForm1::showFirmwareWindow() {
    if (firmwareWindow_) firmwareWindow_->exec();
}

}  // namespace glintra
