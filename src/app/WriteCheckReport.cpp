/*
 * Turns the write verifier's three outcomes into calls on the sinks given at construction.
 * Agreement gives a status line and a taken notice; a disagreement or silence gives an Error row
 * and a status line. expectTaken registers what was sent with the verifier so that it can report
 * on it. For a network message it also schedules a poll to everyone after the settle time.
 */
#include "app/WriteCheckReport.h"

#include <QTimer>

#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"
#include "link/ops/ControllerTimings.h"
#include "model/ControllerRules.h"
#include "model/DeviceTable.h"
#include "model/config/ConfigFields.h"

namespace glintra {

namespace {

QString cellText(const TGlintraCtrl& record, int column) {
    return QString::fromStdU16String(DeviceTable::cellsFor(record, '.')[column]);
}

// The device's lines for an Error row: model, nickname, address, MAC and firmware, in that order.
QStringList deviceLines(const TGlintraCtrl& record) {
    return {cellText(record, DeviceTable::ModelColumn),
            cellText(record, DeviceTable::NicknameColumn), cellText(record, DeviceTable::IpColumn),
            QString::fromStdString(macText(record.MAC)),
            cellText(record, DeviceTable::FirmwareColumn)};
}

}  // namespace

// The outcomes call the sinks without checking them, so all three must be set: calling an empty
// std::function throws.
WriteCheckReport::WriteCheckReport(ControllerLink& link, Sinks sinks, QObject* parent)
    : QObject(parent), link_(link), sinks_(std::move(sinks)) {
    WriteVerifier& verifier = link_.verifier();
    connect(&verifier, &WriteVerifier::verified, this, &WriteCheckReport::verified);
    connect(&verifier, &WriteVerifier::disagreed, this, &WriteCheckReport::disagreed);
    connect(&verifier, &WriteVerifier::unanswered, this, &WriteCheckReport::unanswered);
}

// The delayed poll uses the link as its context object, so it does not run once the link is
// destroyed.
void WriteCheckReport::expectTaken(const TGlintraCtrl& sent, bool networkOnly) {
    if (!networkOnly) {
        link_.verifier().expect(sent);
        return;
    }
    // A network settings message carries the address settings only.
    link_.verifier().expect(sent, config::fieldNamesIn(config::FieldGroup::Network));
    // The flow does not search again after a network settings message: the check polls itself,
    // to everyone (a controller that moved answers from its new address), once the controller
    // has had the moment it needs to take the new address.
    QTimer::singleShot(ops::kSettleMs, &link_,
                       [link = &link_] { sendPollRequest(link->endpoint()); });
}

void WriteCheckReport::verified(const TGlintraCtrl& sent) {
    sinks_.status(QStringLiteral("%1 took the settings sent").arg(nameOf(sent)));
    sinks_.taken(sent);
}

// The status line lists only the field names, while the Error row carries the fuller text from
// differencesText.
void WriteCheckReport::disagreed(const TGlintraCtrl& sent,
                                 const std::vector<config::FieldDifference>& differences) {
    QStringList fields;
    for (const config::FieldDifference& d : differences) fields << QString::fromStdString(d.field);
    sinks_.errorRow(deviceLines(sent),
                    QStringLiteral("The controller did not take every setting sent: %1")
                        .arg(differencesText(differences)));
    sinks_.status(
        QStringLiteral("%1 did not take: %2").arg(nameOf(sent), fields.join(QStringLiteral(", "))));
}

// Silence is reported like a disagreement, but with no field names because no reply arrived to
// compare against.
void WriteCheckReport::unanswered(const TGlintraCtrl& sent) {
    sinks_.errorRow(deviceLines(sent),
                    QStringLiteral("No reply after the settings were sent: the controller may "
                                   "not have taken them"));
    sinks_.status(
        QStringLiteral("%1 did not answer after the settings were sent").arg(nameOf(sent)));
}

}  // namespace glintra
