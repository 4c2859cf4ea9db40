/*
 * Runs the window that sends a firmware file to one controller. When the program shows the window,
 * FormShow records the selected controller's address, and target() checks at each use that the
 * selection is still that controller. UpdateClick prepares the file against it, shows any refusal,
 * and either asks first through WarnInvalidFirmware or calls SendEthFirmware directly.
 * SendEthFirmware runs a FirmwareUpdate to completion while setTransferring disables the inputs,
 * shows progress from its signals and reports the result; a sent file ends the window with
 * Accepted, Close with kClosed.
 */
#include "firmware/TTCPFirmware.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>

#include "firmware/FirmwareRefusal.h"
#include "link/firmware/FirmwareTransfer.h"
#include "link/ops/FirmwarePreparation.h"
#include "link/ops/FirmwareUpdate.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// The bar counts in tenths of a percent: 6000 of 24000 bytes gives 6000 * 1000 / 24000 = 250.
constexpr int kProgressSteps = 1000;

const QString kIncompatible = QStringLiteral(
    "Possible incompatibility between firmware file and device has been detected.\n\n"
    "We recommend you abort the update and double check your firmware file. This can happen if "
    "you try and load the wrong generation firmware, for example MkII firmware onto a 1st "
    "generation device. \n\n"
    "If you are sure, press ignore to send the firmware file anyway.");
const QString kCannotConnect = QStringLiteral(
    "Cannot connect to the device, maybe it is offline?\n\n"
    "Check network cable is still connected and device LEDs indicate bootload mode.");
const QString kUpdateSent = QStringLiteral("Update Sent");
const QString kErrorSending = QStringLiteral("Error Sending File");
const QString kDeviceGone = QStringLiteral(
    "The selected device is no longer in the device list.\n\n"
    "Close this window, search for devices again and select the device.");

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in the file name must not start a transfer.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TTCPFirmware::TTCPFirmware(FirmwareContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("TCPFirmware"));
    setWindowTitle(QStringLiteral("Firmware  Update"));
    setModal(true);

    FileOpenBtn = button(this, "FileOpenBtn", QStringLiteral("Browse"));
    FileDisplay = new QLineEdit(this);
    FileDisplay->setObjectName(QStringLiteral("FileDisplay"));
    FileDisplay->setMinimumWidth(320);
    Update = button(this, "Update", QStringLiteral("Update"));
    Cancel = button(this, "Cancel", QStringLiteral("Close"));
    lblStatus = new QLabel(QStringLiteral("Please wait, updating firmware..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    progressTransfer = new QProgressBar(this);
    progressTransfer->setObjectName(QStringLiteral("progressTransfer"));
    progressTransfer->setRange(0, kProgressSteps);

    auto* layout = new QGridLayout(this);
    layout->addWidget(FileDisplay, 0, 0);
    layout->addWidget(FileOpenBtn, 0, 1);
    layout->addWidget(lblStatus, 1, 0, 1, 2);
    layout->addWidget(progressTransfer, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Update);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // The window keeps its size whether or not the status shows.
    layout->setRowMinimumHeight(1, lblStatus->sizeHint().height());
    layout->setRowMinimumHeight(2, progressTransfer->sizeHint().height());
    // Both stay hidden until the update reports that it has connected.
    lblStatus->hide();
    progressTransfer->hide();

    connect(FileOpenBtn, &QPushButton::clicked, this, &TTCPFirmware::FileOpenBtnClick);
    connect(Update, &QPushButton::clicked, this, &TTCPFirmware::UpdateClick);
    // Close ends the window with kClosed, the same result reject gives.
    connect(Cancel, &QPushButton::clicked, this, [this] { done(kClosed); });
}

QString TTCPFirmware::GetFileName(const QString& FilePath) {
    return ops::firmwareFileNameOf(FilePath);
}

void TTCPFirmware::reject() {
    // While a transfer runs, Escape and the title bar do nothing.
    if (!transferring_) done(kClosed);
}

void TTCPFirmware::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show by the program records the controller again; a spontaneous show, as when the
    // window system restores the window, keeps the one recorded before.
    if (!event->spontaneous()) FormShow();
}

void TTCPFirmware::FormShow() {
    lblStatus->hide();
    progressTransfer->hide();
    const TGlintraCtrl* selected = context_.selectedRecord();
    // With no selection nothing is recorded, so target() returns nullptr and every Update reports
    // the device as gone.
    shownFor_ = selected ? std::optional<Ipv4>(selected->CurrentIP) : std::nullopt;
}

