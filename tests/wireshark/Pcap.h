#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/GlintraCtrl.h"

namespace glintra::capture {

// One UDP datagram of a capture file, with its frame number (from 1, as Wireshark counts).
struct UdpFrame {
    std::size_t number = 0;
    Ipv4 source{};
    Ipv4 destination{};
    uint16_t sourcePort = 0;
    uint16_t destinationPort = 0;
    std::vector<uint8_t> payload;
};

// The IPv4 UDP datagrams to or from `port` of a pcap file captured on Ethernet (tcpdump -w);
// other frames are left out but keep their numbers counted. Throws std::runtime_error when the
// file cannot be read or is not such a capture.
std::vector<UdpFrame> readUdpFrames(const std::string& path, uint16_t port);

// Writes the datagrams as an Ethernet pcap file, each with fresh Ethernet, IPv4 and UDP
// headers whose lengths and IPv4 checksum match the payload. Frame numbers are ignored: the
// n-th datagram is frame n of the file.
void writeUdpFrames(const std::string& path, const std::vector<UdpFrame>& frames);

}  // namespace glintra::capture
