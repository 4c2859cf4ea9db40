#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/Fleet.h"

namespace glintra::sim {

// The fleet's one UDP socket: bound to 0.0.0.0, so it receives unicasts to every
// controller's address and broadcasts alike. Each datagram read reports the address it was
// sent to, and each datagram sent carries the sending controller's address as its source
// (both through IP_PKTINFO), so thousands of controllers share it.
class UdpEndpoint {
  public:
    struct Received {
        std::vector<uint8_t> bytes;
        Ipv4 sender{};
        uint16_t senderPort = 0;
        Ipv4 destination{};
    };
    enum class Result { Done, Empty, TryLater, Failed };

    UdpEndpoint() = default;
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    bool open(uint16_t port, std::string& error);

    // Joins a multicast group on the interface that holds `interfaceAddress`. Receives only the
    // groups this socket joined (not every group some socket of the machine joined), so
    // several sockets can share a port and each multicast datagram is read once. Fails with
    // `full` set when this socket holds as many groups as the kernel allows
    // (net.ipv4.igmp_max_memberships, 20 by default).
    bool join(const Ipv4& group, const Ipv4& interfaceAddress, bool& full, std::string& error);
    int descriptor() const { return fd_; }

    // Done with a datagram; Empty when none is waiting; Failed with the reason for an error
    // the socket reported instead (such as a refused earlier reply), which the read consumed.
    Result receive(Received& datagram, std::string& error);
    // Done; TryLater when the socket's buffer is full; Failed with the reason.
    Result send(const Outbound& datagram, std::string& error);

  private:
    int fd_ = -1;
};

}  // namespace glintra::sim
