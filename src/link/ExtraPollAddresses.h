#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace glintra {

// Addresses polled by unicast on every search besides the broadcast, so controllers behind a
// router answer too: single controllers ("10.20.30.41") and directed broadcasts of routed
// subnets ("10.20.30.255").

// Reads a list written by a user: addresses separated by commas, spaces or line breaks, each
// a dotted IPv4 address that a datagram may be sent to (not 0.0.0.0, not loopback, not
// multicast). Duplicates are dropped. Nothing, with the offending word in `error`, when an
// entry is not such an address.
std::optional<QStringList> parsePollAddresses(const QString& text, QString& error);

// The setting both the main window and glintra read:
// $XDG_CONFIG_HOME/glintra-config/poll-addresses.conf.
// A missing file holds no address. One that cannot be read (a device, a pipe, a folder, a file
// far too large) holds none either, and `problem`, when given, gets the sentence that says so.
QString pollAddressesFilePath();
QStringList loadPollAddresses(QString* problem = nullptr);
// Written atomically; false when the file cannot be written.
bool savePollAddresses(const QStringList& addresses);

}  // namespace glintra
