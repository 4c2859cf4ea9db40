#include "link/Adapters.h"

#include <QNetworkInterface>

namespace glintra {

std::vector<AdapterEntry> platformAdapters() {
    std::vector<AdapterEntry> adapters;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        // Loopback reaches no controller, and a broadcast from it goes nowhere.
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            adapters.push_back({entry.ip().toString(), entry.netmask().toString()});
        }
    }
    return adapters;
}

}  // namespace glintra
