#pragma once

// xLights networks files on disk: read with a bound and an XML reader into the plain values of
// rules/show, and written atomically, alone or merged into an existing file. Qt Core only.

#include <QString>
#include <optional>
#include <set>
#include <span>

#include "rules/show/XLightsNetworks.h"

namespace glintra::show {

// Far larger than the networks file of any real show (a few hundred bytes a universe), small
// enough to read at once.
inline constexpr qint64 kMaxNetworksFileBytes = 16 * 1024 * 1024;

struct NetworksReadResult {
    std::optional<XNetworksFile> file;
    QString error;  // why the file cannot be used, when `file` is empty
};

// Parses the text of a networks file: the current layout (Controller elements) and the older
// one (network elements under the root, NumUniverses). Unknown elements are skipped; a missing
// or non-numeric attribute refuses that controller only (XController::problem).
NetworksReadResult parseNetworks(const QByteArray& bytes);

// Reads the file at `path` (a regular file of at most kMaxNetworksFileBytes) and parses it.
NetworksReadResult readNetworksFile(const QString& path);

struct NetworksWriteResult {
    bool written = false;
    QString backup;  // with a merge: where the old file was kept
    QString error;
};

// Writes a new networks file with these controllers, replacing `path` atomically.
NetworksWriteResult writeNetworksFile(const QString& path,
                                      std::span<const XController> controllers);

// Writes `path` as the existing file's text with every Controller element whose IP one of
// `controllers` has left out and `controllers` added at the end of the root; every other element
// and attribute is copied as it was (root-level network elements of the older layout with such
// an IP are left out too). A replaced Controller's attributes that controllerXml does not write
// (Monitor, ForceLocalIP, Version...) are carried over to the controller that replaces it. The
// existing file is first kept as EXISTING.bak (EXISTING.bak.N when that is taken) beside
// itself; `existing` is its text as read.
NetworksWriteResult mergeNetworksFile(const QString& path, const QString& existingPath,
                                      const QByteArray& existing,
                                      std::span<const XController> controllers);

}  // namespace glintra::show
