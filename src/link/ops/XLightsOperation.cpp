/*
 * Connects the found controllers with xLights files. Export writes the found controllers as a
 * networks file, or merges them into an existing one. Import reads a networks file, and the models
 * file beside it if present, into a preview, and plans that preview against the found controllers.
 * networksFileOf turns a show folder or file into the networks file's path, both here and for the
 * port sheets.
 */
#include "link/ops/XLightsOperation.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

#include "link/BoundedFile.h"
#include "link/show/HostNames.h"
#include "link/show/XLightsFile.h"
#include "link/show/XLightsModelsFile.h"
#include "model/NetworkAddress.h"
#include "rules/fleet/AddressOrder.h"
#include "rules/fleet/PatchRows.h"
#include "rules/show/PortSheet.h"
#include "rules/show/ShowImport.h"
#include "rules/show/StartChannels.h"

namespace glintra::ops {

show::ExportResult xlightsControllers(std::span<const TGlintraCtrl> found,
                                      const show::XNetworksFile* mergeBase) {
    const std::vector<TGlintraCtrl> sorted = fleet::inAddressOrder(found);
    const std::vector<fleet::PatchRow> rows = fleet::patchRows(sorted);
    show::ExportResult exported = show::exportControllers(sorted, rows);
    if (!mergeBase) return exported;
    std::set<std::string> replaced, names;
    std::set<int64_t> ids;
    for (const show::XController& c : exported.controllers) replaced.insert(c.ip);
    for (const show::XController& c : mergeBase->controllers) {
        if (replaced.count(c.ip) != 0) continue;
        names.insert(c.name);
        ids.insert(c.id);
    }
    return show::exportControllers(sorted, rows, names, ids);
}

XLightsExportOutcome exportToXLights(std::span<const TGlintraCtrl> found, const QString& path,
                                     const std::optional<QString>& mergeInto) {
    XLightsExportOutcome outcome;
    outcome.path = path;
    QByteArray existing;
    std::optional<show::XNetworksFile> base;
    // The merge target is read, within kMaxNetworksFileBytes, and parsed before anything is
    // written. A failure returns with only the error set.
    if (mergeInto) {
        const BoundedRead read = readBoundedFile(*mergeInto, show::kMaxNetworksFileBytes);
        if (!read.read()) {
            outcome.error = QStringLiteral("Cannot read %1: %2").arg(*mergeInto, read.reason);
            return outcome;
        }
        show::NetworksReadResult parsed = show::parseNetworks(read.bytes);
        if (!parsed.file) {
            outcome.error =
                QStringLiteral("Cannot merge into %1: %2").arg(*mergeInto, parsed.error);
            return outcome;
        }
        // The raw bytes are kept so mergeNetworksFile receives both the original text and the
        // parsed base.
        existing = read.bytes;
        base = std::move(parsed.file);
    }
    const show::ExportResult exported = xlightsControllers(found, base ? &*base : nullptr);
    for (const std::string& left : exported.leftOut) {
        outcome.leftOut << QString::fromStdString(left);
    }
    // With nothing to export, no file is written. The controllers left out are still reported.
    if (exported.controllers.empty()) {
        outcome.status = XLightsExportOutcome::Status::NothingToExport;
        outcome.error = QStringLiteral("no controller to export");
        return outcome;
    }
    const show::NetworksWriteResult written =
        base ? show::mergeNetworksFile(path, *mergeInto, existing, exported.controllers)
             : show::writeNetworksFile(path, exported.controllers);
    // The backup is recorded even when the write then fails.
    outcome.backup = written.backup;
    if (!written.written) {
        outcome.error = written.error;
        return outcome;
    }
    outcome.status = XLightsExportOutcome::Status::Written;
    outcome.written = static_cast<int>(exported.controllers.size());
    return outcome;
}

// A folder gives the networks file inside it, and the models file gives the networks file beside
// it. Any other path is taken as the networks file itself.
QString networksFileOf(const QString& show) {
    const QFileInfo info(show);
    if (info.isDir()) return QDir(show).filePath(QString::fromLatin1(kNetworksFileName));
    if (info.fileName() == QLatin1String(kModelsFileName)) {
        return info.dir().filePath(QString::fromLatin1(kNetworksFileName));
    }
    return show;
}

XLightsImportPreview readXLightsImport(const QString& show) {
    XLightsImportPreview preview;
    preview.path = networksFileOf(show);
    show::NetworksReadResult read = show::readNetworksFile(preview.path);
    if (!read.file) {
        preview.error = read.error;
        return preview;
    }
    preview.file = std::move(*read.file);
    for (const std::string& note : preview.file.notes) {
        preview.notes << QString::fromStdString(note);
    }

    const QString modelsPath =
        QFileInfo(preview.path).dir().filePath(QString::fromLatin1(kModelsFileName));
    // A missing models file is only a note, and the preview stays ok without models. A models file
    // that exists but cannot be read is an error.
    if (!QFileInfo::exists(modelsPath)) {
        preview.notes << QStringLiteral("no models file beside it (%1): the outputs keep their "
                                        "pixels, only universes and protocols are planned")
                             .arg(QString::fromLatin1(kModelsFileName));
        return preview;
    }
    show::ModelsReadResult models = show::readModelsFile(modelsPath);
    if (!models.file) {
        preview.error = models.error;
        return preview;
    }
    ShowModels placed{modelsPath, std::move(*models.file), {}};
    // Start channels are resolved against the networks file's controllers, then the ports are
    // planned. Models that cannot be placed become notes.
    const std::vector<show::ModelChannels> channels = show::resolveStartChannels(
        placed.file.models, show::showControllersOf(preview.file));
    placed.ports = show::portPlan(placed.file.models, channels);
    for (const std::string& unplaced : placed.ports.unplaced) {
        preview.notes << QString::fromStdString(unplaced);
    }
    preview.models = std::move(placed);
    return preview;
}

void planXLightsImport(XLightsImportPreview& preview, std::span<const TGlintraCtrl> found) {
    // A failed preview is left with its plan untouched.
    if (!preview.ok()) return;
    // Controllers named by host name are matched by the address the resolver finds now.
    const show::ResolvedNames names = show::resolveHostNames(show::hostNamesIn(preview.file));
    // With models, the import also plans the ports; without them, only the controllers are
    // planned.
    preview.plan = preview.models
                       ? show::planShowImport(preview.file, found, names,
                                              preview.models->file.models, preview.models->ports.ports)
                       : show::planImport(preview.file, found, names);
}

}  // namespace glintra::ops
