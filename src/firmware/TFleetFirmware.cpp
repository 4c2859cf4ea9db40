/*
 * Builds and runs the window that sends one checked firmware file to a list of controllers. The
 * constructor creates the FirmwareBatch on the context's channel, ties its status and progress
 * signals to the table's status column and lays out the widgets. setTargets fills the table and
 * forgets the last file. UpdateClick prepares and confirms the file, keeps its bytes and hands
 * them to runBatch, which starts the batch and blocks until it ends while setRunning keeps the
 * inputs disabled. btnRetryClick reuses the kept bytes, so it only works after an Update has been
 * confirmed for the current list.
 */
#include "firmware/TFleetFirmware.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "firmware/FirmwareRefusal.h"
#include "link/ops/FirmwarePreparation.h"
#include "model/DeviceTable.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

// %1 is the model prepareFirmware found for the targets; only Ignore lets the update go on.
const QString kIncompatible = QStringLiteral(
    "Possible incompatibility between the firmware file and the %1 controllers has been "
    "detected.\n\nThis can happen if you try and load the wrong generation firmware, for "
    "example MkII firmware onto a 1st generation device.\n\n"
    "If you are sure, press ignore to send the firmware file anyway.");

// The text DeviceTable shows for `record` in `column`, which must be one of DeviceTable's column
// constants, since the cell list is indexed without a check.
QString cellText(const TGlintraCtrl& record, int column) {
    return QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]);
}

}  // namespace

TFleetFirmware::TFleetFirmware(FleetFirmwareContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    // Parented to the dialog, so Qt deletes the batch with the window; it dereferences
    // context_.channel, so the context must carry a channel.
    batch_ = new ops::FirmwareBatch(*context_.channel, context_.limits, this);
    connect(batch_, &ops::FirmwareBatch::statusChanged, this, &TFleetFirmware::showStatus);
    connect(batch_, &ops::FirmwareBatch::progress, this,
            [this](std::size_t i, qint64 sent, qint64 size) {
                // A size of zero or less would divide by zero, and a report for a controller no
                // longer Sending would overwrite its "Done" or "Failed" text. Example: 3000 of
                // 12000 bytes gives 3000 * 100 / 12000 = 25, "Sending 25%"; clamping `sent` to
                // `size` keeps it at most 100%.
                if (size <= 0 || batch_->status(i) != Status::Sending) return;
                setStatusText(i,
                              QStringLiteral("Sending %1%").arg(std::min(sent, size) * 100 / size));
            });
    setObjectName(QStringLiteral("FleetFirmware"));
    setWindowTitle(QStringLiteral("Firmware Update for Several Controllers"));
    setModal(true);
    // The default chooser opens a file dialog in the current directory; setOpenFileChooser
    // replaces it, for instance with one that returns a fixed path.
    chooseFile_ = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QString(), QDir::currentPath(),
                                            QStringLiteral("Firmware Hex File (*.hex)"));
    };

    // Sets both the object name and the accessible name of a widget.
    auto named = [](QWidget* w, const char* name, const char* accessible) {
        w->setObjectName(QString::fromLatin1(name));
        w->setAccessibleName(QString::fromLatin1(accessible));
    };
    lblTargets = new QLabel(this);
    named(lblTargets, "lblTargets", "Controllers to update");
    gridTargets = new QTableWidget(0, 2, this);
    named(gridTargets, "gridTargets", "Controllers and their update status");
    gridTargets->setHorizontalHeaderLabels({"Controller", "Status"});
    gridTargets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTargets->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table instead of moving from cell to cell.
    gridTargets->setTabKeyNavigation(false);
    gridTargets->verticalHeader()->hide();
    gridTargets->horizontalHeader()->setStretchLastSection(true);
    gridTargets->setColumnWidth(0, 320);
    FileDisplay = new QLineEdit(this);
    named(FileDisplay, "FileDisplay", "Firmware file");
    FileOpenBtn = new QPushButton(QStringLiteral("Browse"), this);
    named(FileOpenBtn, "FileOpenBtn", "Choose the firmware file");
    checkContinue = new QCheckBox(QStringLiteral("Continue after a failure"), this);
    named(checkContinue, "checkContinue", "Continue with the next controller after a failure");
    auto* lblParallel = new QLabel(QStringLiteral("At a time:"), this);
    numParallel = new QSpinBox(this);
    named(numParallel, "numParallel", "How many controllers are updated at a time");
    // At least one controller at a time, at most the batch's own limit.
    numParallel->setRange(1, ops::FirmwareBatch::kMaxParallel);
    numParallel->setValue(ops::FirmwareBatch::kDefaultParallel);
    lblParallel->setBuddy(numParallel);
    btnRetry = new QPushButton(QStringLiteral("Retry failed"), this);
    named(btnRetry, "btnRetry", "Send the file again to the controllers that failed");
    btnRetry->setEnabled(false);
    Update = new QPushButton(QStringLiteral("Update"), this);
    named(Update, "Update", "Update the firmware of every listed controller");
    Cancel = new QPushButton(QStringLiteral("Close"), this);
    named(Cancel, "Cancel", "Close");
    lblSummary = new QLabel(this);
    named(lblSummary, "lblSummary", "Summary");
    // No button becomes the dialog's default, so Enter in the file field presses none of them.
    for (QPushButton* b : {FileOpenBtn, Update, btnRetry, Cancel}) b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblTargets, 0, 0, 1, 2);
    layout->addWidget(gridTargets, 1, 0, 1, 2);
    layout->addWidget(FileDisplay, 2, 0);
    layout->addWidget(FileOpenBtn, 2, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(checkContinue);
    options->addStretch();
    options->addWidget(lblParallel);
    options->addWidget(numParallel);
    layout->addLayout(options, 3, 0, 1, 2);
    layout->addWidget(lblSummary, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRetry);
    buttons->addWidget(Update);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons, 5, 0, 1, 2);
    resize(560, 360);

    connect(FileOpenBtn, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile_(this);
        // An empty path means the chooser was cancelled, and the field keeps its text.
        if (!path.isEmpty()) FileDisplay->setText(QDir::toNativeSeparators(path));
    });
    connect(Update, &QPushButton::clicked, this, &TFleetFirmware::UpdateClick);
    connect(btnRetry, &QPushButton::clicked, this, &TFleetFirmware::btnRetryClick);
    // Goes through the reject override, so Close does nothing while a batch runs.
    connect(Cancel, &QPushButton::clicked, this, &TFleetFirmware::reject);
}

