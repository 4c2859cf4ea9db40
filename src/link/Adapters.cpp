#include "link/Adapters.h"

#include <QNetworkInterface>

namespace glintra {

QString adapterDescription(const AdapterEntry& adapter) {
    QString text = adapter.address;
    if (adapter.prefixLength >= 0) text += QLatin1Char('/') + QString::number(adapter.prefixLength);
    if (adapter.interfaceName.isEmpty()) return text;
    return adapter.interfaceName + QString::fromUtf8(" \u2014 ") + text;
}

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
            adapters.push_back({entry.ip().toString(), entry.netmask().toString(),
                                interface.humanReadableName(), entry.prefixLength()});
        }
    }
    return adapters;
}

}  // namespace glintra
