/*
 * Exports the patch the controllers report. It polls them all, builds one fleet::PatchReport
 * against the adapter's network, and writes the patch table and then the conflicts table as CSV on
 * stdout. With --map it also draws a universe map to an .svg or .png file. A failed map write
 * returns kFailed at once; otherwise the code is kSuccess only with no conflicts and an
 * untruncated list.
 */
#include <algorithm>

#include <QFileInfo>

#include "cli/Commands.h"
#include "link/map/UniverseMapPicture.h"
#include "rules/fleet/PatchReport.h"

namespace glintra::cli {

namespace {

// adapterNetwork may yield no network, for example from an unusable mask; patchReport then gets
// std::nullopt.
std::optional<fleet::AdapterNetwork> networkOf(const AdapterEntry& adapter) {
    return fleet::adapterNetwork(adapter.address.toStdString(), adapter.mask.toStdString());
}

}  // namespace

ExitCode runPatch(Session& session, const Invocation& invocation) {
    const std::optional<std::string> mapFile = invocation.value("--map");
    const QString mapPath = mapFile ? QString::fromStdString(*mapFile) : QString();
    // The suffix is checked before anything is opened, so a bad name fails without network
    // traffic. The check ignores case, so "Show.PNG" is accepted.
    if (mapFile) {
        const QString suffix = QFileInfo(mapPath).suffix().toLower();
        if (suffix != QLatin1String("svg") && suffix != QLatin1String("png")) {
            return session.usage(QStringLiteral("--map takes a file name ending in .svg or .png"));
        }
    }
    if (const auto code = session.open()) return *code;
    if (const auto code = session.pollAll()) return *code;

    // The report the Patch view exports: both files, one after the other.
    const fleet::PatchReport report =
        fleet::patchReport(session.replies(), networkOf(session.adapter()));
    const fleet::ConflictList& list = report.conflicts;
    const std::vector<fleet::Conflict>& conflicts = list.conflicts;

    QTextStream& out = session.out();
    // A CRLF line separates the patch CSV from the conflicts CSV in the one output stream.
    out << QString::fromStdString(fleet::patchCsv(report)) << "\r\n"
        << QString::fromStdString(fleet::conflictsCsv(report));
    out.flush();
    if (mapFile) {
        map::UniverseMapPicture picture;
        picture.setPatch(report.controllers, report.rows, conflicts);
        QString error;
        if (!map::writeUniverseMap(picture, mapPath, error)) {
            session.err() << "glintra: could not write the map: " << error << Qt::endl;
            return kFailed;
        }
    }
    // A truncated list holds fewer conflicts than the patch has, so it fails even if the listed
    // vector were empty.
    if (conflicts.empty() && !list.truncated) return kSuccess;
    if (list.truncated) {
        session.err() << "glintra: " << conflicts.size()
                      << " conflicts listed; there are more in the patch" << Qt::endl;
    } else {
        session.err() << "glintra: " << conflicts.size() << " conflict(s) in the patch" << Qt::endl;
    }
    return kFailed;
}

}  // namespace glintra::cli
