#include "firmware/TFleetFirmware.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "rules/firmware/FirmwareFile.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"
#include "model/NetworkAddress.h"
#include "protocol/Header.h"
#include "ui/MessageBoxes.h"

namespace glintra {

namespace {

const QString kNotFirmware = QStringLiteral("Please select a valid firmware file.");
const QString kIncompatible = QStringLiteral(
    "Possible incompatibility between the firmware file and the %1 controllers has been "
    "detected.\n\nThis can happen if you try and load the wrong generation firmware, for "
    "example MkII firmware onto a 1st generation device.\n\n"
    "If you are sure, press ignore to send the firmware file anyway.");

std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.constData()),
            static_cast<std::size_t>(text.size())};
}

QString cellText(const TGlintraCtrl& record, int column) {
    return QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]);
}

QString failureText(TransferResult result, const QString& fileError) {
    switch (result) {
        case TransferResult::CannotConnect:
            return QStringLiteral("Failed: cannot connect (offline, or not in its bootloader?)");
        case TransferResult::CannotReadFile:
            return QStringLiteral("Failed: cannot read the file (%1)").arg(fileError);
        case TransferResult::Failed:
            return QStringLiteral("Failed: the controller did not take the whole file");
        case TransferResult::Interrupted:
            return QStringLiteral("Failed: interrupted");
        case TransferResult::Sent:
            break;
    }
    return {};
}

void pause(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TFleetFirmware::TFleetFirmware(FleetFirmwareContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("FleetFirmware"));
    setWindowTitle(QStringLiteral("Firmware Update for Several Controllers"));
    setModal(true);
    chooseFile_ = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(owner, QString(), QDir::currentPath(),
                                            QStringLiteral("Firmware Hex File (*.hex)"));
    };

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
    Update = new QPushButton(QStringLiteral("Update"), this);
    named(Update, "Update", "Update the firmware of every listed controller");
    Cancel = new QPushButton(QStringLiteral("Close"), this);
    named(Cancel, "Cancel", "Close");
    lblSummary = new QLabel(this);
    named(lblSummary, "lblSummary", "Summary");
    for (QPushButton* b : {FileOpenBtn, Update, Cancel}) b->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->addWidget(lblTargets, 0, 0, 1, 2);
    layout->addWidget(gridTargets, 1, 0, 1, 2);
    layout->addWidget(FileDisplay, 2, 0);
    layout->addWidget(FileOpenBtn, 2, 1);
    layout->addWidget(checkContinue, 3, 0, 1, 2);
    layout->addWidget(lblSummary, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Update);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons, 5, 0, 1, 2);
    resize(560, 360);

    connect(FileOpenBtn, &QPushButton::clicked, this, [this] {
        const QString path = chooseFile_(this);
        if (!path.isEmpty()) FileDisplay->setText(QDir::toNativeSeparators(path));
    });
    connect(Update, &QPushButton::clicked, this, &TFleetFirmware::UpdateClick);
    connect(Cancel, &QPushButton::clicked, this, &TFleetFirmware::reject);
}

void TFleetFirmware::setTargets(std::vector<TGlintraCtrl> targets, const QString& model) {
    targets_ = std::move(targets);
    model_ = model;
    statuses_.assign(targets_.size(), Status::Waiting);
    lblTargets->setText(
        QStringLiteral("%1 controller(s) of model %2").arg(targets_.size()).arg(model));
    lblSummary->clear();
    gridTargets->setRowCount(static_cast<int>(targets_.size()));
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        const TGlintraCtrl& t = targets_[i];
        const QString name =
            QStringLiteral("%1 \"%2\" (%3)")
                .arg(cellText(t, DeviceTable::ModelColumn),
                     cellText(t, DeviceTable::NicknameColumn), cellText(t, DeviceTable::IpColumn));
        gridTargets->setItem(static_cast<int>(i), 0, new QTableWidgetItem(name));
        setStatus(i, Status::Waiting, QStringLiteral("Waiting"));
    }
}

