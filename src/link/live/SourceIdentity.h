#pragma once

#include "protocol/E131.h"

#include <QString>
#include <string>

namespace glintra::live {

// How this installation names itself as an sACN source: a CID made once and kept, so a
// receiver sees the same source from one run to the next, and a name that says which program
// on which machine sends.
struct SourceIdentity {
    e131::Cid cid{};
    std::string name;  // UTF-8, at most 63 bytes
};

// Where the CID is kept: glintra-config/sacn-cid under the user's configuration directory
// (beside the extra poll addresses), shared by the window and the command line.
QString sourceIdentityPath();

// "glintra-config on HOST", cut at a character boundary to the 63 bytes the packet holds.
std::string sourceNameFor(const QString& host);

// The kept CID and this machine's source name. A missing file gets a new CID, written
// atomically. A file that cannot be read or does not hold a CID is renamed aside (never
// overwritten) and replaced; `message` then says what happened, as it does when the new CID
// cannot be saved (it is used for this run all the same).
SourceIdentity loadSourceIdentity(QString* message);

// A source's CID as a receiver lists it: "6ba7b810-9dad-11d1-80b4-00c04fd430c8".
QString cidText(const e131::Cid& cid);

}  // namespace glintra::live
