/*
 * Turns host names into IPv4 addresses by starting every lookup through QHostInfo at once, then
 * running a local QEventLoop until the last answer arrives or a single-shot timer ends the wait.
 * Each name is first given the timeout reason, so a name that never answers keeps it. lookupOf
 * replaces that reason with the first IPv4 address or with the resolver's error.
 */
#include "link/show/HostNames.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

namespace glintra::show {

namespace {

HostLookup lookupOf(const QHostInfo& info) {
    HostLookup lookup;
    if (info.error() != QHostInfo::NoError) {
        lookup.error = info.errorString().toStdString();
        return lookup;
    }
    for (const QHostAddress& address : info.addresses()) {
        bool isIpv4 = false;
        const quint32 value = address.toIPv4Address(&isIpv4);
        if (!isIpv4) continue;
        // Splits the host-order 32-bit value into four bytes, most significant first: 0x0A000001
        // gives 10, 0, 0, 1.
        lookup.address = Ipv4{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        return lookup;
    }
    lookup.error = "it has no IPv4 address";
    return lookup;
}

}  // namespace

ResolvedNames resolveHostNames(const std::vector<std::string>& names,
                               std::chrono::milliseconds limit) {
    ResolvedNames resolved;
    if (names.empty()) return resolved;
    QEventLoop loop;
    std::size_t waiting = 0;
    std::vector<int> lookups;
    for (const std::string& name : names) {
        // A name listed twice is looked up only once, since the map already holds it.
        if (resolved.count(name) != 0) continue;
        resolved[name].error =
            "the resolver gave no answer within " + std::to_string(limit.count()) + " ms";
        ++waiting;
        // The answer comes on this thread's event loop; `loop` is the context, so an answer
        // arriving after this function has returned is dropped.
        lookups.push_back(
            QHostInfo::lookupHost(QString::fromStdString(name), &loop,
                                  [&resolved, &waiting, &loop, name](const QHostInfo& info) {
                                      resolved[name] = lookupOf(info);
                                      if (--waiting == 0) loop.quit();
                                  }));
    }
    if (waiting > 0) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Lookups still pending after the timer fired are aborted, so their callbacks do not run
    // later.
    for (const int id : lookups) QHostInfo::abortHostLookup(id);
    return resolved;
}

}  // namespace glintra::show