void TFleetFirmware::reject() {
    if (!running_) QDialog::reject();
}

void TFleetFirmware::setStatus(std::size_t index, Status status, const QString& text) {
    statuses_[index] = status;
    gridTargets->setItem(static_cast<int>(index), 1, new QTableWidgetItem(text));
}

void TFleetFirmware::setRunning(bool running) {
    running_ = running;
    for (QWidget* w : {static_cast<QWidget*>(FileDisplay), static_cast<QWidget*>(FileOpenBtn),
                       static_cast<QWidget*>(checkContinue), static_cast<QWidget*>(Update),
                       static_cast<QWidget*>(Cancel)}) {
        w->setEnabled(!running);
    }
}

void TFleetFirmware::UpdateClick() {
    if (targets_.empty()) return;
    const QString path = FileDisplay->text();
    const std::u16string_view name = firmwareFileName(view(path));
    switch (checkFirmwareFile(view(model_), name)) {
        case FirmwareFileCheck::NotFirmware:
            MessageBoxes::show(this, MessageKind::Plain, kNotFirmware);
            return;
        case FirmwareFileCheck::AskFirst:
            if (MessageBoxes::show(this, MessageKind::WarningAbortIgnore,
                                   kIncompatible.arg(model_)) != MessageAnswer::Ignore) {
                return;
            }
            break;
        case FirmwareFileCheck::Send:
            break;
    }
    const QString question =
        QStringLiteral(
            "Update the firmware of %1 controller(s) of model %2 with %3?\n\nEach "
            "restarts into its bootloader and takes the file, one after another.")
            .arg(targets_.size())
            .arg(model_, QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size())));
    if (MessageBoxes::show(this, MessageKind::WarningYesNo, question) != MessageAnswer::Yes) {
        return;
    }
    runAll(path);
}

void TFleetFirmware::runAll(const QString& path) {
    setRunning(true);
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        setStatus(i, Status::Waiting, QStringLiteral("Waiting"));
    }
    lblSummary->clear();
    bool stopped = false;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
        if (stopped) {
            setStatus(i, Status::NotSent, QStringLiteral("Not sent (stopped after a failure)"));
            continue;
        }
        if (!updateOne(i, path) && !checkContinue->isChecked()) stopped = true;
    }
    int done = 0, failed = 0, notSent = 0;
    for (Status s : statuses_) {
        done += s == Status::Done ? 1 : 0;
        failed += s == Status::Failed ? 1 : 0;
        notSent += s == Status::NotSent ? 1 : 0;
    }
    QString summary = QStringLiteral("%1 updated, %2 failed").arg(done).arg(failed);
    if (notSent > 0) summary += QStringLiteral(", %1 not sent").arg(notSent);
    lblSummary->setText(summary + QLatin1Char('.'));
    setRunning(false);
}

bool TFleetFirmware::updateOne(std::size_t index, const QString& path) {
    const TGlintraCtrl& target = targets_[index];
    if (!isInBootloader(target)) {
        if (!context_.startBootloader || !context_.startBootloader(target)) {
            setStatus(index, Status::Failed,
                      QStringLiteral("Failed: could not ask it to start its bootloader"));
            return false;
        }
        pause(context_.bootloaderStartMs);
    }
    setStatus(index, Status::InBootloader, QStringLiteral("In bootloader"));

    FirmwareTransfer transfer(context_.limits);
    connect(&transfer, &FirmwareTransfer::progress, this, [&](qint64 sent, qint64 size) {
        if (size <= 0) return;
        setStatus(index, Status::Sending,
                  QStringLiteral("Sending %1%").arg(std::min(sent, size) * 100 / size));
    });
    const TransferResult result =
        transfer.run(QHostAddress(toUint32(target.CurrentIP)), kPort, path);
    if (result == TransferResult::Sent) {
        setStatus(index, Status::Done, QStringLiteral("Done"));
        return true;
    }
    setStatus(index, Status::Failed, failureText(result, transfer.fileError()));
    return false;
}

}  // namespace glintra
