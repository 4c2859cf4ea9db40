#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/FleetModel.h"
#include "rules/fleet/HealthRules.h"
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
    // Writes what is remembered but not written yet.
    ~FleetTab() override;

    // A search has begun: from now on remembered controllers that do not answer are missing.
    void searchStarted();
    // Remembers what the search found so far and rebuilds the rows now, rather than once the
    // current burst of replies is handled (or, while the tab is hidden, once it is shown).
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
    void showEvent(QShowEvent* event) override;

  private:
    // How long the remembered controllers wait to be written after the last change a search
    // made, so that a search of thousands of controllers writes the file once.
    static constexpr int kSaveDelayMs = 500;

    void buildControls();
    void scheduleRefresh();
    // A burst of replies was listed, or the list was emptied.
    void burstHandled();
    void listCleared();
    // Remembers the controllers the search listed since the last time.
    void rememberNewlyFound();
    void saveRemembered();
    // Why the file of remembered controllers could not be read or written, kept on the tab.
    void showStoreProblem(const QString& problem);
    void listRows();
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
    QTimer* saveTimer_ = nullptr;
    // How many of the device list's records are remembered; they are appended in order.
    std::size_t rememberedCount_ = 0;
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

}  // namespace glintra
