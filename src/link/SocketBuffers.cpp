#include "link/SocketBuffers.h"

#include <QAbstractSocket>
#include <QVariant>

#ifdef __linux__
#include <sys/socket.h>
#endif

namespace glintra {

namespace {

void enlarge(QAbstractSocket& socket, int bytes, [[maybe_unused]] int forcedOption,
             QAbstractSocket::SocketOption option) {
#ifdef __linux__
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (setsockopt(fd, SOL_SOCKET, forcedOption, &bytes, sizeof bytes) == 0) return;
#endif
    socket.setSocketOption(option, QVariant(bytes));
}

}  // namespace

void enlargeReceiveBuffer(QAbstractSocket& socket, int bytes) {
#ifdef __linux__
    enlarge(socket, bytes, SO_RCVBUFFORCE, QAbstractSocket::ReceiveBufferSizeSocketOption);
#else
    enlarge(socket, bytes, 0, QAbstractSocket::ReceiveBufferSizeSocketOption);
#endif
}

void enlargeSendBuffer(QAbstractSocket& socket, int bytes) {
#ifdef __linux__
    enlarge(socket, bytes, SO_SNDBUFFORCE, QAbstractSocket::SendBufferSizeSocketOption);
#else
    enlarge(socket, bytes, 0, QAbstractSocket::SendBufferSizeSocketOption);
#endif
}

}  // namespace glintra
