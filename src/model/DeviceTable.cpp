/*
 * Keeps controller records in arrival order with their precomputed row texts, plus a row-to-record
 * map kept sorted by the current column. add computes a record's cells, stores both, indexes the
 * record by address and places it by binary search; sortBy re-sorts only the map.
 */
#include "model/DeviceTable.h"

#include <algorithm>

#include "model/ControllerRules.h"
#include "model/NetworkAddress.h"

namespace glintra {

DeviceTable::DeviceTable(TextCompare compare, char decimalSeparator)
    : compare_(std::move(compare)), decimalSeparator_(decimalSeparator) {}

void DeviceTable::clear() {
    // sortColumn_ is left alone, so the chosen sort survives a clear; record indexes start again
    // from 0.
    controllers_.clear();
    cells_.clear();
    rowToRecord_.clear();
    byAddress_.clear();
}

uint32_t DeviceTable::key(const Ipv4& address) {
    return toUint32(address);
}

DeviceTable::Cells DeviceTable::cellsFor(const TGlintraCtrl& record, char decimalSeparator) {
    Cells cells;
    // Controllers up to protocol version 4 report their model in Model, later ones in ModelName.
    cells[ModelColumn] = isLegacy(record) ? record.Model : record.ModelName;
    cells[NicknameColumn] = trimmedText(Text(record.Nickname.begin(), record.Nickname.end()));
    cells[IpColumn] = textFromUtf8(addressText(record.CurrentIP));
    cells[FirmwareColumn] = trimmedText(record.Firmware);
    // A controller in its bootloader keeps an empty temperature cell.
    if (!isInBootloader(record)) {
        cells[TemperatureColumn] =
            textFromUtf8(temperatureText(record.Temperature, decimalSeparator));
    }
    return cells;
}

bool DeviceTable::before(int32_t a, int32_t b) const {
    if (sortColumn_ == IpColumn) {
        return key(controllers_[a].CurrentIP) < key(controllers_[b].CurrentIP);
    }
    return compare_(cells_[a][sortColumn_], cells_[b][sortColumn_]) < 0;
}

std::optional<std::size_t> DeviceTable::add(
    TGlintraCtrl record, const std::function<void(std::size_t row)>& beforeInsert) {
    const uint32_t address = key(record.CurrentIP);
    if (byAddress_.contains(address)) return std::nullopt;

    const auto index = static_cast<int32_t>(controllers_.size());
    // Cells and record are stored before the search because before() reads cells_[index] and
    // controllers_[index]; the address key was taken before the record is moved.
    cells_.push_back(cellsFor(record, decimalSeparator_));
    controllers_.push_back(std::move(record));
    byAddress_.emplace(address, index);

    // After any rows with an equal key, so equal rows keep their order of arrival.
    const auto at = std::upper_bound(rowToRecord_.begin(), rowToRecord_.end(), index,
                                     [this](int32_t a, int32_t b) { return before(a, b); });
    const auto row = static_cast<std::size_t>(at - rowToRecord_.begin());
    if (beforeInsert) beforeInsert(row);
    rowToRecord_.insert(at, index);
    return row;
}

void DeviceTable::sortBy(int column) {
    // Out-of-range columns are clamped, 7 to 4 and -1 to 0; the stable sort keeps arrival order
    // among equal rows.
    sortColumn_ = std::clamp(column, 0, kColumns - 1);
    std::stable_sort(rowToRecord_.begin(), rowToRecord_.end(),
                     [this](int32_t a, int32_t b) { return before(a, b); });
}

TGlintraCtrl* DeviceTable::controller(int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= controllers_.size()) return nullptr;
    return &controllers_[index];
}

const TGlintraCtrl* DeviceTable::controller(int32_t index) const {
    return const_cast<DeviceTable*>(this)->controller(index);
}

std::optional<int32_t> DeviceTable::recordWithAddress(const Ipv4& address) const {
    const auto found = byAddress_.find(key(address));
    if (found == byAddress_.end()) return std::nullopt;
    return found->second;
}

}  // namespace glintra
