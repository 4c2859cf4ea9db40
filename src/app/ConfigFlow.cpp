#include "app/ConfigFlow.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTimer>

#include "app/Pause.h"
#include "editor/ConfigTabs.h"
#include "editor/TGlintraConfig.h"
#include "link/ops/ControllerTimings.h"
#include "model/ControllerRules.h"
#include "model/Versions.h"
#include "rules/config/ConfigDraft.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

const QString kVpnMask = QStringLiteral("255.255.255.255");
const QString kBootloaderOnOtherNetwork = QStringLiteral(
    "The IP address of the device is not compatible with your computer's IP address. We "
    "recommend you abort and change your computer's IP address.");
const QString kChangeNetworkSettings = QStringLiteral(
    "The IP address settings of the device are not compatible with your PC's IP settings. Would "
    "you like to change the IP settings on the device so you can properly communicate with it?");
const QString kUnknownTestMode = QStringLiteral("Device running unknown test mode.");
const QString kVpnBypass =
    QStringLiteral("Possible VPN connection detected. Bypass network validation test?");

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

config::ConfigDraft& ConfigFlow::start(const TGlintraCtrl& record) {
    draft_ = config::makeConfigDraft(record);
    return *draft_;
}

config::ConfigDraft* ConfigFlow::draft() {
    const TGlintraCtrl* record = host_.selected();
    if (!record) return nullptr;
    // A search lists the same controller again as a new record: its draft goes on.
    if (!draft_ || draft_->record.MAC != record->MAC ||
        draft_->record.CurrentIP != record->CurrentIP) {
        start(*record);
    }
    return &*draft_;
}

void ConfigFlow::run(TGlintraConfig& dialog, const ConfigFlowGeneration& generation) {
    const AutoPollPause pause(host_.autoPoll);
    // Every modal box below keeps datagrams flowing and may grow the list: the record is
    // looked up again after each one, never kept.
    const TGlintraCtrl* record = host_.selected();
    if (!record) return;

    const auto adapter = host_.adapter();
    const bool sameNetwork = adapter && adapter->network == deviceNetworkText(*record);

    if (isInBootloader(*record)) {
        if (sameNetwork || !generation.warnOfBootloaderElsewhere ||
            MessageBoxes::show(host_.window, MessageKind::WarningAbortIgnore, kBootloaderOnOtherNetwork) ==
                MessageAnswer::Ignore) {
            host_.showFirmwareWindow();
        }
        return;
    }

    if (!programIsNewEnough(record->MinHelmsaryVer)) {
        MessageBoxes::show(host_.window, MessageKind::Information,
                           QString::fromStdString(versionRequiredMessage(record->MinHelmsaryVer)));
        return;
    }

    // Older legacy firmware cannot take network settings on their own: its flow opens the full
    // dialog without asking.
    if (!sameNetwork && config::makeConfigDraft(*record).asksAboutNetwork()) {
        switch (MessageBoxes::show(host_.window, MessageKind::WarningYesNo, kChangeNetworkSettings)) {
            case MessageAnswer::Yes:
                networkSettingsOnly(dialog);
                return;
            case MessageAnswer::No: {
                const bool vpn = adapter && adapter->mask == kVpnMask;
                if (!vpn || MessageBoxes::show(host_.window, MessageKind::WarningYesNo, kVpnBypass) !=
                                MessageAnswer::Yes) {
                    return;
                }
                break;
            }
            default:
                break;
        }
    }

    // No event loop runs while the dialog is filled: the record stays where it is.
    const TGlintraCtrl* listed = host_.selected();
    if (!listed) return;
    start(*listed);
    if (!(dialog.*generation.fillDialog)()) {
        MessageBoxes::show(host_.window, MessageKind::Error, kUnknownTestMode);
        return;
    }
    switch (dialog.exec()) {
        case mrOk: {
            TGlintraCtrl* edited = host_.selected();
            // A controller that left the list while the dialog was open and has not come back
            // has no record to take the edits and no address to send them to.
            if (!edited) return;
            config::ConfigDraft* edits = draft();
            dialog.CalculateExpandedOutputs();
            (dialog.*generation.readDialog)();
            // The message is encoded from the listed record, which takes the edited settings
            // and keeps what the controller reported of itself meanwhile.
            config::applyConfiguration(edits->record, *edited);
            generation.sendConfig();
            pauseWithoutFreezing(ops::kSettleMs);
            host_.search();
            break;
        }
        case mrFirmware:
            generation.triggerBootloader();
            break;
        default:
            break;
    }
}

void ConfigFlow::networkSettingsOnly(TGlintraConfig& d) {
    const TGlintraCtrl* record = host_.selected();
    if (!record) return;
    showSettingsTabs(d, false);
    d.TabControl1->setCurrentWidget(d.tabNetwork);
    fillNetworkTab(d, start(*record).record);
    if (d.exec() != mrOk) return;

    TGlintraCtrl* edited = host_.selected();
    config::ConfigDraft* edits = draft();
    if (!edited || !edits) return;
    readNetworkTab(d, edits->record);
    config::applyNetworkSettings(edits->record, *edited);
    host_.sendNetworkSettings();
}

}  // namespace glintra
