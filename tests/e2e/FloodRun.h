#pragma once

#include <QProcess>

namespace glintra::test {

// Starts glintra-flood (GLINTRA_FLOOD_BIN) in the fleet's namespace, from its own address
// there (GLINTRA_FLOOD_FROM), sending `count` datagrams to the program's address; the flood's
// error output goes to this process's, its summary stays readable on `flood`.
void startFlood(QProcess& flood, int count);

}  // namespace glintra::test
