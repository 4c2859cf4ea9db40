/*
 * Drives the simulator's sACN streams from the Qt event loop. start opens the socket, sends one
 * round at once, then one round on each timer tick, and may schedule stop after the given seconds.
 * stop can be reached from that timer, from SIGUSR1 through a socket pair watched by a notifier,
 * or from the destructor, and it sends the terminated rounds. Each packet takes the next value of
 * its stream's own sequence counter.
 */
#include "sim/SacnSender.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#include <iostream>

#include "sim/Fleet.h"

namespace glintra::sim {

namespace {

// 40 ms between rounds gives 25 rounds a second.
constexpr int kFrameMs = 40;
constexpr int kTerminatedPackets = 3;
constexpr std::size_t kSlots = 512;

// SIGUSR1 only writes a byte; the event loop reads it and stops the source.
int stopPipe[2] = {-1, -1};
struct sigaction previousUser1 {};

// write is async-signal-safe; stop itself runs later, when the notifier sees the byte.
void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

SacnSender::SacnSender(std::vector<SacnStream> streams, double seconds, QObject* parent)
    : QObject(parent),
      streams_(std::move(streams)),
      sequences_(streams_.size(), 0),
      seconds_(seconds) {}

SacnSender::~SacnSender() {
    stop();
    if (stopSignal_) {
        sigaction(SIGUSR1, &previousUser1, nullptr);
        delete stopSignal_;
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
        stopPipe[0] = stopPipe[1] = -1;
    }
}

bool SacnSender::start(QString& error) {
    std::string reason;
    if (!socket_.open(0, reason)) {
        error = "sACN source: " + QString::fromStdString(reason);
        return false;
    }
    // When the socket pair cannot be made, sending still starts, only without the SIGUSR1 stop;
    // stopSignal_ stays null, so the destructor skips the cleanup.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) == 0) {
        stopSignal_ = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read);
        connect(stopSignal_, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            [[maybe_unused]] const auto read = ::read(stopPipe[0], &byte, 1);
            stop();
        });
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGUSR1, &action, &previousUser1);
    }
    sending_ = true;
    connect(&frames_, &QTimer::timeout, this, [this] { sendFrames(0); });
    frames_.start(kFrameMs);
    // The first round goes out now instead of 40 ms later.
    sendFrames(0);
    if (seconds_ > 0)
        QTimer::singleShot(static_cast<int>(seconds_ * 1000), this, &SacnSender::stop);
    for (const auto& s : streams_) {
        std::cerr << "glintra-sim: sACN source \"" << s.name << "\" (" << cidText(s.cid)
                  << ") sends universe " << s.universe << " at priority " << int(s.priority)
                  << " from " << addressOf(s.from) << std::endl;
    }
    return true;
}

void SacnSender::stop() {
    // Timer, signal and destructor may each call stop, so this guard keeps the terminated packets
    // to one set.
    if (!sending_) return;
    sending_ = false;
    frames_.stop();
    for (int i = 0; i < kTerminatedPackets; ++i) sendFrames(kSacnOptionTerminated);
    std::cerr << "glintra-sim: sACN sources stopped (stream terminated)" << std::endl;
}

void SacnSender::sendFrames(uint8_t options) {
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        const SacnStream& s = streams_[i];
        // Each stream's sequence byte rises by one per packet and wraps from 255 to 0, terminated
        // packets included.
        const std::vector<uint8_t> levels(kSlots, s.level);
        Outbound out{s.from, sacnGroupOf(s.universe), kSacnPort,
                     sacnDataPacket(s.cid, s.name, s.priority, sequences_[i]++, options,
                                    s.universe, levels)};
        std::string error;
        // The first failed send is reported; later failures from any stream stay silent.
        if (socket_.send(out, error) == UdpEndpoint::Result::Failed && !warned_) {
            warned_ = true;
            std::cerr << "glintra-sim: sACN source cannot send from " << addressOf(s.from) << ": "
                      << error << std::endl;
        }
    }
}

}  // namespace glintra::sim
