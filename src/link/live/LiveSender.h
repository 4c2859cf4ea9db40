#pragma once

#include "protocol/ArtNet.h"
#include "protocol/E131.h"
#include "rules/live/SourceTable.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/live/SourceIdentity.h"

namespace glintra::live {

// One universe the sender keeps alive, and where its frames go.
struct LiveStream {
    uint8_t protocol = kProtocolSacn;
    uint16_t universe = 1;  // sACN universe 1-63999, or Art-Net port address 0-32767
    // The controllers to send to. Empty for sACN means the universe's multicast group; Art-Net
    // is only sent by unicast, so an Art-Net stream without addresses sends nothing.
    std::vector<QHostAddress> unicastTo;
    // The slot values (levels) of the frame to send, written by the frame maker before each tick.
    std::vector<uint8_t> levels;
};

struct LiveSettings {
    QHostAddress adapter;  // the only address the sender sends from
    int framesPerSecond = 40;
    uint8_t priority = e131::kDefaultPriority;
    int multicastTtl = 1;
    SourceIdentity identity;
};

// Sends every stream's frame at a steady rate, as a show computer does: sACN (E1.31) by
// multicast or unicast and Art-Net by unicast, from one socket bound to the chosen adapter's
// address. Frame n is due n intervals after the start, so timing errors never add up; when
// the program falls behind, frames already late are skipped rather than sent in a rush. All
// universes of one frame go out back to back. sACN streams also get universe discovery every
// 10 seconds, and on stop three stream-terminated packets each, so receivers let go at once.
class LiveSender : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 44;
    static constexpr int kDefaultFps = 40;
    static constexpr int kDiscoveryIntervalMs = 10000;
    static constexpr int kTerminateRepeats = 3;

    // Fills each stream's levels for the frame due `sinceStart` after the start.
    using FrameMaker =
        std::function<void(std::chrono::nanoseconds sinceStart, std::vector<LiveStream>& streams)>;

    explicit LiveSender(QObject* parent = nullptr);
    ~LiveSender() override;

    // Binds to the adapter and sends the first frame at once. False, with error() saying why,
    // when the socket cannot be bound or the settings are out of range.
    bool start(const LiveSettings& settings, std::vector<LiveStream> streams, FrameMaker maker);
    // Ends every sACN stream with its stream-terminated packets and stops.
    void stop();

    bool isRunning() const { return timer_.isActive(); }
    QString error() const { return error_; }
    const std::vector<LiveStream>& streams() const { return streams_; }
    uint64_t framesSent() const { return frames_; }
    uint64_t framesSkipped() const { return skipped_; }
    uint64_t datagramsFailed() const { return failed_; }

  Q_SIGNALS:
    // The first datagram the system refused in a run (later ones are only counted).
    void sendFailed(const QString& reason);

  private:
    void tick();
    void sendFrame(bool terminated);
    void sendDiscovery();
    // An IPv4 address (host order) and port.
    struct Destination {
        quint32 address = 0;
        quint16 port = 0;
    };
    void sendTo(const std::vector<uint8_t>& datagram, Destination to);
    std::chrono::nanoseconds interval() const;

    QUdpSocket socket_;
    QTimer timer_;
    QTimer discoveryTimer_;
    QElapsedTimer clock_;
    LiveSettings settings_;
    std::vector<LiveStream> streams_;
    std::vector<uint8_t> sequences_;
    // Where each stream's packets go, worked out once at the start.
    std::vector<std::vector<Destination>> destinations_;
    FrameMaker maker_;
    e131::DataPacket packet_;
    artnet::Dmx dmx_;
    int64_t frameIndex_ = 0;
    uint64_t frames_ = 0;
    uint64_t skipped_ = 0;
    uint64_t failed_ = 0;
    QString error_;
};

}  // namespace glintra::live
