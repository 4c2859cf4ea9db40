#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Pcap.h"
#include "model/GlintraCtrl.h"

namespace glintra::capture {

// What the program's side that receives a datagram reads from it, under the dissector's
// field names and in the value formats tshark prints: the utility's decoders for what
// controllers send, the simulator's readers for what the utility sends (the controllers' own
// readers are outside this program; the simulator's stand in for them).
struct Reading {
    std::size_t frame = 0;
    bool taken = false;  // false: the receiving side refuses or drops the datagram
    std::vector<std::pair<std::string, std::string>> fields;
};

// Reads the datagrams of a capture in order. Like the utility, it drops a poll reply or test
// announce that names another address than the one it came from. Like a controller, it knows
// the utility's messages only in the light of what the controller reported: a configuration
// carries as many outputs as the controller's poll reply counted. Opcode 0x000A is a diagnostic
// message when a controller sends it (the utility reads it) and identify when the utility does
// (controllers read it): an address that answered a poll is a controller, one that polled is the
// utility, and a datagram from neither is identify when it has identify's 19 bytes.
class ProgramReader {
  public:
    Reading read(const UdpFrame& datagram);

  private:
    // The controllers that answered a poll, by MAC, as their latest reply described them.
    std::map<MacAddress, TGlintraCtrl> controllers_;
    // Who answered from each address last, and every address a controller sent from.
    std::map<Ipv4, MacAddress> addressToMac_;
    std::set<Ipv4> controllerAddresses_;
    std::set<Ipv4> pollerAddresses_;
};

}  // namespace glintra::capture
