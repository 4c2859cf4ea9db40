/*
 * Shows, row by row, what an already planned xLights import would do to each controller, then
 * sends it once. The constructor builds the summary, the five-column grid and the buttons, and
 * only then calls fillPreview, which fills the grid, the summary and the Send button's text from
 * preview_.plan.entries. Pressing Send hands the entries that are to be sent to ops::sendRestores
 * and writes each result into the Result column of the row whose planned MAC matches. The preview
 * and the channel are held by reference, not copied.
 */
#include "app/installation/XLightsImportDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/AtATimeBox.h"
#include "link/ControllerName.h"
#include "link/ops/RestorePolicy.h"

namespace glintra::installation {

namespace {

using State = show::ImportEntry::State;

// The names are stored in each row's name item under Qt::UserRole, so a row's state can be read
// without parsing the Changes text; a value outside the enumerators gives an empty string.
QString stateName(State state) {
    switch (state) {
        case State::Changes:
            return QStringLiteral("Changes");
        case State::Unchanged:
            return QStringLiteral("Unchanged");
        case State::Refused:
            return QStringLiteral("Refused");
        case State::NotFound:
            return QStringLiteral("NotFound");
        case State::LeftAlone:
            return QStringLiteral("LeftAlone");
    }
    return {};
}

// For Changes, one line per field as "field: from → to", then the layout and any notes. Each other
// state gives one line with the entry's reason.
QString planText(const show::ImportEntry& entry) {
    const QString reason = QString::fromStdString(entry.reason);
    switch (entry.state) {
        case State::Changes: {
            QStringList lines;
            for (const restore::FieldChange& c : entry.plan.changes) {
                lines << QStringLiteral("%1: %2 \u2192 %3")
                             .arg(QString::fromStdString(c.field), QString::fromStdString(c.from),
                                  QString::fromStdString(c.to));
            }
            lines << QStringLiteral("Layout: %1").arg(QString::fromStdString(entry.layout));
            for (const std::string& note : entry.notes) {
                lines << QStringLiteral("Note: %1").arg(QString::fromStdString(note));
            }
            return lines.join(QLatin1Char('\n'));
        }
        case State::Unchanged:
            return QStringLiteral("Nothing changes: nothing is sent");
        case State::Refused:
            return QStringLiteral("Refused: %1").arg(reason);
        case State::NotFound:
            return QStringLiteral("Not found: %1").arg(reason);
        case State::LeftAlone:
            return QStringLiteral("Left alone: %1").arg(reason);
    }
    return {};
}

// The flags leave out ItemIsEditable, so cells stay read-only however the view's edit triggers are
// set.
QTableWidgetItem* plainItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

XLightsImportDialog::XLightsImportDialog(const ops::XLightsImportPreview& preview,
                                         std::span<const TGlintraCtrl> found,
                                         ops::RestoreChannel& channel, QWidget* parent)
    : QDialog(parent), preview_(preview), channel_(channel) {
    setObjectName(QStringLiteral("XLightsImportDialog"));
    setWindowTitle(QStringLiteral("Import from xLights"));
    setSizeGripEnabled(true);
    resize(900, 420);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblXLightsSummary"));
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);

