#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/PictureCollection.h"
#include "link/Adapters.h"
#include "model/BuildConstants.h"
#include "model/DeviceTable.h"
#include "model/config/ConfigCompare.h"
#include "protocol/Announcements.h"
#include "rules/config/ConfigDraft.h"

class QCheckBox;
class QDialog;
class QComboBox;
class QLabel;
class QPushButton;
class QShortcut;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace glintra::installation {
class FleetTracker;
class InstallationWindow;
}  // namespace glintra::installation

namespace glintra {

class ConfigFlow;
class ControllerLink;
class DeviceListModel;
class TFleetFirmware;
class TGlintraAdv;
class TGlintraAdvRGB;
class TGlintraConfig;
class WriteCheckReport;
class BackupRestore;

// What a build (or a test standing in for another build) dresses the main window with.
struct MainWindowSettings {
    uint8_t brand = BuildBrand;
    bool devBuild = DevBuild;
    AdapterSource adapters = platformAdapters;
    // The remembered-controller file of the Fleet view; empty: the one under the user's
    // configuration directory.
    QString rememberedFile = {};
    // Where the installation window keeps its place; empty: the one under the user's
    // configuration directory.
    QString windowSettingsFile = {};
    // The diagnostics grid is built by finishBuilding(), once the window has been painted (the
    // program's own start: the grid is hidden at first and costs the start more than any other
    // control), or by the first message for it; otherwise while the window is built.
    bool diagnosticsGridLater = false;
};

// The main window: adapter choice, search and the device list, diagnostics. It binds its
// controls to the controller link, which holds the UDP endpoint and the controller records.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    // The diagnostics grid keeps this many of the newest rows.
    static constexpr int kDiagnosticRowsKept = 10000;

