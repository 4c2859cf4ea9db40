#pragma once

#include <QAbstractTableModel>
#include <QPalette>
#include <vector>

#include "link/fleet/RememberedController.h"
#include "model/GlintraCtrl.h"
#include "rules/fleet/HealthRules.h"

namespace glintra::installation {

// One row per controller known on the adapter's network: those found by the latest search
// and those remembered from earlier searches that did not answer it (missing).
struct FleetRow {
    fleet::RememberedController remembered;
    bool missing = false;
    // The found controller's index into the device list's records; -1 when missing.
    int32_t record = -1;
    std::vector<fleet::HealthFinding> health;
};

class FleetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        StatusColumn,
        ModelColumn,
        NicknameColumn,
        AddressColumn,
        MacColumn,
        FirmwareColumn,
        HealthColumn,
        LastSeenColumn,
        LastConfiguredColumn,
        kColumns
    };
    // The value a column sorts by, where its text would sort wrongly (health by severity,
    // addresses by number, times by time).
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit FleetModel(QObject* parent = nullptr);

    void setRows(std::vector<FleetRow> rows);
    const std::vector<FleetRow>& rows() const { return rows_; }
    // Colours follow this palette (the view's).
    void setPalette(const QPalette& palette);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "Found", "Missing"; the health in words: "OK" or each finding as "Warning: ...".
    static QString statusText(const FleetRow& row);
    static QString healthText(const FleetRow& row);

  private:
    std::vector<FleetRow> rows_;
    QPalette palette_;
};

}  // namespace glintra::installation
