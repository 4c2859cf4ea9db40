#pragma once

// The baseline of the discovery benchmarks: a socket on the same address and port with the
// same receive buffer, doing nothing with a reply but note its sender.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <cstdio>
#include <unordered_set>

#include "protocol/CommandMessages.h"
#include "protocol/Header.h"

#ifdef __linux__
#include <sys/socket.h>
#endif

namespace bench {

struct Burst {
    // From the first reply to the last one (or to the row that made the count).
    double firstToLastMs = 0;
    // From the moment the poll left to the last reply (or row).
    double pollToLastMs = 0;
    int received = 0;
};

// Waits for `expected` senders; gives up once nothing new came for `quietMs`.
inline Burst bareReceiver(const QHostAddress& address, int expected, int quietMs = 2000) {
    QUdpSocket socket;
    if (!socket.bind(address, glintra::kPort, QAbstractSocket::DontShareAddress)) {
        std::fprintf(stderr, "bare receiver: cannot bind\n");
        return {};
    }
#ifdef __linux__
    int bytes = 16 * 1024 * 1024;
    setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes,
               sizeof bytes);
#endif
    const auto request = glintra::encodePollRequest();
    std::unordered_set<quint32> senders;
    senders.reserve(static_cast<std::size_t>(expected));
    qint64 first = -1, last = -1;
    QElapsedTimer clock;
    clock.start();
    socket.writeDatagram(reinterpret_cast<const char*>(request.data()), request.size(),
                         QHostAddress::Broadcast, glintra::kPort);
    qint64 lastNews = clock.elapsed();
    while (static_cast<int>(senders.size()) < expected && clock.elapsed() - lastNews < quietMs) {
        if (!socket.waitForReadyRead(50)) continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram(glintra::kMaxDatagram);
            if (d.data().size() <= 12) continue;  // our own request echoed
            const qint64 now = clock.nsecsElapsed();
            if (first < 0) first = now;
            if (senders.insert(d.senderAddress().toIPv4Address()).second) {
                last = now;
                lastNews = clock.elapsed();
            }
        }
    }
    if (last < 0) return {};
    return {(last - first) / 1e6, last / 1e6, static_cast<int>(senders.size())};
}

}  // namespace bench
