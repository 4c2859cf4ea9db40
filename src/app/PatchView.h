#pragma once

#include <QWidget>
#include <functional>

#include "app/FleetTab.h"
#include "rules/fleet/PatchConflicts.h"
#include "rules/fleet/PatchRows.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace glintra {

class ControllerLink;

// The universe patch of every found controller, one row per output, and the conflicts among
// them; "Export CSV..." writes both (the conflicts beside the patch, "<name>-conflicts.csv").
class PatchView : public QWidget {
    Q_OBJECT
  public:
    // Asks where to save; an empty text when the user cancelled. A file dialog in the program.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;

    PatchView(ControllerLink& link, CurrentAdapter adapter, QWidget* parent = nullptr);

    void setSaveFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }
    void refresh();
    // Writes the patch to `path` and the conflicts beside it; false after telling the user why.
    bool exportTo(const QString& path);

    static QString conflictsPathFor(const QString& patchPath);

  protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    // The list changed: the rows follow now when on screen, else once shown.
    void listChanged();
    void exportClicked();

    ControllerLink& link_;
    CurrentAdapter adapter_;
    SaveFileChooser chooseFile_;
    std::vector<fleet::PatchRow> rows_;
    fleet::ConflictList conflicts_;
    QTimer* refreshTimer_ = nullptr;
    bool stale_ = false;
    QStandardItemModel* patchModel_ = nullptr;
    QStandardItemModel* conflictModel_ = nullptr;

    QTableView* gridPatch = nullptr;
    QTableView* gridConflicts = nullptr;
    QLabel* lblConflicts = nullptr;
    QPushButton* btnExportPatch = nullptr;
};

}  // namespace glintra
