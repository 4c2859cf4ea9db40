/*
 * Implements the restore channel over the controller link: it sends each configuration, hands out
 * the link as the channel, and starts one search when all are checked.
 */
#include "app/WindowRestoreChannel.h"

#include "link/ControllerLink.h"
#include "link/ControllerName.h"
#include "link/ControllerSends.h"

namespace glintra {

QString WindowRestoreChannel::send(const TGlintraCtrl& record) {
    if (sendConfiguration(link_.endpoint(), record) == SendOutcome::Sent) return {};
    return QStringLiteral("%1: the settings could not be sent").arg(nameOf(record));
}

ControllerChannel& WindowRestoreChannel::channel() {
    return link_;
}

void WindowRestoreChannel::allChecked() {
    if (search_) search_();
}

}  // namespace glintra