// Replaces the list and drops the kept file, so "Retry failed" cannot send the previous file to a
// new list until Update is confirmed again. Each target gets one row with its name and "Waiting";
// three targets give three rows.
void TFleetFirmware::setTargets(std::vector<TGlintraCtrl> targets) {
    targets_ = std::move(targets);
    firmware_.clear();
    btnRetry->setEnabled(false);
    lblTargets->setText(QStringLiteral("%1 controller(s) of model %2")
                            .arg(targets_.size())
                            .arg(ops::firmwareTargetModel(targets_).model));
    lblSummary->clear();
    gridTargets->setRowCount(static_cast<int>(targets_.size()));
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const TGlintraCtrl& t = targets_[i];
        const QString name =
            QStringLiteral("%1 \"%2\" (%3)")
                .arg(cellText(t, DeviceTable::ModelColumn),
                     cellText(t, DeviceTable::NicknameColumn), cellText(t, DeviceTable::IpColumn));
        gridTargets->setItem(static_cast<int>(i), 0, new QTableWidgetItem(name));
        setStatusText(i, QStringLiteral("Waiting"));
    }
}

void TFleetFirmware::reject() {
    // Escape, the title bar and Close are all ignored while running_ is set.
    if (!running_) QDialog::reject();
}

void TFleetFirmware::setStatusText(std::size_t index, const QString& text) {
    // A new item each time; QTableWidget deletes the one it replaces.
    gridTargets->setItem(static_cast<int>(index), 1, new QTableWidgetItem(text));
}

