#pragma once

namespace glintra::test {

// A counter of the UDP statistics of the calling process's network namespace, by its name in
// /proc/net/snmp ("InDatagrams", "RcvbufErrors": datagrams dropped for a full receive buffer);
// -1 when it cannot be read.
long long udpCounter(const char* name);

}  // namespace glintra::test
