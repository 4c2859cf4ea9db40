#include "link/firmware/FirmwareTransfer.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QNetworkProxy>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>

#include "rules/firmware/FirmwareFile.h"
#include "link/SteadyDeadline.h"

namespace glintra::firmware {

namespace {

constexpr qint64 kLineBytes = static_cast<qint64>(kFirmwareAnnounceLine.size());
// The file goes out in pieces, with no more than a few of them waiting in the socket, so a
// large file neither sits in memory whole nor hides a stalled controller.
constexpr qint64 kChunkBytes = 64 * 1024;
constexpr qint64 kQueueBytes = 4 * kChunkBytes;
// How often the acknowledgement of the last bytes is looked at once the controller has closed.
constexpr int kAckPollMs = 20;

// Exit codes of the local event loops; any other code means someone else ended the loop.
constexpr int kLoopDone = 1;
constexpr int kLoopLimit = 2;
constexpr int kLoopFailed = 3;

enum class Waited { Done, LimitReached, Interrupted };

Waited waitedFrom(int loopCode) {
    if (loopCode == kLoopDone) return Waited::Done;
    if (loopCode == kLoopLimit) return Waited::LimitReached;
    return Waited::Interrupted;
}

// Runs the event loop until `done` holds, or until `limitMs` passes. `done` is looked at again
// whenever the socket reports progress or a change, so the wait ends as soon as it can.
template <typename Done>
Waited waitOn(QTcpSocket& socket, int limitMs, Done done) {
    if (done()) return Waited::Done;
    QEventLoop loop;
    const auto check = [&] {
        if (done()) loop.exit(kLoopDone);
    };
    QObject::connect(&socket, &QTcpSocket::connected, &loop, check);
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &loop, check);
    QObject::connect(&socket, &QTcpSocket::stateChanged, &loop, check);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, check);
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { loop.exit(kLoopLimit); });
    limit.start(limitMs);
    return waitedFrom(loop.exec());
}

bool isConnected(const QTcpSocket& socket) {
    return socket.state() == QAbstractSocket::ConnectedState;
}

// Closing with a zero linger time sends a reset instead of the orderly end of the stream.
void resetDescriptor(int fd) {
    const linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// Ends a failed transfer so that the controller sees a broken connection, not a complete file.
void resetConnection(QTcpSocket& socket) {
    if (isConnected(socket)) resetDescriptor(static_cast<int>(socket.socketDescriptor()));
    socket.abort();
}

enum class PeerSays { Nothing, Closed, Reset };

// Reads what the controller has to say: nothing yet, the orderly end of its stream, or an
// error (a reset). Anything it sends before closing is read and dropped.
PeerSays readPeer(int fd) {
    char discard[512];
    for (;;) {
        const ssize_t n = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n == 0) return PeerSays::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return PeerSays::Nothing;
        return PeerSays::Reset;
    }
}

// A reset or other error that arrived after the controller's end of stream.
bool hasPendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0;
}

// The controller's TCP has acknowledged every byte sent, the end of stream included.
bool allAcknowledged(int fd) {
    int unacknowledged = 0;
    return ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

}  // namespace

QString failureDetail(const TransferFailure& failure) {
    using Cause = TransferFailure::Cause;
    const QString seconds = QString::number(failure.limitMs / 1000.0);
    const QString ofFile = QStringLiteral("%1 of %2 bytes").arg(failure.sent).arg(failure.fileSize);
    switch (failure.cause) {
        case Cause::None:
            return {};
        case Cause::Refused:
            return QStringLiteral(
                "The controller refused the connection: its bootloader is not running.");
        case Cause::NoAnswer:
            if (failure.limitMs == 0) return QStringLiteral("The controller cannot be reached.");
            return QStringLiteral("The controller never answered the connection (waited %1 s).")
                .arg(seconds);
        case Cause::ClosedBeforeFile:
            return QStringLiteral(
                       "The controller ended the connection before the file began (%1 sent).")
                .arg(ofFile);
        case Cause::Reset:
            return QStringLiteral("The controller reset the connection after %1 were sent.")
                .arg(ofFile);
        case Cause::Stalled:
            return QStringLiteral(
                       "The controller stopped taking bytes after %1 were sent (none taken "
                       "for %2 s).")
                .arg(ofFile, seconds);
        case Cause::Unconfirmed:
            return QStringLiteral(
                       "%1 were sent, but the controller never answered the end of the file "
                       "(waited %2 s).")
                .arg(ofFile, seconds);
        case Cause::EmptyFile:
            return QStringLiteral("The file is empty: there was nothing to send.");
    }
    return {};
}

FirmwareTransfer::FirmwareTransfer(TransferLimits limits, QObject* parent)
    : QObject(parent), limits_(limits) {}

