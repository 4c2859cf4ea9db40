/*
 * Turns SIGTERM and SIGINT into QCoreApplication::quit through a socket pair: the handler writes
 * one byte to one end, and a QSocketNotifier on the other end, run by the event loop, reads it and
 * quits. The constructor saves the previous handlers, which the destructor restores before closing
 * both ends.
 */
#include "sim/QuitOnSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>

namespace glintra::sim {

namespace {

// The handler only writes a byte; the event loop reads it and quits.
int signalPipe[2] = {-1, -1};
struct sigaction previousTerminate {};
struct sigaction previousInterrupt {};

// write is async-signal-safe, unlike any Qt call, so the handler does nothing else.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

QuitOnSignals::QuitOnSignals() {
    // If the pair cannot be made, no handler is installed and notifier_ stays null, so the
    // destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &previousTerminate);
    sigaction(SIGINT, &action, &previousInterrupt);
}

QuitOnSignals::~QuitOnSignals() {
    if (!notifier_) return;
    sigaction(SIGTERM, &previousTerminate, nullptr);
    sigaction(SIGINT, &previousInterrupt, nullptr);
    delete notifier_;
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

}  // namespace glintra::sim
