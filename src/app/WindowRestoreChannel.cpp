#include "app/WindowRestoreChannel.h"

#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"
#include "link/WriteVerifier.h"

namespace glintra {

QString WindowRestoreChannel::send(const TGlintraCtrl& record) {
    if (sendConfiguration(link_.endpoint(), record) == SendOutcome::Sent) return {};
    return QStringLiteral("%1: the settings could not be sent").arg(nameOf(record));
}

ops::WriteCheckMeans WindowRestoreChannel::checkMeans() {
    // The link hands every poll reply to its verifier, with its length.
    return {&link_.verifier(), search_, WriteVerifier::kAnswerLimitMs};
}

}  // namespace glintra
