#pragma once

// The baseline of the discovery benchmarks: a socket on the same address and port with the
// same receive buffer, doing nothing with a reply but note its sender.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <cstdio>
#include <set>

#include "protocol/CommandMessages.h"
#include "protocol/Header.h"

#ifdef __linux__
#include <sys/socket.h>
#endif

namespace bench {

struct Burst {
    double firstToLastMs = 0;
    int received = 0;
};

inline Burst bareReceiver(const QHostAddress& address, int expected) {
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
    socket.writeDatagram(reinterpret_cast<const char*>(request.data()), request.size(),
                         QHostAddress::Broadcast, glintra::kPort);
    std::set<quint32> senders;
    QElapsedTimer clock;
    qint64 first = -1, last = -1;
    QElapsedTimer deadline;
    deadline.start();
    while (static_cast<int>(senders.size()) < expected && deadline.elapsed() < 5000) {
        if (!socket.waitForReadyRead(200)) continue;
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram(glintra::kMaxDatagram);
            if (d.data().size() <= 12) continue;  // our own request echoed
            if (first < 0) {
                clock.start();
                first = 0;
            }
            senders.insert(d.senderAddress().toIPv4Address());
            last = clock.nsecsElapsed();
        }
    }
    return {last / 1e6, static_cast<int>(senders.size())};
}

}  // namespace bench
