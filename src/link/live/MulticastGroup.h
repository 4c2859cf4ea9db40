#pragma once

#include <QHostAddress>
#include <cstdint>

#include "protocol/E131.h"

namespace glintra::live {

// The multicast group an sACN universe is sent to, 239.255.hi.lo.
inline QHostAddress sacnGroupOf(uint16_t universe) {
    const auto g = e131::multicastGroup(universe);
    return QHostAddress(quint32{g[0]} << 24 | quint32{g[1]} << 16 | quint32{g[2]} << 8 | g[3]);
}

}  // namespace glintra::live
