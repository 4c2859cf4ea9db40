/*
 * Builds the universe patch, one row per controller output with its universe and channel ranges,
 * and its conflicts into two sortable tables, and exports both as CSV files. refresh rebuilds both
 * models from the link's controller table and the current adapter's network, keeping the report in
 * report_ for selection and export. Controller-list signals from the link go through a
 * zero-interval single-shot timer, so a burst of them leads to one listChanged. listChanged
 * rebuilds at once only when the view is visible or kept current; otherwise it marks stale_ for
 * showEvent or setKeptCurrent to catch up later. Sorting uses the Qt::UserRole value set on each
 * item, not the displayed text.
 */
#include "app/installation/PatchView.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/installation/StatusColours.h"
#include "link/ControllerLink.h"
#include "ui/MessageBoxes.h"

namespace glintra::installation {

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QStandardItem* textItem(const QString& text) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

QStandardItem* numberItem(qint64 value) {
    auto* item = textItem(QString::number(value));
    // Sorting by this value puts output 10 after output 9 instead of between 1 and 2.
    item->setData(value, Qt::UserRole);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves any existing file untouched and puts the reason in error.
bool writeAtomically(const QString& path, const std::string& text, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

PatchView::PatchView(ControllerLink& link, CurrentAdapter adapter, QWidget* parent)
    : QWidget(parent), link_(link), adapter_(std::move(adapter)) {
    setObjectName(QStringLiteral("PatchView"));
    // The default chooser is a save dialog, which returns an empty path when cancelled.
    chooseFile_ = [](QWidget* owner) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("Export Patch"),
                                            QStringLiteral("patch.csv"),
                                            QStringLiteral("CSV files (*.csv)"));
    };
    // Each start() restarts the zero-interval single-shot timer, so any number of list signals
    // before the event loop runs again produce one timeout.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &PatchView::listChanged);
    buildControls();
    connect(&link_, &ControllerLink::controllerListed, refreshTimer_, qOverload<>(&QTimer::start));
    connect(&link_, &ControllerLink::listCleared, refreshTimer_, qOverload<>(&QTimer::start));
    // The first build happens whether or not the view is visible.
    refresh();
}

void PatchView::buildControls() {
    patchModel_ = new QStandardItemModel(this);
    patchModel_->setHorizontalHeaderLabels({"Model", "Nickname", "IP", "Output", "Protocol",
                                            "Start Universe", "Start Channel", "End Universe",
                                            "End Channel", "Pixels", "Channels"});
    // The proxies sort by this role; the call on the source model sets the same role there.
    patchModel_->setSortRole(Qt::UserRole);
    conflictModel_ = new QStandardItemModel(this);
    conflictModel_->setHorizontalHeaderLabels({"Conflict", "Description"});

    auto table = [this](QStandardItemModel* model, const char* name, const char* accessible) {
        auto* view = new QTableView(this);
        view->setObjectName(QString::fromLatin1(name));
        view->setAccessibleName(QString::fromLatin1(accessible));
        auto* proxy = new QSortFilterProxyModel(view);
        proxy->setSourceModel(model);
        proxy->setSortRole(Qt::UserRole);
        view->setModel(proxy);
        view->setSortingEnabled(true);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setTabKeyNavigation(false);
        view->setWordWrap(false);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        return view;
    };
    gridPatch = table(patchModel_, "gridPatch", "Universe patch, one row per output");
    gridConflicts = table(conflictModel_, "gridConflicts", "Patch conflicts");
    // Column -1 leaves the rows in report order until a header is clicked.
    gridPatch->sortByColumn(-1, Qt::AscendingOrder);
    lblConflicts = new QLabel(this);
    lblConflicts->setObjectName(QStringLiteral("lblConflicts"));
    lblConflicts->setAccessibleName(QStringLiteral("Number of conflicts"));
    btnExportPatch = new QPushButton(QStringLiteral("Export CSV..."), this);
    btnExportPatch->setObjectName(QStringLiteral("btnExportPatch"));
    btnExportPatch->setAccessibleName(QStringLiteral("Export the patch and its conflicts as CSV"));

    auto* top = new QHBoxLayout;
    top->addWidget(lblConflicts, 1);
    top->addWidget(btnExportPatch);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridPatch, 3);
    layout->addWidget(gridConflicts, 1);
    connect(btnExportPatch, &QPushButton::clicked, this, &PatchView::exportClicked);
}

void PatchView::listChanged() {
    // Every output of every controller is a row: rebuilding them for each burst of a search
    // of thousands of controllers, while nobody looks, would hold up the device list.
    if (isVisible() || keptCurrent_) {
        refresh();
    } else {
        stale_ = true;
    }
}

void PatchView::refreshIfStale() {
    if (stale_) refresh();
}

// Turning this on catches up at once on any change missed while hidden.
void PatchView::setKeptCurrent(bool kept) {
    keptCurrent_ = kept;
    if (kept) refreshIfStale();
}

