#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "editor/TGlintraConfig.h"
#include "model/GlintraCtrl.h"
#include "rules/config/ConfigDraft.h"

class QTimer;
class QWidget;

namespace glintra {

// Everything that sets the configuration flow of one generation of controller apart from the
// other's. Both run the same steps: the bootloader, the program version, the network check,
// the network-only dialog, the full dialog, and what its result does.
struct ConfigFlowGeneration {
    // A controller in its bootloader on another network than the adapter's: warn before the
    // firmware window opens, or open it at once.
    bool warnOfBootloaderElsewhere;
    // Fills the dialogs from the draft; false (a test mode the Test tab does not list) ends the
    // flow without showing them.
    bool (TGlintraConfig::*fillDialog)();
    // Reads the dialogs back into the draft on OK.
    void (TGlintraConfig::*readDialog)();
    // Sends the selected controller's record, which then holds the edited settings.
    std::function<void()> sendConfig;
    // Switches the selected controller into its bootloader ("Update Firmware" in the dialog).
    std::function<void()> triggerBootloader;
};

// What the configuration flows need of the main window.
struct ConfigFlowHost {
    QWidget* window = nullptr;  // the parent of the message boxes
    QTimer* autoPoll = nullptr;  // the automatic poll, held while a flow runs
    // The selected controller's record as listed now, or nullptr.
    std::function<TGlintraCtrl*()> selected;
    // The chosen adapter's network and mask ("10.0.0.0", "255.0.0.0"), if one is chosen.
    struct AdapterNetwork {
        QString network;
        QString mask;
    };
    std::function<std::optional<AdapterNetwork>()> adapter;
    std::function<void()> showFirmwareWindow;
    std::function<void()> search;               // searches again, quietly
    std::function<void()> sendNetworkSettings;  // the selected record's network settings
};

// The configuration flow of either generation and the draft its dialogs edit: the checks made
// before any dialog opens (bootloader, program version, network), the network-only dialog, and
// the full configuration dialog with what its result does.
class ConfigFlow {
  public:
    explicit ConfigFlow(ConfigFlowHost host) : host_(std::move(host)) {}

    // Runs the flow for the selected controller with this dialog; returns when it is over.
    void run(TGlintraConfig& dialog, const ConfigFlowGeneration& generation);

    // The configuration the dialogs edit for the selected controller: the one its flow
    // started, or a new draft of its record when another controller is selected; nullptr when
    // the selection names no record.
    config::ConfigDraft* draft();

  private:
    void networkSettingsOnly(TGlintraConfig& dialog);
    // Starts the dialogs' draft from the record as the controller reported it.
    config::ConfigDraft& start(const TGlintraCtrl& record);

    ConfigFlowHost host_;
    std::optional<config::ConfigDraft> draft_;
};

}  // namespace glintra