    // Starts with no rows; the five columns are in the order of the Column enum, which fillPreview
    // and btnXLightsApplyClick index by.
    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("gridXLightsPreview"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("xLights controller"), QStringLiteral("IP"),
                                      QStringLiteral("Controller"), QStringLiteral("Changes"),
                                      QStringLiteral("Result")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(true);

    apply_ = new QPushButton(this);
    apply_->setObjectName(QStringLiteral("btnXLightsApply"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("btnXLightsCancel"));
    connect(apply_, &QPushButton::clicked, this, &XLightsImportDialog::btnXLightsApplyClick);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    // The at-a-time box is added before the stretch, so it sits at the left of the button row,
    // away from Send and Cancel.
    atATime_ = addAtATimeBox(this, buttons);
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    // Must come last, because it sets texts on summary_ and apply_ and fills grid_.
    fillPreview(found);
}

void XLightsImportDialog::fillPreview(std::span<const TGlintraCtrl> found) {
    const auto& entries = preview_.plan.entries;
    grid_->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
        const show::ImportEntry& entry = entries[static_cast<std::size_t>(row)];
        auto* name = plainItem(QString::fromStdString(entry.name));
        name->setData(Qt::UserRole, stateName(entry.state));
        grid_->setItem(row, XLightsColumn, name);
        // A host name shows the address the resolver found for it.
        QString where = QString::fromStdString(entry.ip);
        if (!entry.resolved.empty()) {
            where += QStringLiteral(", resolved to ") + QString::fromStdString(entry.resolved);
        }
        grid_->setItem(row, AddressColumn, plainItem(where));
        // entry.listed is an optional index into found; when it is missing or out of range the
        // cell is empty. For example, listed = 3 with only two found controllers leaves the cell
        // blank.
        grid_->setItem(
            row, ControllerColumn,
            plainItem(entry.listed && *entry.listed < found.size() ? nameOf(found[*entry.listed])
                                                                   : QString()));
        grid_->setItem(row, PlanColumn, plainItem(planText(entry)));
        // Each Result cell is created empty here so that btnXLightsApplyClick can call setText on
        // grid_->item without a null check.
        grid_->setItem(row, ResultColumn, plainItem(QString()));
    }
    grid_->resizeColumnsToContents();
    grid_->resizeRowsToContents();
    const ops::DispositionCounts counts = ops::countDispositions(entries);
    QStringList summary{QStringLiteral("%1 controller(s) change, %2 already as xLights has them, "
                                       "%3 refused or not found, %4 left alone.")
                            .arg(counts.send)
                            .arg(counts.unchanged)
                            .arg(counts.refused)
                            .arg(counts.leftAlone)};
    for (const QString& note : preview_.notes) summary << QStringLiteral("Note: ") + note;
    summary_->setText(summary.join(QLatin1Char('\n')));
    apply_->setText(QStringLiteral("Send to %1 controller(s)").arg(counts.send));
    // With nothing to send, Send is disabled and only Cancel remains.
    apply_->setEnabled(counts.send > 0);
}

void XLightsImportDialog::btnXLightsApplyClick() {
    // All three controls are disabled before sending, so Send runs at most once and the batch size
    // cannot change mid-send.
    apply_->setEnabled(false);
    cancel_->setEnabled(false);
    atATime_->setEnabled(false);
    results_ =
        ops::sendRestores(ops::plansToSend(preview_.plan.entries), channel_, atATime_->value());
    // Each result goes to the row of the plan it came from, found by the controller's MAC.
    const auto& entries = preview_.plan.entries;
    int taken = 0;
    // Each result is checked against every row planned for sending; a row gets the result when its
    // planned MAC equals the result's MAC.
    for (const ops::RestoreResult& result : results_) {
        for (int row = 0; row < static_cast<int>(entries.size()); ++row) {
            const show::ImportEntry& entry = entries[static_cast<std::size_t>(row)];
            if (ops::dispositionOf(entry) != ops::Disposition::Send ||
                entry.plan.record.MAC != result.record.MAC) {
                continue;
            }
            grid_->item(row, ResultColumn)
                ->setText(result.verified ? QStringLiteral("Taken and verified") : result.failure);
            grid_->item(row, ResultColumn)
                ->setData(Qt::UserRole,
                          result.verified ? QStringLiteral("Taken") : QStringLiteral("Failed"));
        }
        // Taken counts results, not rows, so it stays consistent with results_.size() in the
        // summary below.
        if (result.verified) ++taken;
    }
    grid_->resizeRowsToContents();
    // For example, 5 results with 3 verified read "Sent to 5 controller(s): 3 took the settings, 2
    // did not."
    summary_->setText(QStringLiteral("Sent to %1 controller(s): %2 took the settings, %3 did not.")
                          .arg(results_.size())
                          .arg(taken)
                          .arg(static_cast<int>(results_.size()) - taken));
    // Send stays disabled, so the only way out is Close, which rejects the dialog.
    cancel_->setText(QStringLiteral("Close"));
    cancel_->setEnabled(true);
}

}  // namespace glintra::installation
