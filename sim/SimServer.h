#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>

#include "sim/Fleet.h"

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace glintra::sim {

struct ServerOptions {
    QString statePath;             // rewritten after every change; empty: none
    double diagnosticsEvery = 0;   // seconds between diagnostic rounds; 0: none
    qint64 cutTransferAfter = -1;  // file bytes after which every transfer is cut off
    int burst = 64;                // datagrams sent back to back before a pause
    int burstGapMs = 1;            // the pause
    bool verbose = false;
};

// The fleet on the network. One UDP socket on 0.0.0.0:49150 receives for every controller;
// the destination address of each datagram (IP_PKTINFO) tells which controller it was for,
// and each reply leaves with its controller's address as the source, so thousands of
// controllers need no socket of their own. The harness puts every controller's address on
// the interface. A controller in its bootloader listens on TCP port 49150 of its address.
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
    void apply(Effects effects);
    void drain();
    void listenForFirmware(std::size_t index);
    void stopListening(std::size_t index);
    void acceptTransfer(std::size_t index);
    bool takeBytes(Transfer& transfer);
    void finishTransfer(Transfer& transfer, bool cutOff);
    void writeState();
    void log(const std::string& line) const;
    void warn(const std::string& line) const;

    Fleet& fleet_;
    ServerOptions options_;
    QUdpSocket* udp_ = nullptr;
    std::deque<Outbound> queue_;
    bool drainScheduled_ = false;
    QTimer diagnosticsTimer_;
    unsigned diagnosticsRound_ = 0;
    std::map<std::size_t, QTcpServer*> firmwareServers_;
    std::map<QTcpSocket*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace glintra::sim
