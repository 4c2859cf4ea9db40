/*
 * Presents a DeviceTable as Qt's read-only table model: row counts, cells and headers come from
 * the table, and each change to the table is wrapped in the matching model notifications. The
 * table gets a case-insensitive, locale-aware comparator for its texts and the locale's decimal
 * separator. add passes the table a callback that opens the row insertion at the row the table
 * chose.
 */
#include "link/DeviceListModel.h"

#include <QLocale>

namespace glintra {

namespace {

// The order must follow the table's column indices; the array size is fixed by kColumns.
const char* const kHeaders[DeviceTable::kColumns] = {"Model", "Nickname", "IP", "Firmware",
                                                     "Temperature"};

QCollator caseInsensitiveCollator() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// A locale whose separator is more than one character or outside ASCII gets '.', since the table
// takes a single char.
char localeDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}

}  // namespace

// collator_ is declared before table_, so it is built before the comparator that captures it can
// be called.
DeviceListModel::DeviceListModel(QObject* parent)
    : QAbstractTableModel(parent),
      collator_(caseInsensitiveCollator()),
      table_(
          [this](const Text& a, const Text& b) {
              // Most rows of a large installation share their model and firmware texts: equal
              // texts need no locale-aware comparison.
              if (a == b) return 0;
              // The texts are compared as views over their own UTF-16 storage, without copying
              // them into QStrings.
              return collator_.compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                                       QStringView(b.data(), static_cast<qsizetype>(b.size())));
          },
          localeDecimalSeparator()) {}

int DeviceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.rowCount());
}

int DeviceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : DeviceTable::kColumns;
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    // A row or column past the table's end yields an empty value instead of reading beyond the
    // cells.
    if (index.row() >= rowCount() || index.column() >= DeviceTable::kColumns) return {};
    return QString::fromStdU16String(table_.rowCells(index.row())[index.column()]);
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= DeviceTable::kColumns) return {};
    return QString::fromLatin1(kHeaders[section]);
}

void DeviceListModel::clear() {
    beginResetModel();
    table_.clear();
    endResetModel();
}

bool DeviceListModel::add(TGlintraCtrl record) {
    const auto placed = table_.add(std::move(record), [this](std::size_t row) {
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
    });
    // Pairing relies on the table running the callback only when it places the record, so a
    // refused duplicate needs no endInsertRows.
    if (!placed) return false;
    endInsertRows();
    return true;
}

// The table reorders between the two layout signals, so attached views repaint once after the
// whole sort.
void DeviceListModel::sortBy(int column) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    table_.sortBy(column);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace glintra
