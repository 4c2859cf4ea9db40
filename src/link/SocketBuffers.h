#pragma once

class QAbstractSocket;

namespace glintra {

// Socket buffers larger than the system's default, for bursts of datagrams: replies to a
// broadcast poll arrive together, and a thousand universes of lighting data are sent and
// received as tens of thousands of datagrams a second. Where the program may, the system's
// limit is passed (SO_RCVBUFFORCE, SO_SNDBUFFORCE); otherwise the socket takes as much as the
// limit allows. Call after the socket is bound.
void enlargeReceiveBuffer(QAbstractSocket& socket, int bytes);
void enlargeSendBuffer(QAbstractSocket& socket, int bytes);

}  // namespace glintra
