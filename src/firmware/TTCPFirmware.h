#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <optional>

#include "firmware/FirmwareContext.h"
#include "model/GlintraCtrl.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace glintra {

// The firmware window: the user picks an Intel HEX file and sends it over TCP to the selected
// controller, which must be running its bootloader. Shown modally; "Close" ends it with
// result 2, a successful update with Accepted.
class TTCPFirmware : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kClosed = 2;

    explicit TTCPFirmware(FirmwareContext context, QWidget* parent = nullptr);

    // The name of the file at `FilePath`: what follows its last "/" or "\".
    static QString GetFileName(const QString& FilePath);

    // Closing (Escape, the title bar) is "Close", except while a transfer runs.
    void reject() override;

    QPushButton* FileOpenBtn;
    QLineEdit* FileDisplay;
    QPushButton* Update;
    QPushButton* Cancel;
    QLabel* lblStatus;
    QProgressBar* progressTransfer;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void FileOpenBtnClick();
    void UpdateClick();
    // `firmware` is the file as read and checked by UpdateClick.
    void WarnInvalidFirmware(const QByteArray& firmware);
    void SendEthFirmware(const QByteArray& firmware);
    // The selected record, when it is still the controller the window was opened for.
    TGlintraCtrl* target() const;
    void setTransferring(bool transferring);
    void showProgress(qint64 sent, qint64 fileSize);

    FirmwareContext context_;
    // The address of the controller selected when the window was shown.
    std::optional<Ipv4> shownFor_;
    bool transferring_ = false;
};

}  // namespace glintra