void TTCPFirmware::FileOpenBtnClick() {
    QFileDialog dialog(this, QString(), QDir::currentPath(),
                       QStringLiteral("Firmware Hex File (*.hex)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelled, or nothing chosen: the field keeps its text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    FileDisplay->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void TTCPFirmware::UpdateClick() {
    // The file is judged against the controller the window was opened for, the same way as
    // in every other front end: its name, its content, then its generation.
    const TGlintraCtrl* controller = target();
    // Checked before the file is read, so a vanished controller is reported without judging the
    // file.
    if (!controller) {
        MessageBoxes::show(this, MessageKind::Error, kDeviceGone);
        return;
    }
    const ops::PreparedFirmware firmware =
        ops::prepareFirmware(FileDisplay->text(), {controller, 1});
    if (showFirmwareRefusal(this, firmware)) return;
    // AskFirst goes through the warning; Ready is sent straight away.
    if (firmware.outcome == ops::PreparedFirmware::Outcome::AskFirst) {
        WarnInvalidFirmware(firmware.bytes);
    } else {
        SendEthFirmware(firmware.bytes);
    }
}

void TTCPFirmware::WarnInvalidFirmware(const QByteArray& firmware) {
    if (MessageBoxes::show(this, MessageKind::WarningAbortIgnore, kIncompatible) ==
        MessageAnswer::Ignore) {
        SendEthFirmware(firmware);
    }
}

TGlintraCtrl* TTCPFirmware::target() const {
    TGlintraCtrl* selected = context_.selectedRecord();
    // nullptr when nothing is selected, nothing was recorded at show, or the selection has another
    // address; the match is by address alone.
    if (!selected || !shownFor_ || selected->CurrentIP != *shownFor_) return nullptr;
    return selected;
}

void TTCPFirmware::SendEthFirmware(const QByteArray& firmware) {
    // The list may have been rebuilt under the window, while a question was open too;
    // firmware must reach the controller the window was opened for, or nothing.
    const TGlintraCtrl* controller = target();
    if (!controller) {
        MessageBoxes::show(this, MessageKind::Error, kDeviceGone);
        return;
    }

    // "Update Firmware" found the controller in its bootloader (or the list shows it there):
    // the update's transfer goes to it without asking it again.
    TGlintraCtrl to = *controller;
    // A switched record is used only when its MAC is the selected controller's; otherwise the
    // transfer goes to the list's record.
    if (const auto switched = context_.switchedRecord ? context_.switchedRecord() : std::nullopt;
        switched && switched->MAC == controller->MAC) {
        to = *switched;
    }
    // A local update whose run returns only when the transfer has ended, so its connections end
    // with it.
    ops::FirmwareUpdate update(*context_.channel);
    connect(&update, &ops::FirmwareUpdate::connected, this, [this] {
        // Each run starts the bar at zero, whatever the previous run left.
        progressTransfer->setValue(0);
        lblStatus->show();
        progressTransfer->show();
    });
    connect(&update, &ops::FirmwareUpdate::progress, this, &TTCPFirmware::showProgress);
    setTransferring(true);
    const ops::FirmwareUpdate::Result result =
        update.run(to, firmware, ops::FirmwareUpdate::Entry::Skip);
    // Whatever the result, the inputs come back and the status and bar are hidden again.
    setTransferring(false);
    lblStatus->hide();
    progressTransfer->hide();

    switch (result.transfer) {
        case firmware::TransferResult::Sent:
            MessageBoxes::show(this, MessageKind::Information, kUpdateSent);
            // Ends the window with Accepted once the message is dismissed.
            accept();
            return;
        case firmware::TransferResult::CannotConnect:
            MessageBoxes::show(this, MessageKind::Plain, kCannotConnect,
                               firmware::failureDetail(result.failure));
            return;
        case firmware::TransferResult::Failed:
            MessageBoxes::show(this, MessageKind::Error, kErrorSending,
                               firmware::failureDetail(result.failure));
            return;
        case firmware::TransferResult::Interrupted:
            // No message is shown for an interrupted transfer.
            return;
    }
}

// While a transfer runs the window repaints and shows progress, but takes no new request.
void TTCPFirmware::setTransferring(bool transferring) {
    transferring_ = transferring;
    for (QWidget* w : {static_cast<QWidget*>(FileOpenBtn), static_cast<QWidget*>(FileDisplay),
                       static_cast<QWidget*>(Update), static_cast<QWidget*>(Cancel)}) {
        w->setEnabled(!transferring);
    }
}

void TTCPFirmware::showProgress(qint64 sent, qint64 fileSize) {
    // Guards the division; `sent` is clamped so the bar never passes its maximum.
    if (fileSize <= 0) return;
    progressTransfer->setValue(
        static_cast<int>(std::min(sent, fileSize) * kProgressSteps / fileSize));
}

}  // namespace glintra
