/*
 * Routes SIGINT and SIGTERM into the Qt event loop through a socket pair while an InterruptGuard
 * lives. The signal handler only writes a byte; a QSocketNotifier on the read end sets the guard's
 * interrupted flag and exits the running event loop with code 1. The destructor puts back the
 * earlier handlers and closes the pair. The pair and the saved actions are file-level statics
 * shared by every guard.
 */
#include "cli/Interrupts.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace glintra::cli {

namespace {

// The handler only writes a byte; the event loop reads it and does the rest.
int signalPipe[2] = {-1, -1};
struct sigaction previousInterrupt {};
struct sigaction previousTerminate {};

// write is the only call made here, and it is async-signal-safe; its result is ignored because the
// handler has no way to report a failure.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

InterruptGuard::InterruptGuard() {
    // If the pair cannot be made, no handler is installed and notifier_ stays null, which tells
    // the destructor to skip the restore.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        interrupted_ = true;
        QCoreApplication::exit(1);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

InterruptGuard::~InterruptGuard() {
    if (!notifier_) return;
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace glintra::cli
