#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

#include "sim/SacnSourceRequest.h"
#include "sim/UdpEndpoint.h"

class QSocketNotifier;

namespace glintra::sim {

// The simulator's own sACN source (glintra-sim --send-sacn): a console on the simulated
// network, so tests can build what a monitor must report, such as two sources at one priority
// on one universe. Each stream sends a frame of 512 slots to its universe's multicast group
// from its address 25 times a second. It stops after `seconds` (0: runs until the simulator
// quits), on SIGUSR1, or when the simulator quits: each stream then sends three
// stream-terminated packets, as a console that is closed.
class SacnSender : public QObject {
    Q_OBJECT
  public:
    SacnSender(std::vector<SacnStream> streams, double seconds, QObject* parent = nullptr);
    ~SacnSender() override;

    // Opens the socket and starts sending; false with a reason when it cannot.
    bool start(QString& error);
    void stop();

  private:
    void sendFrames(uint8_t options);

    std::vector<SacnStream> streams_;
    std::vector<uint8_t> sequences_;
    double seconds_ = 0;
    UdpEndpoint socket_;
    QTimer frames_;
    QSocketNotifier* stopSignal_ = nullptr;
    bool sending_ = false;
    bool warned_ = false;
};

}  // namespace glintra::sim
