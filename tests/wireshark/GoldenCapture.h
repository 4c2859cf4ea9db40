#pragma once

#include <string>
#include <vector>

#include "Pcap.h"

namespace glintra::capture {

struct NamedFrame {
    std::string name;
    UdpFrame datagram;
};

// The unit tests' golden datagrams as a conversation: the poll request; every layout of
// reply, announce and diagnostic message that controllers send; then, for each golden record,
// its poll reply followed by every message the program's encoders build for it.
std::vector<NamedFrame> goldenConversation();

}  // namespace glintra::capture
