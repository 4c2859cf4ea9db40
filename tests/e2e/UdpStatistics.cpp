/*
 * Reads one named UDP counter of the current network namespace from /proc/net/snmp, which holds
 * two "Udp:" lines: a header of names and then their values at matching positions.
 */
#include "UdpStatistics.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace glintra::test {

long long udpCounter(const char* name) {
    QFile snmp(QStringLiteral("/proc/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly)) return -1;
    // The first "Udp:" line names the counters, the second holds their values.
    QList<QByteArray> names;
    for (const QByteArray& line : snmp.readAll().split('\n')) {
        if (!line.startsWith("Udp:")) continue;
        const auto fields = line.simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        const auto at = names.indexOf(name);
        // Index 0 is the "Udp:" label itself, so a match there gives -1 like an unknown name.
        return at > 0 && at < fields.size() ? fields[at].toLongLong() : -1;
    }
    return -1;
}

}  // namespace glintra::test
