#pragma once

#include <QWidget>
#include <functional>

#include "app/installation/FleetTab.h"
#include "rules/fleet/PatchReport.h"

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace glintra {
class ControllerLink;
}  // namespace glintra

namespace glintra::installation {

// The universe patch of every found controller, one row per output, and the conflicts among
// them; "Export CSV..." writes both (the conflicts beside the patch, "<name>-conflicts.csv"),
// as `glintra patch` prints them: both come from one fleet::PatchReport.
class PatchView : public QWidget {
    Q_OBJECT
  public:
    // Asks where to save; an empty text when the user cancelled. A file dialog in the program.
    using SaveFileChooser = std::function<QString(QWidget* parent)>;

    PatchView(ControllerLink& link, CurrentAdapter adapter, QWidget* parent = nullptr);

    void setSaveFileChooser(SaveFileChooser chooser) { chooseFile_ = std::move(chooser); }
    void refresh();
    // Rebuilds the rows now if the list changed since they were made.
    void refreshIfStale();
    // Keeps the rows following the list while hidden, for a view that shows them elsewhere
    // (the universe map).
    void setKeptCurrent(bool kept);

    // The report as the last refresh made it from the device list: its controllers in
    // address order, which the rows' and conflicts' controller indices count in.
    const std::vector<TGlintraCtrl>& controllers() const { return report_.controllers; }
    const std::vector<fleet::PatchRow>& rows() const { return report_.rows; }
    const fleet::ConflictList& conflicts() const { return report_.conflicts; }
    // Selects and shows the table row of this patch row (an index into rows()).
    void selectPatchRow(std::size_t row);
    // Writes the patch to `path` and the conflicts beside it; false after telling the user why.
    bool exportTo(const QString& path);

    static QString conflictsPathFor(const QString& patchPath);

  signals:
    // The rows and conflicts were made again from the device list.
    void refreshed();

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
    fleet::PatchReport report_;
    QTimer* refreshTimer_ = nullptr;
    bool stale_ = false;
    bool keptCurrent_ = false;
    QStandardItemModel* patchModel_ = nullptr;
    QStandardItemModel* conflictModel_ = nullptr;

    QTableView* gridPatch = nullptr;
    QTableView* gridConflicts = nullptr;
    QLabel* lblConflicts = nullptr;
    QPushButton* btnExportPatch = nullptr;
};

}  // namespace glintra::installation
