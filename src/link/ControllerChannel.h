#pragma once

#include <QObject>
#include <QStringList>
#include <cstddef>

#include "link/ControllerSends.h"
#include "model/GlintraCtrl.h"

namespace glintra {

class UdpEndpoint;

// What an operation on one controller needs of the program's conversation with its
// controllers, whichever front end holds it (the main window's link, the command line's
// collector): the endpoint to send on, the addresses a search polls, and the poll replies
// that come in while the operation watches for them.
class ControllerChannel : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    virtual UdpEndpoint& endpoint() = 0;
    // Addresses polled by unicast besides every broadcast (see ExtraPollAddresses.h).
    virtual QStringList pollAddresses() const = 0;

    // Polls everyone and each extra address, and leaves every list and reply kept as it is.
    // Failed when the broadcast could not be sent.
    SendOutcome pollEveryone();

    // While at least one watcher is counted, every poll reply that decodes is passed on by
    // pollReplyHeard, a reply from an already listed controller too, with the datagram's length
    // (a legacy reply's length says which fields it carries).
    void watchReplies() { ++watchers_; }
    void stopWatchingReplies() { --watchers_; }
    bool repliesWatched() const { return watchers_ > 0; }

  signals:
    void pollReplyHeard(const glintra::TGlintraCtrl& record, std::size_t length);

  private:
    int watchers_ = 0;
};

}  // namespace glintra
