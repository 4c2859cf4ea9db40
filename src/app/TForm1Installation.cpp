#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include "app/TForm1.h"
#include "app/installation/FleetTracker.h"
#include "app/installation/InstallationWindow.h"
#include "firmware/TFleetFirmware.h"
#include "link/ControllerLink.h"
#include "link/ops/FirmwarePreparation.h"
#include "model/ControllerRules.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// Return or Enter on the device list opens the selected controller as a double click does, so
// the list works without a mouse.
class EnterOpens : public QObject {
  public:
    // The filter takes the watched list as its parent, so it is deleted together with the list.
    EnterOpens(QObject* parent, std::function<void()> open)
        : QObject(parent), open_(std::move(open)) {}

  protected:
    // Return and Enter are consumed so the view does not also act on them; every other event goes
    // on to the default handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                open_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> open_;
};

}  // namespace

// The tracker reads the remembered-controllers file named in the settings, or the store's default
// path when that setting is empty, and gets the adapter through currentAdapter.
void TForm1::buildInstallation() {
    // Remembering the controllers each search finds starts now; the window that shows them
    // waits until it is first opened.
    fleetTracker_ = new installation::FleetTracker(
        *link_, [this] { return currentAdapter(); },
        settings_.rememberedFile.isEmpty() ? fleet::RememberedControllerStore::defaultFilePath()
                                           : settings_.rememberedFile,
        this);
    connect(btnInstallation, &QPushButton::clicked, this, &TForm1::openInstallationWindow);
    // With its default context the shortcut fires only while this window is active.
    shortcutInstallation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    shortcutInstallation->setObjectName(QStringLiteral("shortcutInstallation"));
    connect(shortcutInstallation, &QShortcut::activated, this, &TForm1::openInstallationWindow);
    btnInstallation->setToolTip(QStringLiteral("Fleet, patch and universe map (Ctrl+I)"));

    Network_Grid->setAccessibleName(QStringLiteral("Network devices"));
    // Tab leaves the list for the next control instead of moving from cell to cell.
    Network_Grid->setTabKeyNavigation(false);
    Network_Grid->installEventFilter(
        new EnterOpens(Network_Grid, [this] { Network_GridCellDblClick(); }));
}

// Builds the window on the first call and returns the same one on later calls; the callbacks
// capture this, and the window is parented to this window, so it is deleted with it.
installation::InstallationWindow& TForm1::installationWindow() {
    if (!installation_) {
        installation::InstallationContext context;
        context.link = link_;
        context.tracker = fleetTracker_;
        context.adapter = [this] { return currentAdapter(); };
        // The window asks for firmware updates by record index; the indexes are resolved into
        // controllers in updateFleetFirmware.
        context.updateFirmware = [this](const std::vector<int32_t>& records) {
            updateFleetFirmware(records);
        };
        context.search = [this] { SearchDevices(true); };
        context.status = [this](const QString& text) { showStatus(text); };
        context.settingsFile = settings_.windowSettingsFile;
        installation_ = new installation::InstallationWindow(std::move(context), this);
    }
    return *installation_;
}

void TForm1::openInstallationWindow() {
    installationWindow().open();
}

// Indexes for which controller() returns null are dropped without a message; for example, records
// {0, 5} with only three controllers give one target.
void TForm1::updateFleetFirmware(const std::vector<int32_t>& records) {
    std::vector<TGlintraCtrl> targets;
    for (int32_t index : records) {
        if (const TGlintraCtrl* record = controller(index)) targets.push_back(*record);
    }
    // The model check runs before the empty check, so firmwareTargetModel sees even an empty
    // selection; any non-empty refusal stops the update.
    if (const QString refusal = ops::firmwareTargetModel(targets).refusal; !refusal.isEmpty()) {
        // Message boxes go over the installation window once it exists, and over the main window
        // otherwise.
        MessageBoxes::show(installation_ ? static_cast<QWidget*>(installation_) : this,
                           MessageKind::Plain, refusal);
        return;
    }
    if (targets.empty()) {
        MessageBoxes::show(installation_ ? static_cast<QWidget*>(installation_) : this, MessageKind::Plain,
                           QStringLiteral("Select the found controllers to update in the list."));
        return;
    }
    // Made on first use: the windows made at start are the program's fixed set.
    if (!fleetFirmware_) {
        FleetFirmwareContext firmware;
        firmware.channel = link_;
        fleetFirmware_ = new TFleetFirmware(firmware, this);
        fleetFirmware_->setWindowFlag(Qt::Dialog);
    }
    // Each call replaces the targets of the one firmware window and shows it again.
    fleetFirmware_->setTargets(std::move(targets));
    fleetFirmware_->show();
}

// Empty when no adapter is selected; otherwise the entry is returned by value.
std::optional<AdapterEntry> TForm1::currentAdapter() const {
    const ListedAdapter* adapter = selectedAdapter();
    if (!adapter) return std::nullopt;
    return adapter->entry;
}

}  // namespace glintra
