// Verify-after-write in the main window: after the flows send a configuration or network
// message, the controller's next poll reply is checked against what was sent. The flow goes on
// as before; a controller that reports other settings, or none, gets an Error row in the
// diagnostics grid and a line below the tabs.
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include "app/FleetTracker.h"
#include "app/TForm1.h"
#include "link/ControllerLink.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"
#include "link/ops/ControllerTimings.h"
#include "model/ConfigFields.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"

namespace glintra {

namespace {

QString cellText(const TGlintraCtrl& record, int column) {
    return QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]);
}

QStringList deviceLines(const TGlintraCtrl& record) {
    return {cellText(record, DeviceTable::ModelColumn),
            cellText(record, DeviceTable::NicknameColumn), cellText(record, DeviceTable::IpColumn),
            QString::fromStdString(macText(record.MAC)),
            cellText(record, DeviceTable::FirmwareColumn)};
}

// "Glintra 16 MkII "Stage left" (02:47:...)": who a status line is about.
QString shortName(const TGlintraCtrl& record) {
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(cellText(record, DeviceTable::ModelColumn),
             cellText(record, DeviceTable::NicknameColumn),
             QString::fromStdString(macText(record.MAC)));
}

}  // namespace

void TForm1::buildWriteCheck() {
    WriteVerifier& verifier = link_->verifier();
    connect(&verifier, &WriteVerifier::verified, this, &TForm1::writeVerified);
    connect(&verifier, &WriteVerifier::disagreed, this, &TForm1::writeDisagreed);
    connect(&verifier, &WriteVerifier::unanswered, this, &TForm1::writeUnanswered);
}

void TForm1::expectTaken(const TGlintraCtrl& sent, bool networkOnly) {
    if (!networkOnly) {
        link_->verifier().expect(sent);
        return;
    }
    // A network settings message carries the address settings only.
    link_->verifier().expect(sent, config::fieldNamesIn(config::FieldGroup::Network));
    // The flow does not search again after a network settings message: the check polls itself,
    // to everyone (a controller that moved answers from its new address), once the controller
    // has had the moment it needs to take the new address.
    QTimer::singleShot(kSettleMs, link_,
                       [link = link_] { sendPollRequest(link->endpoint()); });
}

void TForm1::writeVerified(const TGlintraCtrl& sent) {
    showStatus(QStringLiteral("%1 took the settings sent").arg(shortName(sent)));
    if (fleetTracker_) fleetTracker_->configured(sent);
}

void TForm1::writeDisagreed(const TGlintraCtrl& sent,
                            const std::vector<config::FieldDifference>& differences) {
    QStringList fields;
    for (const config::FieldDifference& d : differences) fields << QString::fromStdString(d.field);
    addDiagnosticRow(QStringLiteral("Error"), deviceLines(sent),
                     QStringLiteral("The controller did not take every setting sent: %1")
                         .arg(differencesText(differences)));
    showStatus(QStringLiteral("%1 did not take: %2")
                   .arg(shortName(sent), fields.join(QStringLiteral(", "))));
}

void TForm1::writeUnanswered(const TGlintraCtrl& sent) {
    addDiagnosticRow(QStringLiteral("Error"), deviceLines(sent),
                     QStringLiteral("No reply after the settings were sent: the controller may "
                                    "not have taken them"));
    showStatus(
        QStringLiteral("%1 did not answer after the settings were sent").arg(shortName(sent)));
}

void TForm1::showStatus(const QString& text) {
    lblStatus->setText(text);
    lblStatus->setToolTip(text);
}

}  // namespace glintra
