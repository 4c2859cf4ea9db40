#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>

#include "sim/Fleet.h"
#include "sim/UdpEndpoint.h"

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

namespace glintra::sim {

struct ServerOptions {
    QString statePath;  // rewritten after every change; empty: none
    // With a gap, the state file is rewritten at most once in that many milliseconds after a
    // change instead of before every reply: a benchmark of thousands of changes then measures
    // the program, not the writing of a large state file. 0: before every reply.
    int stateGapMs = 0;
    double diagnosticsEvery = 0;   // seconds between diagnostic rounds; 0: none
    qint64 cutTransferAfter = -1;  // file bytes after which every transfer is cut off
    qint64 flashRate = 0;          // file bytes a bootloader takes per second; 0: no limit
    int burst = 64;                // datagrams sent back to back before a pause
    int burstGapMs = 1;            // the pause
    bool verbose = false;
    // Lists the addresses of controllers that are switched off, one per line; read again
    // before every batch of datagrams. Empty: none; a missing file: none switched off.
    QString switchedOffPath;
    // Each controller takes sACN and Art-Net on its address (see LightingInput).
    bool receiveLighting = false;
};

class LightingInput;

// The fleet on the network: one UDP endpoint on port 49150 for every controller (see
// UdpEndpoint), and a TCP listener on port 49150 of each controller in its bootloader. The
// harness puts every controller's address on the interface.
class SimServer : public QObject {
    Q_OBJECT
  public:
    SimServer(Fleet& fleet, ServerOptions options, QObject* parent = nullptr);
    ~SimServer() override;

    // Binds the sockets and writes the first state file; false with a reason when it cannot.
    bool start(QString& error);

  private:
    struct Transfer;

    void readDatagrams();
    void readSwitchedOff();
    void apply(Effects effects);
    void drain();
    void listenForFirmware(std::size_t index);
    void stopListening(std::size_t index);
    void acceptTransfer(std::size_t index);
    bool takeBytes(Transfer& transfer);
    qsizetype bytesAllowed(const Transfer& transfer) const;
    void transferEnded(Transfer& transfer);
    void finishTransfer(Transfer& transfer, bool cutOff);
    void flushState();
    void lightingChanged();
    void writeState();
    void log(const std::string& line) const;
    void warn(const std::string& line) const;

    Fleet& fleet_;
    ServerOptions options_;
    UdpEndpoint udp_;
    QSocketNotifier* udpNotifier_ = nullptr;
    std::deque<Outbound> queue_;
    bool drainScheduled_ = false;
    bool readScheduled_ = false;
    bool stateDirty_ = false;
    QTimer diagnosticsTimer_;
    unsigned diagnosticsRound_ = 0;
    std::map<std::size_t, QTcpServer*> firmwareServers_;
    std::map<QTcpSocket*, std::unique_ptr<Transfer>> transfers_;
    QByteArray switchedOffText_;
    LightingInput* lighting_ = nullptr;
    bool stateWriteScheduled_ = false;
    bool lightingWriteScheduled_ = false;
    bool lightingStale_ = false;
    qint64 lastWriteMs_ = 0;
};

}  // namespace glintra::sim
