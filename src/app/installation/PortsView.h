#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "link/ops/ShowPorts.h"
#include "link/show/PortSheetPages.h"
#include "model/GlintraCtrl.h"

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace glintra {
class ControllerLink;
}  // namespace glintra

namespace glintra::installation {

// "Ports": the port sheets of a show, as `glintra xlights ports` makes them, against the
// controllers found. "Open Show..." reads the show's networks file and the models file beside
// it; the tree lists each controller of the show that was found with its outputs, the models on
// each and every difference in words; "Print..." and "Export PDF..." put the same sheets on
// paper, a page per controller. The sheets are made again when a search has listed its
// controllers.
class PortsView : public QWidget {
    Q_OBJECT
  public:
    explicit PortsView(ControllerLink& link, QWidget* parent = nullptr);

    // Reads the show (its folder or its networks file) and makes its sheets.
    void openShow(const QString& path);
    // Makes the sheets again against the controllers found now.
    void refresh();
    const std::vector<ops::ControllerSheet>& sheets() const { return sheets_; }
    // Writes the sheets as a PDF; false after telling the user why not.
    bool exportPdf(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    void btnPortsOpenShowClick();
    void btnPortsPrintClick();
    void btnPortsExportPdfClick();
    // The list changed: the sheets follow once the search's replies stop coming, while shown.
    void listChanged();
    void fillTree();
    void fillLabel();
    std::vector<show::PrintedSheet> printedSheets() const;

    ControllerLink& link_;
    QString lastFolder_;
    std::optional<ops::ShowPortsPreview> preview_;
    // The controllers the sheets were made against: the sheets count in them.
    std::vector<TGlintraCtrl> found_;
    std::vector<ops::ControllerSheet> sheets_;
    QTimer* refreshTimer_ = nullptr;
    bool stale_ = false;

    QPushButton* btnPortsOpenShow = nullptr;
    QLabel* lblPortsShow = nullptr;
    QTreeWidget* treePorts = nullptr;
    QPushButton* btnPortsPrint = nullptr;
    QPushButton* btnPortsExportPdf = nullptr;
};

}  // namespace glintra::installation