TransferResult FirmwareTransfer::run(const QHostAddress& host, quint16 port,
                                     const QByteArray& content) {
    failure_ = {};
    handedOver_ = 0;
    fileSize_ = content.size();
    QTcpSocket socket;
    // The bootloader listens on the local network; a proxy from the system's settings could
    // not carry its line-by-line exchange.
    socket.setProxy(QNetworkProxy::NoProxy);
    connect(&socket, &QTcpSocket::bytesWritten, this, [this, fileSize = content.size()](qint64 n) {
        handedOver_ += n;
        emit progress(std::max<qint64>(0, handedOver_ - kLineBytes), fileSize);
    });

    socket.connectToHost(host, port);
    const Waited connecting = waitOn(socket, limits_.connectMs, [&] {
        return isConnected(socket) || socket.state() == QAbstractSocket::UnconnectedState;
    });
    if (connecting == Waited::Interrupted || !isConnected(socket)) {
        const bool refused = socket.error() == QAbstractSocket::ConnectionRefusedError;
        socket.abort();
        if (connecting == Waited::Interrupted) return TransferResult::Interrupted;
        fail(refused ? TransferFailure::Cause::Refused : TransferFailure::Cause::NoAnswer,
             connecting == Waited::LimitReached ? limits_.connectMs : 0);
        return TransferResult::CannotConnect;
    }
    emit connected();

    socket.write(kFirmwareAnnounceLine.data(), kLineBytes);
    // The bootloader's time to get ready for the file (it may still be erasing): never cut
    // short, so a timer that fires early is followed by a wait for the rest. A controller that
    // drops the connection meanwhile ends the pause early.
    const SteadyDeadline pauseEnd(limits_.pauseMs);
    Waited paused = Waited::LimitReached;
    for (int left = pauseEnd.remainingMs(); left > 0 && paused == Waited::LimitReached;
         left = pauseEnd.remainingMs()) {
        paused = waitOn(socket, left, [&] { return !isConnected(socket); });
    }
    if (paused == Waited::Interrupted || !isConnected(socket)) {
        resetConnection(socket);
        return paused == Waited::Interrupted ? TransferResult::Interrupted
                                             : fail(TransferFailure::Cause::ClosedBeforeFile);
    }
    return sendFile(socket, content);
}

TransferResult FirmwareTransfer::sendFile(QTcpSocket& socket, const QByteArray& content) {
    qint64 queued = 0;
    for (;;) {
        while (queued < content.size() && isConnected(socket) &&
               socket.bytesToWrite() < kQueueBytes) {
            const qint64 n = std::min<qint64>(kChunkBytes, content.size() - queued);
            socket.write(content.constData() + queued, n);
            queued += n;
        }
        if (!isConnected(socket)) {
            resetConnection(socket);
            return fail(TransferFailure::Cause::Reset);
        }
        if (queued == content.size() && socket.bytesToWrite() == 0) break;
        const qint64 before = handedOver_;
        const Waited waited = waitOn(socket, limits_.stallMs,
                                     [&] { return handedOver_ != before || !isConnected(socket); });
        if (waited != Waited::Done) {
            resetConnection(socket);
            return waited == Waited::Interrupted
                       ? TransferResult::Interrupted
                       : fail(TransferFailure::Cause::Stalled, limits_.stallMs);
        }
    }
    if (queued == 0) {
        resetConnection(socket);
        return fail(TransferFailure::Cause::EmptyFile);
    }
    return finish(socket);
}

// Every byte is with the kernel now. Whether the controller took them shows in how it ends
// the connection: an orderly close once it has read the stream to its end, or a reset when it
// cut the transfer off (even after the last byte was written, since a small file is written
// at once). The socket layer reports both the same way, so the connection is finished on a
// descriptor of its own that shares it.
TransferResult FirmwareTransfer::finish(QTcpSocket& socket) {
    const int fd = ::dup(static_cast<int>(socket.socketDescriptor()));
    if (fd < 0) {
        resetConnection(socket);
        return fail(TransferFailure::Cause::Reset);
    }
    // Closes the socket's own descriptor only: the connection lives on in `fd`.
    socket.abort();
    const TransferResult result = awaitPeerClose(fd);
    if (result != TransferResult::Sent) resetDescriptor(fd);
    ::close(fd);
    return result;
}

TransferResult FirmwareTransfer::fail(TransferFailure::Cause cause, int limitMs) {
    failure_ = {cause, std::max<qint64>(0, handedOver_ - kLineBytes), fileSize_, limitMs};
    return TransferResult::Failed;
}

TransferResult FirmwareTransfer::awaitPeerClose(int fd) {
    // The end of the stream tells the controller that the file is complete.
    if (::shutdown(fd, SHUT_WR) != 0) return fail(TransferFailure::Cause::Reset);

    QEventLoop loop;
    QSocketNotifier readable(static_cast<qintptr>(fd), QSocketNotifier::Read);
    QTimer ackPoll;
    ackPoll.setInterval(kAckPollMs);
    QTimer limit;
    limit.setSingleShot(true);

    // After the controller's close, only the acknowledgement of the last bytes is awaited.
    const auto settle = [&] {
        if (hasPendingError(fd)) {
            loop.exit(kLoopFailed);
        } else if (allAcknowledged(fd)) {
            loop.exit(kLoopDone);
        }
    };
    connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        switch (readPeer(fd)) {
            case PeerSays::Nothing:
                return;
            case PeerSays::Reset:
                loop.exit(kLoopFailed);
                return;
            case PeerSays::Closed:
                readable.setEnabled(false);
                ackPoll.start();
                settle();
                return;
        }
    });
    connect(&ackPoll, &QTimer::timeout, &loop, settle);
    // A controller that neither closes nor resets: its TCP's acknowledgement of every byte is
    // as much as can be known.
    bool timedOut = false;
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.exit(!hasPendingError(fd) && allAcknowledged(fd) ? kLoopDone : kLoopFailed);
    });
    limit.start(limits_.closeMs);

    switch (loop.exec()) {
        case kLoopDone:
            return TransferResult::Sent;
        case kLoopFailed:
            return timedOut && !hasPendingError(fd)
                       ? fail(TransferFailure::Cause::Unconfirmed, limits_.closeMs)
                       : fail(TransferFailure::Cause::Reset);
        default:
            return TransferResult::Interrupted;
    }
}

}  // namespace glintra::firmware