    explicit TForm1(MainWindowSettings settings = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Builds what the window left for after its first frame (the diagnostics grid, see
    // MainWindowSettings::diagnosticsGridLater); nothing when everything is built.
    void finishBuilding();

    // The configuration dialogs: the first show dresses them (the configuration dialog's caption
    // and the advanced output dialog's tab order) and the configuration flows fill and show them.
    void attachDialogs(TGlintraConfig* config, TGlintraAdv* advanced, TGlintraAdvRGB* advancedRgb);

    // The configuration flow of a current controller (protocol version 5 or more), for the
    // selected controller; returns when the flow is over.
    void NetCtrlSettings();
    // The configuration flow of a legacy controller (protocol version 4 or less).
    void NetCtrlSettingsV4Below();
    // The configuration the dialogs edit for the selected controller: the one its flow started,
    // or a new draft of its record when another controller is selected; nullptr when the
    // selection names no record.
    config::ConfigDraft* configDraft();

    // Talking to controllers.
    ControllerLink& link() { return *link_; }
    bool SendNetworkPacket(const QString& IP, const std::vector<uint8_t>& buf, bool SupressError);
    void IdUDPServer1UDPRead(const QByteArray& datagram, const Ipv4& sender);
    void QuorReadPollReply(std::span<const uint8_t> arr);
    void QuorReadPollReplyV4Below(std::span<const uint8_t> arr);
    void QuorReadTestAnnounce(std::span<const uint8_t> arr);
    void QuorReadDiagnosticMessage(std::span<const uint8_t> arr);

    // Messages to the controller whose record is at `controller`. Each sends nothing when
    // the record no longer exists or its protocol version is outside what the message
    // supports; a failed send is reported to the user.
    void QuorSendConfig(int32_t controller);
    void QuorSendConfigV4Below(int32_t controller);
    void QuorSendNetworkConfig(int32_t controller);
    void QuorTestSet(int32_t controller, int test_mode);
    void QuorIdentifySet(int32_t controller, bool identifyEnable, uint8_t duration);
    // Switch the selected controller into its bootloader, wait a second for it to get there,
    // and show the firmware window.
    void TriggerBootloader();
    void TriggerBootloaderV4Below();
    void attachFirmwareWindow(QDialog* firmware) { firmwareWindow_ = firmware; }
    // The controller "Update Firmware" found in its bootloader, while the firmware window it
    // opened is shown: the file goes to it where it answers now.
    const std::optional<TGlintraCtrl>& switchedToBootloader() const { return switchedToBootloader_; }

    // Help opens the guide (or brand 4's support page); About shows the about window attached
    // for the build's brand, if it has one (TForm1HelpAbout.cpp).
    void attachAboutWindow(uint8_t brand, QDialog* window);
    void btnHelpClick();
    void btnAboutClick();

    // Adapters and binding.
    void UpdateNetInterfaces();
    void RebindIP();
    // The listed adapters' networks and subnet masks, in the combo box's order.
    std::vector<QString> AdapterNetworks() const { return adapters_.networks(); }
    std::vector<QString> AdapterMasks() const { return adapters_.masks(); }

    // Search and the device list.
    void SearchDevices(bool SupressError);
    void GridSort();
    void SetSelectedController();
    // The selected record's index: wider than a byte, so any row of a long list can be
    // selected. After the list was cleared and rebuilt it is the index of the record with the
    // selected controller's MAC address, wherever it is listed now, or -1 while that controller
    // is not listed: no index ever names a record that the clearing removed, nor another
    // controller's record.
    int32_t SelectedController() const;
    // The model of the controller selected last, from its record (firmwareModelOf): the text
    // of its row's model column.
    QString SelectedControllerModel() const { return selectedControllerModel_; }

    const std::vector<TGlintraCtrl>& PControllers() const;
    const std::vector<int32_t>& StringGridIndex() const;
    int SortColumn() const;
    // The record at `index`, or nothing when the list no longer holds it.
    TGlintraCtrl* controller(int32_t index);

    const std::vector<QString>& RgbList() const { return rgbList_; }
    const std::vector<QString>& RgbwList() const { return rgbwList_; }

    // The controllers every search remembers, from start-up on.
    installation::FleetTracker& fleetTracker() { return *fleetTracker_; }
    // The installation window (Fleet, Patch, universe map), built on first use
    // (TForm1Installation.cpp); "Installation..." and Ctrl+I open it.
    installation::InstallationWindow& installationWindow();
    void openInstallationWindow();
    // Whether it was built yet.
    bool installationWindowBuilt() const { return installation_ != nullptr; }
    // The firmware window for several controllers; nullptr until first asked for.
    TFleetFirmware* fleetFirmware() { return fleetFirmware_; }

  signals:
    // A test announce changed the test fields of the record at `index`.
    void testFieldsChanged(int32_t index);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void FormShow();
    void diagnosticTabInit();
    void clearDeviceList();
    void updateDevicesLabel();
    void controllerListed();
    void showDiagnostic(const DiagnosticMessage& message);
    // Every row of the diagnostics grid goes in through here, at the top: the severity's
    // picture, the time, the device's lines and the message. Once the grid holds its cap the
    // oldest row goes for each new one, so a flood cannot exhaust memory. Heights are fitted
    // to the contents when the rows come into view (LazyRowHeights).
    void addDiagnosticRow(const QString& severity, const QStringList& device,
                          const QString& message);

    // The line below the tabs, with the whole text as its tooltip.
    void showStatus(const QString& text);

    // Back Up… and Restore…: the selected rows name the address to keep where one MAC answers
    // from several; the jobs are BackupRestore's.
    void btnBackupClick();
    void btnRestoreClick();
    // Tells the user that a message could not be sent.
    void reportSendFailure();

    void Net_SearchClick();
    void Network_GridHeaderClick(int column);
    void Network_GridCellDblClick();
    void comboNetAdapterChange();
    void btnRefreshClick();
    void checkBoxAutoPollChange();
    void numAutoPollTimeChange();
    void AutoPollTimerTimer();

    void showFirmwareWindow();
    void buildInstallation();
    void updateFleetFirmware(const std::vector<int32_t>& records);
    std::optional<AdapterEntry> currentAdapter() const;

    // The chosen adapter of the list; nullptr for "None Found".
    const ListedAdapter* selectedAdapter() const;
    // The configuration dialog's caption for the brand, the advanced dialog's tab order.
    void dressDialogs();

    MainWindowSettings settings_;
    QDialog* firmwareWindow_ = nullptr;
    std::optional<TGlintraCtrl> switchedToBootloader_;
    std::map<uint8_t, QDialog*> aboutWindows_;
    bool shownOnce_ = false;
    bool labelUpdatePending_ = false;
    qint64 diagnosticRowsDropped_ = 0;
    ControllerLink* link_ = nullptr;
    DeviceListModel* deviceList_ = nullptr;
    // The adapters the combo box shows, one item each; "None Found" is no adapter.
    AdapterList adapters_;
    std::vector<QString> rgbList_;
    std::vector<QString> rgbwList_;
    QString selectedControllerModel_;
    PictureCollection severityPictures_;
    TGlintraConfig* GlintraConfig = nullptr;
    TGlintraAdv* GlintraAdv = nullptr;
    TGlintraAdvRGB* GlintraAdvRGB = nullptr;
    // The configuration flows and the draft their dialogs edit.
    std::unique_ptr<ConfigFlow> configFlow_;

    QTabWidget* tabControl1 = nullptr;
    QWidget* NetworkDevices = nullptr;
    QWidget* DiagnosticsTab = nullptr;
    QPushButton* Net_Search = nullptr;
    QLabel* NetLabel = nullptr;
    QComboBox* comboNetAdapter = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnAbout = nullptr;
    QTableView* Network_Grid = nullptr;
    QLabel* lblInterval = nullptr;
    QSpinBox* numAutoPollTime = nullptr;
    QCheckBox* checkBoxAutoPoll = nullptr;
    QTableWidget* gridDiagnostic = nullptr;
    QLabel* lblDiagnosticsDropped = nullptr;
    QLabel* DevicesLabel = nullptr;
    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestore = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* LogoImage = nullptr;
    QTimer* AutoPollTimer = nullptr;
    QPushButton* btnInstallation = nullptr;
    QShortcut* shortcutInstallation = nullptr;
    installation::FleetTracker* fleetTracker_ = nullptr;
    installation::InstallationWindow* installation_ = nullptr;
    TFleetFirmware* fleetFirmware_ = nullptr;
    // Verify-after-write of the configuration and network messages the flows send.
    WriteCheckReport* writeCheck_ = nullptr;
    std::unique_ptr<BackupRestore> backupRestore_;
};

}  // namespace glintra
