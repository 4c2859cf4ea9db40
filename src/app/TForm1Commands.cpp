// The main window's messages to one controller: thin wrappers that encode a record and send
// the datagram to the controller (or to everyone, for the messages that travel by broadcast).
#include <QDialog>

#include "app/Pause.h"
#include "app/TForm1.h"
#include "model/ControllerRules.h"
#include "protocol/CommandMessages.h"
#include "protocol/ConfigMessages.h"

namespace glintra {

namespace {

const QString kBroadcast = QStringLiteral("255.255.255.255");

// The controller needs a moment to restart into its bootloader before it takes the file.
constexpr int kBootloaderStartMs = 1000;

QString destinationOf(const TGlintraCtrl& record) {
    return QString::fromStdString(addressText(record.CurrentIP));
}

}  // namespace

void TForm1::QuorSendConfig(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    if (const auto datagram = encodeConfig(*record)) {
        SendNetworkPacket(destinationOf(*record), *datagram, false);
    }
}

void TForm1::QuorSendConfigV4Below(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    SendNetworkPacket(destinationOf(*record), encodeConfigLegacy(*record), false);
}

void TForm1::QuorSendNetworkConfig(int32_t index) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    if (const auto datagram = encodeNetworkSettings(*record)) {
        SendNetworkPacket(kBroadcast, *datagram, false);
    }
}

void TForm1::QuorTestSet(int32_t index, int test_mode) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    if (const auto datagram = encodeTestSet(*record, test_mode)) {
        SendNetworkPacket(destinationOf(*record), *datagram, false);
    }
}

void TForm1::QuorIdentifySet(int32_t index, bool identifyEnable, uint8_t duration) {
    const TGlintraCtrl* record = controller(index);
    if (!record) return;
    if (const auto datagram = encodeIdentify(*record, identifyEnable, duration)) {
        SendNetworkPacket(kBroadcast, *datagram, false);
    }
}

void TForm1::TriggerBootloader() {
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    const auto datagram = encodeBootloader(*record);
    if (!datagram) return;
    if (!SendNetworkPacket(destinationOf(*record), *datagram, false)) return;
    pauseWithoutFreezing(kBootloaderStartMs);
    showFirmwareWindow();
}

void TForm1::TriggerBootloaderV4Below() {
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    // Unlike the current layout, the firmware window opens whether or not the request could
    // be sent: the user can still try the transfer.
    SendNetworkPacket(destinationOf(*record), encodeBootloaderLegacy(), false);
    pauseWithoutFreezing(kBootloaderStartMs);
    showFirmwareWindow();
}

void TForm1::showFirmwareWindow() {
    if (firmwareWindow_) firmwareWindow_->exec();
}

}  // namespace glintra
