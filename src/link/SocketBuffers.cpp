/*
 * Grows a socket's receive or send buffer. On Linux it first tries the forcing option, which
 * passes the system's limit when the process has the right. Otherwise, and on other systems, it
 * uses Qt's buffer-size option, which the system caps at its limit.
 */
#include "link/SocketBuffers.h"

#include <QAbstractSocket>
#include <QVariant>

#ifdef __linux__
#include <sys/socket.h>
#endif

namespace glintra {

namespace {

// The options that pass the system's limit, where there are such (Linux, with the right).
#ifdef __linux__
constexpr int kForceReceive = SO_RCVBUFFORCE;
constexpr int kForceSend = SO_SNDBUFFORCE;
#else
// Never passed to setsockopt: off Linux, enlarge goes straight to the Qt option.
constexpr int kForceReceive = 0;
constexpr int kForceSend = 0;
#endif

void enlarge(QAbstractSocket& socket, int bytes, [[maybe_unused]] int forcedOption,
             QAbstractSocket::SocketOption option) {
#ifdef __linux__
    const int fd = static_cast<int>(socket.socketDescriptor());
    // Returns only on success; without the right to force, or with no descriptor yet, the plain
    // option below is tried instead.
    if (setsockopt(fd, SOL_SOCKET, forcedOption, &bytes, sizeof bytes) == 0) return;
#endif
    socket.setSocketOption(option, QVariant(bytes));
}

}  // namespace

void enlargeReceiveBuffer(QAbstractSocket& socket, int bytes) {
    enlarge(socket, bytes, kForceReceive, QAbstractSocket::ReceiveBufferSizeSocketOption);
}

void enlargeSendBuffer(QAbstractSocket& socket, int bytes) {
    enlarge(socket, bytes, kForceSend, QAbstractSocket::SendBufferSizeSocketOption);
}

}  // namespace glintra
