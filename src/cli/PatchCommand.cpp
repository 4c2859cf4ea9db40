#include <QHostAddress>
#include <algorithm>

#include "cli/Commands.h"
#include "fleet/rules/PatchConflicts.h"
#include "fleet/rules/PatchCsv.h"
#include "fleet/rules/PatchRows.h"
#include "model/NetworkAddress.h"

namespace glintra::cli {

namespace {

std::optional<Ipv4> ipv4Of(const QString& text) {
    const QHostAddress address(text);
    if (address.protocol() != QAbstractSocket::IPv4Protocol) return std::nullopt;
    const quint32 value = address.toIPv4Address();
    return Ipv4{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

std::optional<fleet::AdapterNetwork> networkOf(const AdapterEntry& adapter) {
    const auto address = ipv4Of(adapter.address);
    const auto mask = ipv4Of(adapter.mask);
    if (!address || !mask) return std::nullopt;
    fleet::AdapterNetwork network{{}, *mask};
    for (std::size_t i = 0; i < network.network.size(); ++i) {
        network.network[i] = (*address)[i] & (*mask)[i];
    }
    return network;
}

}  // namespace

ExitCode runPatch(Session& session, const Invocation&) {
    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;

    // In address order, as discover lists them, so two runs print the same patch.
    std::vector<TGlintraCtrl> found = session.replies();
    std::stable_sort(found.begin(), found.end(), [](const TGlintraCtrl& a, const TGlintraCtrl& b) {
        return std::pair(toUint32(a.CurrentIP), a.MAC) < std::pair(toUint32(b.CurrentIP), b.MAC);
    });
    const auto rows = fleet::patchRows(found);
    const auto conflicts = fleet::findConflicts(found, rows, networkOf(session.adapter()));

    QTextStream& out = session.out();
    out << QString::fromStdString(fleet::patchCsv(found, rows)) << "\r\n"
        << QString::fromStdString(fleet::conflictsCsv(found, conflicts));
    out.flush();
    if (conflicts.empty()) return kSuccess;
    session.err() << "glintra: " << conflicts.size() << " conflict(s) in the patch" << Qt::endl;
    return kFailed;
}

}  // namespace glintra::cli
