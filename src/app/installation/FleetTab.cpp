/*
 * Lists every controller the tracker knows for the current network, filtered and sorted through a
 * proxy over FleetModel. It has buttons to forget the selected controllers or to request their
 * firmware update, and a field for extra poll addresses. listRows builds the rows from the link's
 * found controllers, their health against the loaded limits, and the store's remembered entries.
 * Tracker changes rebuild the rows at once while the tab is visible; otherwise they mark the rows
 * stale until the tab is shown. Selections are mapped through the proxy back to model rows.
 */
#include "app/installation/FleetTab.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/installation/HealthLimitsFile.h"
#include "link/ControllerLink.h"
#include "link/ExtraPollAddresses.h"
#include "model/ControllerRules.h"
#include "ui/MessageBoxes.h"

namespace glintra::installation {

// Order matters: buildControls makes the widgets that the later steps fill, and refresh runs last,
// once the limits, the store problem and the connections are in place.
FleetTab::FleetTab(ControllerLink& link, FleetTracker& tracker, QWidget* parent)
    : QWidget(parent), link_(link), tracker_(tracker) {
    setObjectName(QStringLiteral("FleetTab"));
    model_ = new FleetModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    // Sorting reads the model's SortRole values, so the address, health and time columns sort by
    // value.
    proxy_->setSortRole(FleetModel::SortRole);
    // A key column of -1 makes the filter match text in any column.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);

    buildControls();
    // Colours start from this widget's palette; changeEvent keeps them in step afterwards.
    model_->setPalette(palette());

    if (!tracker_.storeProblem().isEmpty()) showStoreProblem(tracker_.storeProblem());
    const fleet::HealthLimitsRead limits = loadHealthLimits();
    health_ = limits.settings;
    // Problems in the limits file are shown one per line under a heading that names the file,
    // while the limits that could be read are still used.
    if (!limits.problems.empty()) {
        QStringList lines{QStringLiteral("Some health limits in %1 were not used:")
                              .arg(QDir::toNativeSeparators(healthLimitsFilePath()))};
        for (const std::string& problem : limits.problems) lines << QString::fromStdString(problem);
        lblFleetLimits->setText(lines.join(QLatin1Char('\n')));
        lblFleetLimits->show();
    }
    // Shows the link's current extra addresses joined with commas, the form the placeholder shows.
    editPollAddresses->setText(link_.extraPollAddresses().join(QStringLiteral(", ")));

    connect(&tracker_, &FleetTracker::changed, this, &FleetTab::trackerChanged);
    connect(&tracker_, &FleetTracker::storeProblemChanged, this, &FleetTab::showStoreProblem);
    refresh();
}

void FleetTab::buildControls() {
    // Sets both the object name and the name that assistive tools read.
    auto named = [](QWidget* w, const char* name, const char* accessible) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(QString::fromLatin1(accessible));
        return w;
    };
    editFleetFilter = new QLineEdit(this);
    named(editFleetFilter, "editFleetFilter", "Filter controllers");
    editFleetFilter->setPlaceholderText(QStringLiteral("Filter"));
    editFleetFilter->setClearButtonEnabled(true);
    btnForget = new QPushButton(QStringLiteral("Forget"), this);
    named(btnForget, "btnForget", "Forget the selected controllers");
    btnFleetFirmware = new QPushButton(QStringLiteral("Update Firmware..."), this);
    named(btnFleetFirmware, "btnFleetFirmware", "Update the firmware of the selected controllers");

    gridFleet = new QTableView(this);
    named(gridFleet, "gridFleet", "Controllers on this network");
    gridFleet->setModel(proxy_);
    gridFleet->setSortingEnabled(true);
    // The table starts out sorted by address, ascending.
    gridFleet->sortByColumn(FleetModel::AddressColumn, Qt::AscendingOrder);
    gridFleet->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several rows be chosen for Forget and for a firmware update.
    gridFleet->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridFleet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrow keys move within it.
    gridFleet->setTabKeyNavigation(false);
    gridFleet->setWordWrap(false);
    gridFleet->verticalHeader()->hide();
    gridFleet->horizontalHeader()->setStretchLastSection(true);

