#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra {

// The controllers found since the list was last cleared (`PControllers`, in order of arrival)
// and the device list's rows, kept sorted by one column as replies arrive. Row r shows the
// record whose index is entry r of `StringGridIndex`; sorting permutes only that map, so a
// record's index never changes while the list exists.
class DeviceTable {
  public:
    enum Column { ModelColumn = 0, NicknameColumn, IpColumn, FirmwareColumn, TemperatureColumn };
    static constexpr int kColumns = 5;
    using Cells = std::array<Text, kColumns>;

    // Compares two cell texts for sorting: negative, zero or positive. The list passes a
    // case-insensitive comparison in the user's locale.
    using TextCompare = std::function<int(const Text&, const Text&)>;

    explicit DeviceTable(TextCompare compare, char decimalSeparator = '.');

    void clear();

    // Lists a controller at its sorted place and returns that row, or nothing when a
    // controller with the same address is listed already (the list never refreshes a row).
    // `beforeInsert` learns the row just before the row appears (a view announces it).
    std::optional<std::size_t> add(TGlintraCtrl record,
                                   const std::function<void(std::size_t row)>& beforeInsert = {});

    bool isListed(const Ipv4& address) const { return byAddress_.contains(key(address)); }

    // Sorts every row by `column` (0 to 4) and keeps sorting new rows by it.
    void sortBy(int column);
    int sortColumn() const { return sortColumn_; }

    std::size_t rowCount() const { return rowToRecord_.size(); }
    const Cells& rowCells(std::size_t row) const { return cells_[rowToRecord_[row]]; }
    int32_t recordOfRow(std::size_t row) const { return rowToRecord_[row]; }

    const std::vector<TGlintraCtrl>& controllers() const { return controllers_; }
    const std::vector<int32_t>& rowToRecord() const { return rowToRecord_; }

    // The record at `index`, or nothing when no such record is listed (any more).
    TGlintraCtrl* controller(int32_t index);
    const TGlintraCtrl* controller(int32_t index) const;

    // Index of the record that uses `address` now.
    std::optional<int32_t> recordWithAddress(const Ipv4& address) const;

    // The texts a controller's row shows: model, nickname, address, firmware, temperature.
    static Cells cellsFor(const TGlintraCtrl& record, char decimalSeparator);

  private:
    static uint32_t key(const Ipv4& address);
    // True when record a's row belongs before record b's under the current sort column.
    bool before(int32_t a, int32_t b) const;

    TextCompare compare_;
    char decimalSeparator_;
    int sortColumn_ = NicknameColumn;
    std::vector<TGlintraCtrl> controllers_;
    std::vector<Cells> cells_;          // per record, same index as controllers_
    std::vector<int32_t> rowToRecord_;  // per row: index into controllers_
    std::unordered_map<uint32_t, int32_t> byAddress_;
};

}  // namespace glintra
