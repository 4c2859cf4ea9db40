/*
 * Finds the machine's IPv4 adapters and describes them for the main window. platformAdapters reads
 * Qt's network interfaces into entries, AdapterList pairs each entry with its network address
 * computed from address and mask, at() turns a position into an adapter or nullptr, and networks()
 * and masks() give the lists in the same order as the adapters.
 */
#include "link/Adapters.h"

#include <QNetworkInterface>

#include "model/NetworkAddress.h"

namespace glintra {

QString adapterDescription(const AdapterEntry& adapter) {
    QString text = adapter.address;
    if (adapter.prefixLength >= 0) text += QLatin1Char('/') + QString::number(adapter.prefixLength);
    // Without an interface name the text is only the address.
    if (adapter.interfaceName.isEmpty()) return text;
    return adapter.interfaceName + QString::fromUtf8(" \u2014 ") + text;
}

AdapterList::AdapterList(const std::vector<AdapterEntry>& entries) {
    adapters_.reserve(entries.size());
    for (const AdapterEntry& entry : entries) {
        adapters_.push_back({entry, QString::fromStdString(networkAddressText(
                                        entry.address.toStdString(), entry.mask.toStdString()))});
    }
}

const ListedAdapter* AdapterList::at(int position) const {
    // A negative position, as for no choice, or one past the end names nothing.
    if (position < 0 || static_cast<std::size_t>(position) >= adapters_.size()) return nullptr;
    return &adapters_[static_cast<std::size_t>(position)];
}

std::vector<QString> AdapterList::networks() const {
    std::vector<QString> networks;
    for (const ListedAdapter& adapter : adapters_) networks.push_back(adapter.network);
    return networks;
}

std::vector<QString> AdapterList::masks() const {
    std::vector<QString> masks;
    for (const ListedAdapter& adapter : adapters_) masks.push_back(adapter.entry.mask);
    return masks;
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
            // IPv6 addresses are skipped; an interface with several IPv4 addresses gives one entry
            // for each.
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            adapters.push_back({entry.ip().toString(), entry.netmask().toString(),
                                interface.humanReadableName(), entry.prefixLength()});
        }
    }
    return adapters;
}

}  // namespace glintra
