/*
 * Builds the ConfirmedMessage for each kind of message. Each bundles three things: a send function
 * that returns empty text when the message went out and the reason otherwise; a judge that lists
 * the fields where a reply differs from what was sent; and the name used in texts. An empty list
 * of differences means the reply shows the message taken.
 */
#include "link/ops/ConfirmedMessages.h"

#include <string>

#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"
#include "model/LayoutVersions.h"

namespace glintra::ops {

ConfirmedMessage configurationMessage(std::function<QString(const TGlintraCtrl&)> send) {
    return {std::move(send),
            [](const TGlintraCtrl& sent, const TGlintraCtrl& reply, std::size_t length) {
                return replyDifferences(sent, reply, length);
            },
            QStringLiteral("the configuration")};
}

namespace {

// The command line's words for a message that did not go out.
QString notSentText(SendOutcome outcome, const TGlintraCtrl& record) {
    // NotSent is worded as the controller not taking this message at its protocol version; any
    // other outcome that is not Sent is worded as a failure to send.
    if (outcome == SendOutcome::NotSent) {
        return QStringLiteral("%1 does not take this message (protocol version %2)")
            .arg(nameOf(record))
            .arg(record.QuorvaneProtVer);
    }
    return QStringLiteral("could not send to %1").arg(nameOf(record));
}

}  // namespace

ConfirmedMessage testMessage(UdpEndpoint& endpoint) {
    return {[&endpoint](const TGlintraCtrl& record) {
                const SendOutcome outcome = sendTest(endpoint, record, record.TestMode);
                return outcome == SendOutcome::Sent ? QString() : notSentText(outcome, record);
            },
            [](const TGlintraCtrl& sent, const TGlintraCtrl& reply, std::size_t) {
                std::vector<config::FieldDifference> differences;
                if (reply.TestMode != sent.TestMode) {
                    differences.push_back({"testMode", std::to_string(sent.TestMode),
                                           std::to_string(reply.TestMode)});
                }
                const auto colour = [](const std::array<uint8_t, 4>& c) {
                    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                           std::to_string(c[2]) + "," + std::to_string(c[3]);
                };
                // The colour is compared only when the sent record's protocol version is at least
                // kVersionWithWhite; older controllers are judged on the mode alone. A colour
                // {255, 0, 0, 0} is written "255,0,0,0".
                if (sent.QuorvaneProtVer >= kVersionWithWhite &&
                    reply.TestModeCols != sent.TestModeCols) {
                    differences.push_back(
                        {"testColour", colour(sent.TestModeCols), colour(reply.TestModeCols)});
                }
                return differences;
            },
            QStringLiteral("the test message")};
}

ConfirmedMessage identifyMessage(UdpEndpoint& endpoint, bool on) {
    return {[&endpoint, on](const TGlintraCtrl& record) {
                // The window starts and stops identifying with a duration of 0.
                SendOutcome outcome = sendIdentify(endpoint, record, on, 0);
                // The second send happens only when the first went out; a failed first send is
                // reported at once.
                if (outcome == SendOutcome::Sent) outcome = sendIdentify(endpoint, record, on, 0);
                return outcome == SendOutcome::Sent ? QString() : notSentText(outcome, record);
            },
            [](const TGlintraCtrl&, const TGlintraCtrl&, std::size_t) {
                // Nothing to compare: any reply from the controller counts as taken.
                return std::vector<config::FieldDifference>{};
            },
            QStringLiteral("the identify message")};
}

}  // namespace glintra::ops
