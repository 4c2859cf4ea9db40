/*
 * Builds the restore dialog as a one-column tree with one top-level item per candidate, in the
 * order given. Each item stores its candidate's index and lists, as children, either its changes
 * or why nothing is sent. Only Send items get a box, ticked at first. chosen() reads back the
 * ticked indices, and every item change reruns it, so Restore is enabled only while at least one
 * box is ticked. atATime() reads the spin box that addAtATimeBox puts beside the buttons.
 */
#include "app/RestoreSelectionDialog.h"

#include "app/AtATimeBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace glintra {

namespace {

// Each item keeps its index into the constructor's vector under this role, so chosen() answers in
// the caller's indices rather than in tree positions.
constexpr int kCandidateRole = Qt::UserRole;

}  // namespace

RestoreSelectionDialog::RestoreSelectionDialog(const std::vector<RestoreCandidate>& candidates,
                                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("RestoreSelectionDialog"));
    setWindowTitle(QStringLiteral("Restore"));
    resize(620, 420);

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(
        QStringLiteral("Tick the controllers to restore. Each shows the settings that change."),
        this);
    caption->setWordWrap(true);
    layout->addWidget(caption);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("treeRestore"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    layout->addWidget(tree_);

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const RestoreCandidate& c = candidates[i];
        auto* item = new QTreeWidgetItem(tree_, {c.title});
        // Stored as qulonglong so that a std::size_t index goes through QVariant unchanged;
        // chosen() reads it back with toULongLong.
        item->setData(0, kCandidateRole, static_cast<qulonglong>(i));
        switch (c.disposition) {
            case ops::Disposition::Send:
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(0, Qt::Checked);
                for (const QString& change : c.changes) new QTreeWidgetItem(item, {change});
                break;
            case ops::Disposition::Unchanged:
                // With the checkable flag gone, chosen() skips the item whatever its check state,
                // so an unchanged controller is never returned.
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
                new QTreeWidgetItem(item, {QStringLiteral("Nothing changes: nothing is sent")});
                break;
            case ops::Disposition::Refused:
            case ops::Disposition::LeftAlone:
                // Refused and LeftAlone items lose both flags: they are greyed, cannot be ticked,
                // and their one child shows notPossible.
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable & ~Qt::ItemIsEnabled);
                new QTreeWidgetItem(item, {c.notPossible});
                break;
        }
        item->setExpanded(true);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    restoreButton_ = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::AcceptRole);
    restoreButton_->setObjectName(QStringLiteral("btnRestoreChosen"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnRestoreCancel"));
    auto* bottom = new QHBoxLayout;
    atATime_ = addAtATimeBox(this, bottom);
    bottom->addStretch();
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A tick or untick changes the item, and with it whether Restore can be pressed.
    connect(tree_, &QTreeWidget::itemChanged, this, &RestoreSelectionDialog::updateRestoreButton);
    // Run once here because no itemChanged has fired yet. If every candidate is Unchanged or
    // Refused, nothing is ticked and Restore starts disabled.
    updateRestoreButton();
}

std::vector<std::size_t> RestoreSelectionDialog::chosen() const {
    std::vector<std::size_t> indices;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree_->topLevelItem(i);
        // Example: candidates Send, Unchanged and Send, with the first one unticked, give {2}.
        if ((item->flags() & Qt::ItemIsUserCheckable) && item->checkState(0) == Qt::Checked) {
            indices.push_back(item->data(0, kCandidateRole).toULongLong());
        }
    }
    return indices;
}

int RestoreSelectionDialog::atATime() const {
    return atATime_->value();
}

void RestoreSelectionDialog::updateRestoreButton() {
    restoreButton_->setEnabled(!chosen().empty());
}

}  // namespace glintra
