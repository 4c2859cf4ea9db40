/*
 * Runs the flood sender inside the simulator's network namespace through ip netns exec, with every
 * setting taken from the environment.
 */
#include "FloodRun.h"

namespace glintra::test {

void startFlood(QProcess& flood, int count) {
    // Only standard output stays captured on flood; error output passes straight through.
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    flood.start(QStringLiteral("ip"),
                {"netns", "exec", qEnvironmentVariable("GLINTRA_NETNS_SIM"),
                 qEnvironmentVariable("GLINTRA_FLOOD_BIN"), "--to",
                 qEnvironmentVariable("GLINTRA_CLIENT_ADDR"), "--from",
                 qEnvironmentVariable("GLINTRA_FLOOD_FROM"), "--count", QString::number(count)});
}

}  // namespace glintra::test
