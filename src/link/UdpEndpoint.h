#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "link/BurstPacer.h"
#include "model/GlintraCtrl.h"

namespace glintra {

// The program's one UDP socket on port 49150. It is served by the user-interface event loop,
// so datagrams are handled one at a time, in arrival order, between user events and also
// while a modal dialog runs.
class UdpEndpoint : public QObject {
    Q_OBJECT
  public:
    // Each datagram with the IPv4 address it came from.
    using Receiver = std::function<void(std::span<const uint8_t> datagram, const Ipv4& sender)>;

    explicit UdpEndpoint(Receiver receiver, QObject* parent = nullptr);

    // Replaces the binding with `address`:49150, without address reuse, so binding fails
    // while another socket holds it. False on failure (the socket is then unbound).
    bool bindTo(const QHostAddress& address);

    // Sends one datagram to `ip`:49150, paced (BurstPacer). False when the socket is not bound
    // or the system refuses the datagram.
    bool send(const QString& ip, const std::vector<uint8_t>& datagram);

    // Gives the port back, so the window or another command can search meanwhile.
    void close() { socket_.close(); }

    bool isBound() const { return socket_.state() == QAbstractSocket::BoundState; }
    QHostAddress boundAddress() const { return socket_.localAddress(); }

  private:
    void readPending();

    QUdpSocket socket_;
    Receiver receiver_;
    bool readScheduled_ = false;
    BurstPacer pacer_;
};

}  // namespace glintra
