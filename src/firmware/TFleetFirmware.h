#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "link/firmware/FirmwareTransfer.h"
#include "model/GlintraCtrl.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace glintra {

// What the window needs of the link: asking one controller to restart into its bootloader
// (true when the request went out).
struct FleetFirmwareContext {
    std::function<bool(const TGlintraCtrl&)> startBootloader;
    // How long a controller takes to restart into its bootloader before it takes the file.
    int bootloaderStartMs = 1000;
    TransferLimits limits = {};
};

// One firmware file for several controllers of one model: the file is checked once against
// the model, then each controller in turn is put into its bootloader and sent the file, with
// its status in the table and a summary at the end. A controller counts as updated only when
// its transfer ended as the firmware window's does when it reports "Update Sent".
class TFleetFirmware : public QDialog {
    Q_OBJECT
  public:
    enum class Status { Waiting, InBootloader, Sending, Done, Failed, NotSent };

    explicit TFleetFirmware(FleetFirmwareContext context, QWidget* parent = nullptr);

    // The controllers to update (copies: a search may rebuild the list meanwhile) and their
    // common model, as the device list shows it.
    void setTargets(std::vector<TGlintraCtrl> targets, const QString& model);

    // Asks where the firmware file is; empty when cancelled. A file dialog in the program.
    using OpenFileChooser = std::function<QString(QWidget* parent)>;
    void setOpenFileChooser(OpenFileChooser chooser) { chooseFile_ = std::move(chooser); }

    Status status(std::size_t target) const { return statuses_.at(target); }
    void reject() override;

  private:
    void UpdateClick();
    void runAll(const QString& path);
    bool updateOne(std::size_t index, const QString& path);
    void setStatus(std::size_t index, Status status, const QString& text);
    void setRunning(bool running);

    FleetFirmwareContext context_;
    OpenFileChooser chooseFile_;
    std::vector<TGlintraCtrl> targets_;
    std::vector<Status> statuses_;
    QString model_;
    bool running_ = false;

    QLabel* lblTargets = nullptr;
    QTableWidget* gridTargets = nullptr;
    QLineEdit* FileDisplay = nullptr;
    QPushButton* FileOpenBtn = nullptr;
    QCheckBox* checkContinue = nullptr;
    QPushButton* Update = nullptr;
    QPushButton* Cancel = nullptr;
    QLabel* lblSummary = nullptr;
};

}  // namespace glintra
