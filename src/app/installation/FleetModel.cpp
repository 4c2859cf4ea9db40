/*
 * Shows fleet rows as a nine-column table. Display and tooltip give text, SortRole gives a value
 * where text would sort wrongly, and the foreground colour comes from the view's palette. That
 * colour applies to missing rows and to the status and health of found rows. Rows are replaced as
 * a whole through a model reset, while a palette change only reports new colours.
 */
#include "app/installation/FleetModel.h"

#include <QHostAddress>
#include <QStringList>

#include "app/installation/StatusColours.h"

namespace glintra::installation {

namespace {

// Indexed by Column and sized by kColumns, so a new column also needs a heading here.
const char* const kHeads[FleetModel::kColumns] = {"Status", "Model",     "Nickname",
                                                  "IP",     "MAC",       "Firmware",
                                                  "Health", "Last Seen", "Last Configured"};

// An invalid time, such as that of a controller never configured, reads Never; valid times are
// shown in local time.
QString timeText(const QDateTime& time) {
    if (!time.isValid()) return QStringLiteral("Never");
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

FleetModel::FleetModel(QObject* parent) : QAbstractTableModel(parent) {}

void FleetModel::setRows(std::vector<FleetRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void FleetModel::setPalette(const QPalette& palette) {
    palette_ = palette;
    // Only the foreground role is reported changed; with no rows, index(0, 0) would be invalid, so
    // nothing is emitted.
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1), {Qt::ForegroundRole});
    }
}

// A flat table: any valid parent has no children.
int FleetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FleetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// Missing takes precedence over found; a remembered row that is neither missing nor found means no
// search has covered this network yet.
QString FleetModel::statusText(const FleetRow& row) {
    if (row.missing) return QStringLiteral("Missing");
    // Remembered, but no search on this network has been made since the program started.
    return row.record >= 0 ? QStringLiteral("Found") : QStringLiteral("Not searched yet");
}

// Rows with no found record read Unknown. Otherwise each finding becomes its severity name, a
// colon and its text, and the findings are joined by "; ".
QString FleetModel::healthText(const FleetRow& row) {
    if (row.record < 0) return QStringLiteral("Unknown");
    if (row.health.empty()) return QStringLiteral("OK");
    QStringList parts;
    for (const fleet::HealthFinding& finding : row.health) {
        parts << QString::fromStdString(fleet::severityName(finding.severity) + ": " +
                                        finding.text);
    }
    return parts.join(QStringLiteral("; "));
}

QVariant FleetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FleetRow& row = rows_[static_cast<std::size_t>(index.row())];
    const fleet::RememberedController& c = row.remembered;
    // The worst severity is worked out once per call and serves both the health sort value and the
    // colour.
    const fleet::Severity severity = fleet::worstOf(row.health);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == SortRole) {
        switch (index.column()) {
            case StatusColumn:
                return statusText(row);
            case ModelColumn:
                return c.model;
            case NicknameColumn:
                return c.nickname;
            case AddressColumn:
                if (role == SortRole) return QHostAddress(c.lastAddress).toIPv4Address();
                return c.lastAddress;
            case MacColumn:
                return c.mac;
            case FirmwareColumn:
                return c.firmware;
            case HealthColumn:
                // Missing rows sort by -1 instead of by a severity.
                if (role == SortRole) return row.missing ? -1 : static_cast<int>(severity);
                return healthText(row);
            case LastSeenColumn:
                if (role == SortRole) return c.lastSeen;
                return timeText(c.lastSeen);
            case LastConfiguredColumn:
                if (role == SortRole) return c.lastConfigured;
                return timeText(c.lastConfigured);
            default:
                return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        // Missing rows take one colour in every column. Other rows colour only Status and Health,
        // and only when severityColour returns a valid colour; otherwise the view's default
        // applies.
        if (row.missing) return missingColour(palette_);
        if (index.column() == HealthColumn || index.column() == StatusColumn) {
            const QColor colour = severityColour(severity, palette_);
            if (colour.isValid()) return colour;
        }
    }
    return {};
}

// Only horizontal display headings are given; anything else returns an empty value.
QVariant FleetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns) {
        return {};
    }
    return QString::fromLatin1(kHeads[section]);
}

}  // namespace glintra::installation
