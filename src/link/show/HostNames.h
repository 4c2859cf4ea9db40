#pragma once

// Host names in an xLights networks file's IP fields (DHCP reservations, name-based shows),
// looked up with the system's resolver (/etc/hosts, DNS...) through QHostInfo. Qt Network.

#include <chrono>
#include <string>
#include <vector>

#include "rules/show/XLightsImport.h"

namespace glintra::show {

// How long the lookups of one file may take together: the preview waits for them.
inline constexpr std::chrono::milliseconds kHostLookupLimit{2000};

// Looks up every name at once and waits until all have answered or `limit` has passed; a name
// without an answer by then, or without an IPv4 address, carries the reason instead. Runs a
// local event loop, so the caller's events go on meanwhile.
ResolvedNames resolveHostNames(const std::vector<std::string>& names,
                               std::chrono::milliseconds limit = kHostLookupLimit);

}  // namespace glintra::show
