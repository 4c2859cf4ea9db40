#pragma once

// "Import from xLights...": the preview of what an xLights networks file changes on each
// controller (or why it is refused), and the button that sends it through the restore
// operation, one message per controller, each checked afterwards. The window that opens it
// reads the file and plans it (ops::readXLightsImport, ops::planXLightsImport) and hands over
// the found controllers and its way to reach them.

#include <QDialog>
#include <span>
#include <vector>

#include "link/ops/RestoreOperation.h"
#include "link/ops/XLightsOperation.h"

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace glintra::installation {

class XLightsImportDialog : public QDialog {
    Q_OBJECT
  public:
    enum Column { XLightsColumn, AddressColumn, ControllerColumn, PlanColumn, ResultColumn };

    // `preview` must be planned and stay alive while the dialog is open.
    XLightsImportDialog(const ops::XLightsImportPreview& preview,
                        std::span<const TGlintraCtrl> found, ops::RestoreChannel& channel,
                        QWidget* parent = nullptr);

    // What became of each controller sent to, once "Send" was pressed.
    const std::vector<ops::RestoreResult>& results() const { return results_; }

  private:
    void fillPreview(std::span<const TGlintraCtrl> found);
    void btnXLightsApplyClick();

    const ops::XLightsImportPreview& preview_;
    ops::RestoreChannel& channel_;
    std::vector<ops::RestoreResult> results_;
    QTableWidget* grid_;
    QLabel* summary_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QSpinBox* atATime_;
};

}  // namespace glintra::installation
