#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/installation/FleetModel.h"
#include "app/installation/FleetTracker.h"
#include "rules/fleet/HealthRules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace glintra {
class ControllerLink;
}  // namespace glintra

namespace glintra::installation {

// Every controller known on the chosen adapter's network: found by the latest search, or
// remembered from earlier ones and missing now (what the FleetTracker holds), with its health;
// "Forget" drops a remembered one. Also edits the extra addresses every search polls.
class FleetTab : public QWidget {
    Q_OBJECT
  public:
    FleetTab(ControllerLink& link, FleetTracker& tracker, QWidget* parent = nullptr);

    // Remembers what the search found so far and rebuilds the rows now, rather than once the
    // current burst of replies is handled (or, while the tab is hidden, once it is shown).
    void refresh();

    FleetModel& model() { return *model_; }
    fleet::RememberedControllerStore& store() { return tracker_.store(); }
    // The found controllers (records of the device list) the selected rows stand for.
    std::vector<int32_t> selectedRecords() const;

  signals:
    // "Update Firmware..." was clicked with these records selected.
    void firmwareRequested(const std::vector<int32_t>& records);

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    // What the tracker holds changed.
    void trackerChanged();
    // Why the file of remembered controllers could not be read or written, kept on the tab.
    void showStoreProblem(const QString& problem);
    void listRows();
    void forgetSelected();
    void pollAddressesEdited();

    ControllerLink& link_;
    FleetTracker& tracker_;
    fleet::HealthSettings health_;
    FleetModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    // The rows wait for the tab to be shown.
    bool rowsStale_ = false;

    QLineEdit* editFleetFilter = nullptr;
    QTableView* gridFleet = nullptr;
    QPushButton* btnForget = nullptr;
    QPushButton* btnFleetFirmware = nullptr;
    QLineEdit* editPollAddresses = nullptr;
    QLabel* lblFleetSummary = nullptr;
    QLabel* lblFleetStore = nullptr;
    QLabel* lblFleetLimits = nullptr;
};

}  // namespace glintra::installation
