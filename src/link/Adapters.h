#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace glintra {

// One local IPv4 address the program can bind to, with its subnet mask (dotted decimal).
struct AdapterEntry {
    QString address;
    QString mask;
    // The interface it belongs to ("enp3s0") and the mask as a prefix length (16); empty and
    // -1 where the source does not know them.
    QString interfaceName = {};
    int prefixLength = -1;
};

// "enp3s0 — 10.20.0.5/16": which network card an adapter entry is, for its tooltip.
QString adapterDescription(const AdapterEntry& adapter);

// An adapter as the main window offers it: the entry and its network's address
// ("10.20.0.0"), which a controller's own network is compared with.
struct ListedAdapter {
    AdapterEntry entry;
    QString network;
};

// The adapters to choose from, in their source's order. The choice is a position in the list;
// a position no adapter holds (none found, none chosen) names nothing.
class AdapterList {
  public:
    AdapterList() = default;
    explicit AdapterList(const std::vector<AdapterEntry>& entries);

    bool empty() const { return adapters_.empty(); }
    std::size_t size() const { return adapters_.size(); }
    const std::vector<ListedAdapter>& adapters() const { return adapters_; }
    // The adapter at `position`, or nullptr.
    const ListedAdapter* at(int position) const;

    // Each adapter's network address and subnet mask, in the list's order.
    std::vector<QString> networks() const;
    std::vector<QString> masks() const;

  private:
    std::vector<ListedAdapter> adapters_;
};

// Where the adapter list comes from: the platform in the program; a fixed list in tests that
// must see address layouts the machine does not have.
using AdapterSource = std::function<std::vector<AdapterEntry>()>;

// The machine's IPv4 addresses of interfaces that are up, loopback excluded, in the
// platform's order.
std::vector<AdapterEntry> platformAdapters();

}  // namespace glintra
