#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "link/firmware/FirmwareTransfer.h"
#include "link/ops/FirmwareBatch.h"
#include "model/GlintraCtrl.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace glintra {

// What the window needs of the link: the program's conversation with its controllers, which
// the firmware update of each controller runs on.
struct FleetFirmwareContext {
    ControllerChannel* channel = nullptr;
    firmware::TransferLimits limits = {};
};

// One firmware file for several controllers of one model: the file is read and checked as
// Intel HEX, then against the model (prepareFirmware), before any controller is touched. Then
// the controllers are updated up to "At a time" of them at once (FirmwareBatch: each is put
// into its bootloader, found there and sent the file), with its status in the table and a
// summary at the end. A controller counts as updated only when its transfer ended as the firmware
// window's does when it reports "Update Sent". "Retry failed" sends the file again to those
// that failed or were not sent.
class TFleetFirmware : public QDialog {
    Q_OBJECT
  public:
    using Status = ops::FirmwareBatch::Status;

    explicit TFleetFirmware(FleetFirmwareContext context, QWidget* parent = nullptr);

    // The controllers to update (copies: a search may rebuild the list meanwhile), all of one
    // model (firmwareTargetModel).
    void setTargets(std::vector<TGlintraCtrl> targets);

    // Asks where the firmware file is; empty when cancelled. A file dialog in the program.
    using OpenFileChooser = std::function<QString(QWidget* parent)>;
    void setOpenFileChooser(OpenFileChooser chooser) { chooseFile_ = std::move(chooser); }

    Status status(std::size_t target) const { return batch_->status(target); }
    void reject() override;

  private:
    void UpdateClick();
    void btnRetryClick();
    void runBatch(const std::function<void()>& start);
    void showStatus(std::size_t index, Status status);
    void setStatusText(std::size_t index, const QString& text);
    void setRunning(bool running);

    FleetFirmwareContext context_;
    OpenFileChooser chooseFile_;
    ops::FirmwareBatch* batch_ = nullptr;
    std::vector<TGlintraCtrl> targets_;
    QByteArray firmware_;  // the file of the last update, checked, for "Retry failed"
    bool running_ = false;

    QLabel* lblTargets = nullptr;
    QTableWidget* gridTargets = nullptr;
    QLineEdit* FileDisplay = nullptr;
    QPushButton* FileOpenBtn = nullptr;
    QCheckBox* checkContinue = nullptr;
    QSpinBox* numParallel = nullptr;
    QPushButton* btnRetry = nullptr;
    QPushButton* Update = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* lblSummary = nullptr;
};

}  // namespace glintra