void PatchView::selectPatchRow(std::size_t row) {
    // row indexes report_.rows, which lines up with the source model because refresh appends the
    // rows in that order.
    if (row >= report_.rows.size()) return;
    // The model was set to a QSortFilterProxyModel in buildControls; mapping through it finds
    // where the row sits in the current sort order.
    const auto* proxy = static_cast<QSortFilterProxyModel*>(gridPatch->model());
    const QModelIndex at = proxy->mapFromSource(patchModel_->index(static_cast<int>(row), 0));
    if (!at.isValid()) return;
    gridPatch->selectRow(at.row());
    gridPatch->scrollTo(at);
}

void PatchView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) refresh();
}

void PatchView::refresh() {
    // Stopping the timer drops a pending timeout, so signals queued before this call do not cause
    // a second rebuild.
    refreshTimer_->stop();
    stale_ = false;
    std::optional<fleet::AdapterNetwork> network;
    // With no adapter function or no current adapter, the network stays empty and patchReport is
    // given none.
    if (const auto adapter = adapter_ ? adapter_() : std::nullopt) {
        network =
            fleet::adapterNetwork(adapter->address.toStdString(), adapter->mask.toStdString());
    }
    report_ = fleet::patchReport(link_.table().controllers(), network);

    std::vector<fleet::ControllerIdentity> identities;
    // identities is built in the order of report_.controllers, so row.controller indexes it
    // directly.
    for (const TGlintraCtrl& c : report_.controllers) identities.push_back(fleet::identityOf(c));
    patchModel_->setRowCount(0);
    for (const fleet::PatchRow& row : report_.rows) {
        const fleet::ControllerIdentity& id = identities[row.controller];
        auto* address = textItem(fromUtf8(id.address));
        address->setData(QHostAddress(fromUtf8(id.address)).toIPv4Address(), Qt::UserRole);
        auto* model = textItem(fromUtf8(id.model));
        // Lower-case sort keys make text columns sort without regard to case.
        model->setData(fromUtf8(id.model).toLower(), Qt::UserRole);
        auto* nickname = textItem(fromUtf8(id.nickname));
        nickname->setData(fromUtf8(id.nickname).toLower(), Qt::UserRole);
        auto* protocol = textItem(fromUtf8(fleet::protocolName(row.protocol)));
        protocol->setData(row.protocol, Qt::UserRole);
        patchModel_->appendRow({model, nickname, address, numberItem(row.output), protocol,
                                numberItem(row.startUniverse), numberItem(row.startChannel),
                                numberItem(row.endUniverse), numberItem(row.endChannel),
                                numberItem(row.pixels), numberItem(row.channels)});
    }
    conflictModel_->setRowCount(0);
    // The colour comes from the current palette, which is why a palette change rebuilds the list.
    const QColor colour = severityColour(fleet::Severity::Error, palette());
    for (const fleet::Conflict& conflict : report_.conflicts.conflicts) {
        auto* kind = textItem(fromUtf8(fleet::conflictKindName(conflict.kind)));
        kind->setData(static_cast<int>(conflict.kind), Qt::UserRole);
        kind->setForeground(colour);
        auto* text = textItem(fromUtf8(conflict.text));
        text->setData(fromUtf8(conflict.text), Qt::UserRole);
        conflictModel_->appendRow({kind, text});
    }
    gridPatch->resizeColumnsToContents();
    // The kind fits its words; the description takes the rest of the width.
    gridConflicts->resizeColumnToContents(0);
    const std::size_t shown = report_.conflicts.conflicts.size();
    // A long list is cut (see findConflicts); the label must not pass it off as the whole.
    if (report_.conflicts.truncated) {
        lblConflicts->setText(QStringLiteral("%1 conflicts shown; there are more").arg(shown));
    } else if (shown == 0) {
        lblConflicts->setText(QStringLiteral("No conflicts"));
    } else {
        lblConflicts->setText(QStringLiteral("%1 conflict(s)").arg(shown));
    }
    emit refreshed();
}

// The conflicts file sits next to the patch: "out/patch.csv" gives "out/patch-conflicts.csv", and
// "out/patch" with no suffix also gets ".csv".
QString PatchView::conflictsPathFor(const QString& patchPath) {
    const QFileInfo info(patchPath);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("csv") : info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("-conflicts.") + suffix);
}

// The patch file is written first. If the conflicts file then fails, the patch file stays written
// and the error box names the conflicts write's error.
bool PatchView::exportTo(const QString& path) {
    QString error;
    if (!writeAtomically(path, fleet::patchCsv(report_), error) ||
        !writeAtomically(conflictsPathFor(path), fleet::conflictsCsv(report_), error)) {
        MessageBoxes::show(this, MessageKind::Error,
                           QStringLiteral("Could not write the patch: %1").arg(error));
        return false;
    }
    return true;
}

void PatchView::exportClicked() {
    // Refreshing first means the export matches the current list even if the view had gone stale.
    refresh();
    const QString path = chooseFile_(this);
    if (!path.isEmpty()) exportTo(path);
}

void PatchView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // This goes through listChanged, so a hidden view only marks itself stale instead of
    // rebuilding.
    if (event->type() == QEvent::PaletteChange) listChanged();
}

}  // namespace glintra::installation