// Sending reads "In bootloader" until the first progress report replaces it with a percentage;
// Failed adds the failure text of that controller's result.
void TFleetFirmware::showStatus(std::size_t index, Status status) {
    switch (status) {
        case Status::Waiting:
            setStatusText(index, QStringLiteral("Waiting"));
            return;
        case Status::EnteringBootloader:
            setStatusText(index, QStringLiteral("Starting its bootloader"));
            return;
        case Status::Sending:
            setStatusText(index, QStringLiteral("In bootloader"));
            return;
        case Status::Done:
            setStatusText(index, QStringLiteral("Done"));
            return;
        case Status::Failed:
            setStatusText(index, QStringLiteral("Failed: ") +
                                     ops::FirmwareUpdate::failureText(batch_->result(index)));
            return;
        case Status::NotSent:
            setStatusText(index, QStringLiteral("Not sent (stopped after a failure)"));
            return;
    }
}

void TFleetFirmware::setRunning(bool running) {
    running_ = running;
    for (QWidget* w : {static_cast<QWidget*>(FileDisplay), static_cast<QWidget*>(FileOpenBtn),
                       static_cast<QWidget*>(checkContinue), static_cast<QWidget*>(numParallel),
                       static_cast<QWidget*>(Update), static_cast<QWidget*>(Cancel)}) {
        w->setEnabled(!running);
    }
    // Retry needs a kept file and at least one failure in the batch, and is re-evaluated each time
    // a run ends.
    btnRetry->setEnabled(!running && !firmware_.isEmpty() && batch_->hasFailures());
}

void TFleetFirmware::UpdateClick() {
    // With no targets there is nothing to prepare or ask.
    if (targets_.empty()) return;
    // Read and checked before any controller is asked to start its bootloader: a damaged file
    // leaves every controller running.
    const ops::PreparedFirmware firmware = ops::prepareFirmware(FileDisplay->text(), targets_);
    // The refusal has already been shown to the user.
    if (showFirmwareRefusal(this, firmware)) return;
    // Abort, or closing the warning, ends here without asking anything else.
    if (firmware.outcome == ops::PreparedFirmware::Outcome::AskFirst &&
        MessageBoxes::show(this, MessageKind::WarningAbortIgnore,
                           kIncompatible.arg(firmware.model)) != MessageAnswer::Ignore) {
        return;
    }
    // Example: four targets with "At a time" at 2 ask about "4 controller(s)" and "up to 2 at a
    // time".
    const QString question =
        QStringLiteral(
            "Update the firmware of %1 controller(s) of model %2 with %3?\n\nEach "
            "restarts into its bootloader and takes the file, up to %4 at a time.")
            .arg(targets_.size())
            .arg(firmware.model, firmware.fileName)
            .arg(numParallel->value());
    if (MessageBoxes::show(this, MessageKind::WarningYesNo, question) != MessageAnswer::Yes) {
        return;
    }
    // Kept only once the user has said Yes, for "Retry failed" to send the same bytes.
    firmware_ = firmware.bytes;
    runBatch([this] { batch_->start(targets_, firmware_); });
}

void TFleetFirmware::btnRetryClick() {
    // Repeats the rule that enables btnRetry, so a click that arrives anyway cannot start an empty
    // retry.
    if (firmware_.isEmpty() || !batch_->hasFailures()) return;
    runBatch([this] { batch_->retryFailed(); });
}

// The window stays modal while the batch runs: it repaints and shows each controller's
// status, but takes no new request until every update has ended.
void TFleetFirmware::runBatch(const std::function<void()>& start) {
    setRunning(true);
    lblSummary->clear();
    // Read at each run, so a retry uses the current "At a time" and checkbox values; stopping on
    // failure is the opposite of "Continue after a failure".
    batch_->setParallel(numParallel->value());
    batch_->setStopOnFailure(!checkContinue->isChecked());
    start();
    // Returns only once every update in the batch has ended.
    batch_->waitUntilFinished();
    lblSummary->setText(ops::FirmwareBatch::summaryText(batch_->summary()));
    // Re-enables the inputs and works out Retry again from the finished batch.
    setRunning(false);
}

}  // namespace glintra