    auto* pollLabel = new QLabel(QStringLiteral("Extra poll addresses:"), this);
    editPollAddresses = new QLineEdit(this);
    named(editPollAddresses, "editPollAddresses", "Extra addresses polled on every search");
    editPollAddresses->setPlaceholderText(QStringLiteral("e.g. 10.20.30.255, 10.20.40.17"));
    editPollAddresses->setToolTip(
        QStringLiteral("Controllers behind a router: single addresses and directed broadcasts, "
                       "polled by unicast on every search"));
    pollLabel->setBuddy(editPollAddresses);

    lblFleetSummary = new QLabel(this);
    named(lblFleetSummary, "lblFleetSummary", "Fleet summary");
    lblFleetStore = new QLabel(this);
    named(lblFleetStore, "lblFleetStore", "Remembered controllers file");
    lblFleetStore->setTextFormat(Qt::PlainText);
    lblFleetStore->setWordWrap(true);
    lblFleetStore->hide();
    lblFleetLimits = new QLabel(this);
    named(lblFleetLimits, "lblFleetLimits", "Health limits file");
    lblFleetLimits->setTextFormat(Qt::PlainText);
    lblFleetLimits->setWordWrap(true);
    lblFleetLimits->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(editFleetFilter, 1);
    top->addWidget(btnForget);
    top->addWidget(btnFleetFirmware);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pollLabel);
    bottom->addWidget(editPollAddresses, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblFleetStore);
    layout->addWidget(lblFleetLimits);
    layout->addWidget(gridFleet, 1);
    layout->addLayout(bottom);
    layout->addWidget(lblFleetSummary);

    // The filter, the table, then what acts on its selection.
    setTabOrder(editFleetFilter, gridFleet);
    setTabOrder(gridFleet, btnForget);
    setTabOrder(btnForget, btnFleetFirmware);
    setTabOrder(btnFleetFirmware, editPollAddresses);

    // Each keystroke refilters by a fixed, case-insensitive substring.
    connect(editFleetFilter, &QLineEdit::textChanged, proxy_,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(btnForget, &QPushButton::clicked, this, &FleetTab::forgetSelected);
    // The selection is read at click time, as sorted record indexes, with missing rows left out.
    connect(btnFleetFirmware, &QPushButton::clicked, this,
            [this] { emit firmwareRequested(selectedRecords()); });
    // editingFinished fires on Return or on loss of focus, so the addresses are checked once per
    // edit rather than on every keystroke.
    connect(editPollAddresses, &QLineEdit::editingFinished, this, &FleetTab::pollAddressesEdited);
}

// Newly found controllers are stored first, so listRows finds their remembered entries.
void FleetTab::refresh() {
    tracker_.rememberNewlyFound();
    listRows();
}

void FleetTab::trackerChanged() {
    // Hidden, the rows wait until the tab is shown: rebuilding them for every burst of a
    // search of thousands of controllers would hold up the device list.
    if (isVisible()) {
        listRows();
    } else {
        rowsStale_ = true;
    }
}

void FleetTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A hidden tab that missed changes catches up once, when it is shown.
    if (rowsStale_) listRows();
}

void FleetTab::showStoreProblem(const QString& problem) {
    lblFleetStore->setText(problem);
    lblFleetStore->setVisible(!problem.isEmpty());
}

