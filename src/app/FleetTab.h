#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/FleetModel.h"
#include "fleet/rules/HealthRules.h"
#include "link/Adapters.h"
#include "link/fleet/RememberedControllerStore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace glintra {

class ControllerLink;

// The chosen adapter, or nothing while none is.
using CurrentAdapter = std::function<std::optional<AdapterEntry>()>;

// Every controller known on the chosen adapter's network: found by the latest search, or
// remembered from earlier ones and missing now, with its health; "Forget" drops a remembered
// one. Also holds the extra addresses every search polls.
class FleetTab : public QWidget {
    Q_OBJECT
  public:
    FleetTab(ControllerLink& link, CurrentAdapter adapter, QString storePath,
             QWidget* parent = nullptr);

    // A search has begun: from now on remembered controllers that do not answer are missing.
    void searchStarted();
    // Rebuilds the rows now rather than once the current burst of replies is handled.
    void refresh();
    // The controller took a configuration or network message this program sent: its
    // "Last Configured" time is now.
    void configured(const TGlintraCtrl& record);

    FleetModel& model() { return *model_; }
    link::RememberedControllerStore& store() { return store_; }
    // The found controllers (records of the device list) the selected rows stand for.
    std::vector<int32_t> selectedRecords() const;

  signals:
    // "Update Firmware..." was clicked with these records selected.
    void firmwareRequested(const std::vector<int32_t>& records);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void buildControls();
    void scheduleRefresh();
    // Remembers what the latest search found (unless told not to) and lists the rows again.
    void rebuildRows(bool rememberFound);
    void forgetSelected();
    void pollAddressesEdited();
    QString networkKey() const;

    ControllerLink& link_;
    CurrentAdapter adapter_;
    link::RememberedControllerStore store_;
    fleet::HealthSettings health_;
    QString searchedNetwork_;
    FleetModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QTimer* refreshTimer_ = nullptr;

    QLineEdit* editFleetFilter = nullptr;
    QTableView* gridFleet = nullptr;
    QPushButton* btnForget = nullptr;
    QPushButton* btnFleetFirmware = nullptr;
    QLineEdit* editPollAddresses = nullptr;
    QLabel* lblFleetSummary = nullptr;
    QLabel* lblFleetStore = nullptr;
    QLabel* lblFleetLimits = nullptr;
};

}  // namespace glintra
