#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "link/ops/RestorePolicy.h"

class QTreeWidget;
class QPushButton;
class QSpinBox;

namespace glintra {

// One controller of a backup as the restore dialog lists it.
struct RestoreCandidate {
    QString title;  // who: the saved controller and the listed controller it goes to
    // What the restore policy does with it: only Send can be ticked.
    ops::Disposition disposition = ops::Disposition::Send;
    QStringList changes;  // Send: "field: from → to", one per field the restore changes
    QString notPossible;  // Refused: why it cannot be restored
};

// Lists each controller of a backup with the fields a restore would change and lets the user
// tick the ones to restore. Controllers that cannot be restored are shown, greyed, with why;
// those that already have every saved setting are shown without a box to tick: nothing is
// sent to either.
class RestoreSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    explicit RestoreSelectionDialog(const std::vector<RestoreCandidate>& candidates,
                                    QWidget* parent = nullptr);

    // The indices of the ticked candidates, in list order.
    std::vector<std::size_t> chosen() const;
    // How many controllers are restored at a time ("At a time").
    int atATime() const;

  private:
    void updateRestoreButton();

    QTreeWidget* tree_;
    QSpinBox* atATime_;
    QPushButton* restoreButton_;
};

}  // namespace glintra
