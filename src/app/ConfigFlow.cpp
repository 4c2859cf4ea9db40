// The configuration flow of either generation of controller: the checks made before any
// dialog opens (bootloader, program version, network), the network-only dialog, and the full
// configuration dialog with what its result does. What a current and a legacy controller need
// differently is in the two generations at the top.
#include "app/ConfigFlow.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "app/ConfigFlowSteps.h"
#include "app/Pause.h"
#include "editor/TGlintraConfig.h"
#include "rules/config/LegacyOptions.h"
#include "model/ControllerRules.h"
#include "model/Versions.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// The controller needs a moment to take its new settings before it answers a poll with them.
constexpr int kSettleBeforeSearchMs = 200;

const QString kVpnMask = QStringLiteral("255.255.255.255");
const QString kBootloaderOnOtherNetwork = QStringLiteral(
    "The IP address of the device is not compatible with your computer's IP address. We "
    "recommend you abort and change your computer's IP address.");
const QString kChangeNetworkSettings = QStringLiteral(
    "The IP address settings of the device are not compatible with your PC's IP settings. Would "
    "you like to change the IP settings on the device so you can properly communicate with it?");
const QString kVpnBypass =
    QStringLiteral("Possible VPN connection detected. Bypass network validation test?");

bool alwaysAsks(const TGlintraCtrl&) {
    return true;
}

// Older legacy firmware cannot take network settings on their own.
bool asksFromLegacyFirmware(const TGlintraCtrl& record) {
    return rules::offers(record.Firmware, rules::LegacyFeature::NetworkQuestion);
}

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

// The controller's network: its current address masked with its current subnet mask.
QString deviceNetworkText(const TGlintraCtrl& record) {
    Ipv4 network{};
    for (std::size_t k = 0; k < network.size(); ++k) {
        network[k] = record.CurrentIP[k] & record.CurrentSM[k];
    }
    return QString::fromStdString(addressText(network));
}

}  // namespace

void TForm1::NetCtrlSettings() {
    runConfigFlow({
        .macCaption = QStringLiteral("MAC: "),
        .warnOfBootloaderElsewhere = true,
        .asksAboutNetwork = alwaysAsks,
        .fillDialog = &TForm1::fillConfigurationDialog,
        .readDialog = &TForm1::readConfigurationDialog,
        .sendConfig = &TForm1::QuorSendConfig,
        .triggerBootloader = &TForm1::TriggerBootloader,
    });
}

void TForm1::NetCtrlSettingsV4Below() {
    runConfigFlow({
        // Legacy controllers' MAC address is not shown.
        .macCaption = QString(),
        .warnOfBootloaderElsewhere = false,
        .asksAboutNetwork = asksFromLegacyFirmware,
        .fillDialog = &TForm1::fillConfigurationDialogV4Below,
        .readDialog = &TForm1::readConfigurationDialogV4Below,
        .sendConfig = &TForm1::QuorSendConfigV4Below,
        .triggerBootloader = &TForm1::TriggerBootloaderV4Below,
    });
}

std::optional<std::size_t> TForm1::selectedAdapter() const {
    // "None Found" has no entry in the adapter lists.
    const int index = comboNetAdapter->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= AdapterNetworks().size() ||
        static_cast<std::size_t>(index) >= AdapterMasks().size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index);
}

void TForm1::runConfigFlow(const ConfigFlowGeneration& generation) {
    if (!GlintraConfig || !GlintraAdv || !GlintraAdvRGB) return;
    const AutoPollPause pause(AutoPollTimer);
    // Every modal box below keeps datagrams flowing and may grow the list: the record is
    // looked up again after each one, never kept.
    const TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;

    GlintraConfig->lblMAC->setText(generation.macCaption);
    const auto adapter = selectedAdapter();
    const bool sameNetwork = adapter && AdapterNetworks()[*adapter] == deviceNetworkText(*record);

    if (isInBootloader(*record)) {
        if (sameNetwork || !generation.warnOfBootloaderElsewhere ||
            MessageBoxes::show(this, MessageKind::WarningAbortIgnore, kBootloaderOnOtherNetwork) ==
                MessageAnswer::Ignore) {
            showFirmwareWindow();
        }
        return;
    }

    if (!programIsNewEnough(record->MinHelmsaryVer)) {
        MessageBoxes::show(this, MessageKind::Information,
                           QString::fromStdString(versionRequiredMessage(record->MinHelmsaryVer)));
        return;
    }

    if (!sameNetwork && generation.asksAboutNetwork(*record)) {
        switch (MessageBoxes::show(this, MessageKind::WarningYesNo, kChangeNetworkSettings)) {
            case MessageAnswer::Yes:
                networkSettingsOnly();
                return;
            case MessageAnswer::No: {
                const bool vpn = adapter && AdapterMasks()[*adapter] == kVpnMask;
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

    if (!(this->*generation.fillDialog)()) return;
    switch (GlintraConfig->exec()) {
        case mrOk: {
            TGlintraCtrl* edited = controller(SelectedController());
            // A controller that left the list while the dialog was open and has not come back
            // has no record to take the edits and no address to send them to.
            if (!edited) return;
            // A record listed again by a search under the open dialog has no count of usable
            // outputs yet; for the record the dialog was filled from this leaves the count as
            // it is.
            GlintraConfig->CalculateExpandedOutputs();
            (this->*generation.readDialog)(*edited);
            (this->*generation.sendConfig)(SelectedController());
            pauseWithoutFreezing(kSettleBeforeSearchMs);
            SearchDevices(true);
            break;
        }
        case mrFirmware:
            (this->*generation.triggerBootloader)();
            break;
        default:
            break;
    }
}

void TForm1::networkSettingsOnly() {
    TGlintraCtrl* record = controller(SelectedController());
    if (!record) return;
    TGlintraConfig& d = *GlintraConfig;
    flow::showSettingsTabs(d, false);
    d.TabControl1->setCurrentWidget(d.tabNetwork);
    flow::fillNetworkTab(d, *record);
    if (d.exec() != mrOk) return;

    record = controller(SelectedController());
    if (!record) return;
    flow::readNetworkTab(d, *record);
    QuorSendNetworkConfig(SelectedController());
}

}  // namespace glintra
