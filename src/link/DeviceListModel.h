#pragma once

#include <QAbstractTableModel>
#include <QCollator>

#include "model/DeviceTable.h"

namespace glintra {

// The device list's rows as a read-only table model over the controller records. New rows are
// inserted at their sorted place, so a burst of replies costs one insertion each instead of a
// rewrite of every row.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit DeviceListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void clear();
    // False when the address is listed already.
    bool add(TGlintraCtrl record);
    void sortBy(int column);

    DeviceTable& table() { return table_; }
    const DeviceTable& table() const { return table_; }

  private:
    QCollator collator_;
    DeviceTable table_;
};

}  // namespace glintra