// Found controllers come first in list order, each matched by MAC to its remembered entry or, when
// new, to an entry made now. Remembered controllers that were not found follow. With no network
// key nothing remembered is listed, only what was found.
void FleetTab::listRows() {
    rowsStale_ = false;
    const QString network = tracker_.networkKey();
    const std::vector<TGlintraCtrl>& found = link_.table().controllers();
    // Remembered rows count as missing only after a search has covered this network; before that
    // they read Not searched yet.
    const bool searched = tracker_.searchedNetworkIsCurrent();
    // One findings list per found controller, in the same order, so health[i] belongs to found[i].
    const auto health = fleet::fleetHealth(found, health_);
    const QList<fleet::RememberedController> remembered =
        network.isEmpty() ? QList<fleet::RememberedController>{} : store().controllers(network);
    QHash<QString, qsizetype> rememberedAt;
    rememberedAt.reserve(remembered.size());
    // Maps each MAC to its position; when the store repeats a MAC, the later entry wins.
    for (qsizetype i = 0; i < remembered.size(); ++i) rememberedAt.insert(remembered[i].mac, i);

    std::vector<FleetRow> rows;
    rows.reserve(found.size() + static_cast<std::size_t>(remembered.size()));
    QSet<QString> listed;
    for (std::size_t i = 0; i < found.size(); ++i) {
        FleetRow row;
        const QString mac = QString::fromStdString(macText(found[i].MAC));
        const auto at = rememberedAt.constFind(mac);
        row.remembered = at != rememberedAt.constEnd()
                             ? remembered[*at]
                             : fleet::rememberedFrom(found[i], QDateTime::currentDateTimeUtc());
        row.record = static_cast<int32_t>(i);
        row.health = health[i];
        // A second found controller with the same MAC is skipped, so the first record keeps the
        // row.
        if (listed.contains(row.remembered.mac)) continue;
        listed.insert(row.remembered.mac);
        rows.push_back(std::move(row));
    }
    int missing = 0;
    for (const fleet::RememberedController& c : remembered) {
        if (listed.contains(c.mac)) continue;
        FleetRow row;
        row.remembered = c;
        // Before a search, missing stays false and the missing count stays at zero.
        row.missing = searched;
        missing += searched ? 1 : 0;
        rows.push_back(std::move(row));
    }
    // Each found controller is counted once, by its worst finding only.
    int warnings = 0;
    int errors = 0;
    for (const auto& findings : health) {
        const fleet::Severity worst = fleet::worstOf(findings);
        warnings += worst == fleet::Severity::Warning ? 1 : 0;
        errors += worst == fleet::Severity::Error ? 1 : 0;
    }
    lblFleetSummary->setText(
        QStringLiteral("%1 found, %2 missing, %3 with warnings, %4 with errors")
            .arg(found.size())
            .arg(missing)
            .arg(warnings)
            .arg(errors));
    model_->setRows(std::move(rows));
    // Columns are sized to the new contents after each rebuild.
    gridFleet->resizeColumnsToContents();
}

// Missing rows carry record -1 and are left out; sorting makes the result independent of the
// view's sort order.
std::vector<int32_t> FleetTab::selectedRecords() const {
    std::vector<int32_t> records;
    for (const QModelIndex& index : gridFleet->selectionModel()->selectedRows()) {
        const int row = proxy_->mapToSource(index).row();
        const int32_t record = model_->rows()[static_cast<std::size_t>(row)].record;
        if (record >= 0) records.push_back(record);
    }
    std::sort(records.begin(), records.end());
    return records;
}

// Unlike selectedRecords, this includes missing rows, because forgetting works on remembered MACs.
void FleetTab::forgetSelected() {
    QStringList macs;
    for (const QModelIndex& index : gridFleet->selectionModel()->selectedRows()) {
        macs << model_->rows()[static_cast<std::size_t>(proxy_->mapToSource(index).row())]
                    .remembered.mac;
    }
    // Nothing is forgotten without a selection, or without a network key to forget under.
    if (macs.isEmpty() || tracker_.networkKey().isEmpty()) return;
    // A failed forget shows the store's last error, and the rows are still rebuilt afterwards.
    if (!tracker_.forget(macs)) MessageBoxes::show(this, MessageKind::Error, store().lastError());
    // A found controller that was forgotten is remembered again by the next search only.
    listRows();
}

void FleetTab::pollAddressesEdited() {
    QString wrong;
    // On a bad entry, parsePollAddresses returns no value and puts that entry in wrong; the link
    // and the file are then left unchanged.
    const auto addresses = parsePollAddresses(editPollAddresses->text(), wrong);
    if (!addresses) {
        MessageBoxes::show(this, MessageKind::Error,
                           QStringLiteral("\"%1\" is not an IPv4 address to poll.").arg(wrong));
        return;
    }
    // An unchanged list neither touches the link nor rewrites the file.
    if (*addresses == link_.extraPollAddresses()) return;
    // The link keeps the new addresses even when saving them fails.
    link_.setExtraPollAddresses(*addresses);
    if (!savePollAddresses(*addresses)) {
        MessageBoxes::show(this, MessageKind::Error,
                           QStringLiteral("Could not save the extra poll addresses to %1.")
                               .arg(pollAddressesFilePath()));
    }
}

void FleetTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change, such as a theme switch, reaches the model's colours here.
    if (event->type() == QEvent::PaletteChange) model_->setPalette(palette());
}

}  // namespace glintra::installation
