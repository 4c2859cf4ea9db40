/*
 * Stands in for a controller's bootloader with non-blocking sockets driven by Qt socket notifiers.
 * The constructor binds and listens; accept() takes a connection, closing any earlier one and
 * resetting the per-connection state; read() drains the data into `received`, calls onLine once
 * the announcement line is in, stamps fileStartedAt at the first file byte and ends the connection
 * as the Ending option asks. closeConnection can end with a reset instead of an orderly close. The
 * destructor drops the notifiers before closing any descriptor.
 */
#include "LoopbackBootloader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "rules/firmware/FirmwareFile.h"
#include "protocol/Header.h"

namespace glintra::test {

namespace {

// Bytes beyond this count are the file itself.
constexpr qsizetype kLineBytes = static_cast<qsizetype>(firmware::kFirmwareAnnounceLine.size());

}  // namespace

LoopbackBootloader::LoopbackBootloader(const char* address)
    : LoopbackBootloader(address, Options{}) {}

LoopbackBootloader::LoopbackBootloader(const char* address, Options options) : options_(options) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // On any failure listenFd_ stays -1, so listening() reports false.
    if (fd < 0) return;
    const int on = 1;
    // Lets a bootloader be built again at the same address and port while earlier connections
    // linger.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Accepted connections take the listener's receive buffer.
    if (options_.receiveBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer,
                   sizeof options_.receiveBuffer);
    }
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(kPort);
    inet_pton(AF_INET, address, &at.sin_addr);
    // NeverAccept asks for the shortest queue, so a couple of pending connects fill it and later
    // ones go unanswered.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(fd, options_.ending == Ending::NeverAccept ? 0 : 4) != 0) {
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    if (options_.ending == Ending::NeverAccept) return;
    acceptNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(acceptNotifier_.get(), &QSocketNotifier::activated, this, &LoopbackBootloader::accept);
}

LoopbackBootloader::~LoopbackBootloader() {
    // Notifiers go first so none fires on a descriptor that is being closed.
    readNotifier_.reset();
    acceptNotifier_.reset();
    if (connectionFd_ >= 0) ::close(connectionFd_);
    for (int fd : kept_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

void LoopbackBootloader::accept() {
    // Non-blocking, so read() can drain until recv reports it would block instead of stalling the
    // event loop.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Only the latest connection is tracked; an earlier one is closed in order.
    if (connectionFd_ >= 0) closeConnection(false);
    connectionFd_ = fd;
    ++connections;
    received.clear();
    senderEnd = SenderEnd::Open;
    lineSeen_ = false;
    fileStartedAt.reset();
    // With no read notifier the data stays in the receive buffer; once it fills, the sender
    // stalls.
    if (options_.ending == Ending::NeverRead) return;
    readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &LoopbackBootloader::read);
}

void LoopbackBootloader::read() {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(connectionFd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, n);
            // Fires once per connection, on the chunk that completes the line.
            if (!lineSeen_ && received.size() >= kLineBytes) {
                lineSeen_ = true;
                if (onLine) onLine();
            }
            // Strictly greater: the first byte past the line is the first byte of the file.
            if (!fileStartedAt && received.size() > kLineBytes) {
                fileStartedAt = std::chrono::steady_clock::now();
            }
            // With a 21-byte line and cutAfter 50, the reset comes once 71 or more bytes have
            // arrived; a single chunk may carry more, so the cut is never earlier than asked.
            if (options_.ending == Ending::ResetAfter &&
                received.size() - kLineBytes >= options_.cutAfter) {
                closeConnection(true);
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // recv returning 0 is an orderly close by the sender; any other error counts as a reset.
        senderEnd = n == 0 ? SenderEnd::Closed : SenderEnd::Reset;
        if (n == 0 && options_.ending == Ending::KeepOpen) {
            readNotifier_.reset();
            // The descriptor moves to kept_ and stays open until destruction; the notifier is
            // dropped so the end of stream does not fire again.
            kept_.push_back(connectionFd_);
            connectionFd_ = -1;
            return;
        }
        closeConnection(false);
        return;
    }
}

void LoopbackBootloader::closeConnection(bool reset) {
    readNotifier_.reset();
    if (reset) {
        // A zero-second linger makes close send a reset instead of an orderly end.
        const linger hard{1, 0};
        setsockopt(connectionFd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    ::close(connectionFd_);
    connectionFd_ = -1;
}

}  // namespace glintra::test
