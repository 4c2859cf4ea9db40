/*
 * Builds the Fleet and Patch tabs onto the main window, lets Return or Enter open a device-list
 * row, and starts firmware updates for several selected controllers at once. Both tabs get the
 * link and a callback that reads the current adapter when asked. The Fleet tab's firmware request
 * arrives at updateFleetFirmware, which gathers records of one model and hands them to a firmware
 * window made on the first request and reused after.
 */
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTableView>

#include "app/FleetTab.h"
#include "app/PatchView.h"
#include "app/TForm1.h"
#include "firmware/TFleetFirmware.h"
#include "link/ControllerLink.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// Return or Enter on the device list opens the selected controller as a double click does, so
// the list works without a mouse.
class EnterOpens : public QObject {
  public:
    EnterOpens(QObject* parent, std::function<void()> open)
        : QObject(parent), open_(std::move(open)) {}

  protected:
    // Only key presses are handled. Returning true swallows Return and Enter so the table does not
    // also act on them; every other event goes to the base filter.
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

void TForm1::buildFleetTabs() {
    // A callback rather than a value, so each tab reads the adapter chosen at the moment it asks,
    // not the one chosen while the tabs were built.
    const auto adapter = [this] { return currentAdapter(); };
    // An empty rememberedFile setting falls back to the store's default file path.
    fleetTab_ = new FleetTab(*link_, adapter,
                             settings_.rememberedFile.isEmpty()
                                 ? link::RememberedControllerStore::defaultFilePath()
                                 : settings_.rememberedFile);
    patchView_ = new PatchView(*link_, adapter);
    // After the tabs the window always had, so theirs keep their places.
    tabControl1->addTab(fleetTab_, QStringLiteral("Fleet"));
    tabControl1->addTab(patchView_, QStringLiteral("Patch"));
    // Choosing another adapter refreshes the Fleet tab.
    connect(comboNetAdapter, &QComboBox::currentIndexChanged, fleetTab_, &FleetTab::refresh);

    connect(fleetTab_, &FleetTab::firmwareRequested, this, &TForm1::updateFleetFirmware);

    Network_Grid->setAccessibleName(QStringLiteral("Network devices"));
    // Tab moves focus out of the list instead of from cell to cell.
    Network_Grid->setTabKeyNavigation(false);
    // The filter is parented to the grid, so it is deleted with it.
    Network_Grid->installEventFilter(
        new EnterOpens(Network_Grid, [this] { Network_GridCellDblClick(); }));
}

void TForm1::updateFleetFirmware(const std::vector<int32_t>& records) {
    std::vector<TGlintraCtrl> targets;
    QString model;
    // Indexes whose record is gone are skipped. Each model is compared with the first kept
    // record's, so a selection of models A, A, B stops at the third record with a message and
    // updates nothing.
    for (int32_t index : records) {
        const TGlintraCtrl* record = controller(index);
        if (!record) continue;
        const QString recordModel = QString::fromStdU16String(
            DeviceTable::cellsFor(*record, '.')[DeviceTable::ModelColumn]);
        if (!targets.empty() && recordModel != model) {
            MessageBoxes::show(this, MessageKind::Plain,
                               QStringLiteral("Select controllers of one model to update their "
                                              "firmware together."));
            return;
        }
        model = recordModel;
        targets.push_back(*record);
    }
    // Also reached when every index named a record that is gone.
    if (targets.empty()) {
        MessageBoxes::show(this, MessageKind::Plain,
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
    // The targets are copies of the records, moved into the window.
    fleetFirmware_->setTargets(std::move(targets), model);
    fleetFirmware_->show();
}

// Returns nullopt while "None Found" is chosen.
std::optional<AdapterEntry> TForm1::currentAdapter() const {
    const auto index = selectedAdapter();
    if (!index) return std::nullopt;
    return AdapterEntry{comboNetAdapter->itemText(static_cast<int>(*index)), adapterMasks_[*index]};
}

}  // namespace glintra
