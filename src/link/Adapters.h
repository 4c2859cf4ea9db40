#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace glintra {

// One local IPv4 address the program can bind to, with its subnet mask (dotted decimal).
struct AdapterEntry {
    QString address;
    QString mask;
};

// Where the adapter list comes from: the platform in the program; a fixed list in tests that
// must see address layouts the machine does not have.
using AdapterSource = std::function<std::vector<AdapterEntry>()>;

// The machine's IPv4 addresses of interfaces that are up, loopback excluded, in the
// platform's order.
std::vector<AdapterEntry> platformAdapters();

}  // namespace glintra
